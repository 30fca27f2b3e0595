// CTime on the platform clock.
#include "platform/mfc/Time.h"

#include <ctime>
#include <cwchar>

CTime CTime::GetCurrentTime()
{
    return CTime(_time64(nullptr));
}

CString CTime::Format(const wchar_t* format) const
{
    if (!format)
        return CString();
    // A null format or a failed local-time conversion yields an empty string.
    std::time_t seconds = static_cast<std::time_t>(m_time);
    std::tm local {};
    if (!localtime_r(&seconds, &local))
        return CString();
    wchar_t buffer[256];
    // wcsftime returns 0 when the text needs more than 256 characters, so an overlong result is
    // also empty.
    std::size_t length = std::wcsftime(buffer, sizeof buffer / sizeof buffer[0], format, &local);
    return CString(buffer, static_cast<int>(length));
}
