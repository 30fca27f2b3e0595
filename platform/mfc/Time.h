// CTime: a point in time in whole seconds, read from the platform clock and formatted as local
// time. [X] GetCurrentTime, GetTime, Format (strftime rules)   [ ] arithmetic, time spans, GMT
// formatting
#pragma once

#include "platform/base/CString.h"
#include "platform/win/Clock.h"

class CTime {
public:
    CTime() = default;
    explicit CTime(__time64_t time)
        : m_time(time)
    {
    }

    static CTime GetCurrentTime();
    __time64_t GetTime() const { return m_time; }
    // Local time in the format's strftime fields, e.g. L"%H:%M:%S ".
    CString Format(const wchar_t* format) const;

private:
    __time64_t m_time { 0 };
};
