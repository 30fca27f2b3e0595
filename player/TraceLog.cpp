// The trace log's one descriptor and its line writer.
#include "player/TraceLog.h"

#include "platform/kernel/File.h"
#include "platform/mfc/Time.h"

#include <cstdarg>
#include <cstdio>

int g_nTraceLogFd = -1;

namespace {

constexpr int MESSAGE_BUFFER = 1024;

} // namespace

void TraceLog(std::string strFile, std::string strFunction, int nLine, const char* pszFormat, ...)
{
    if (g_nTraceLogFd == -1 || !pszFormat)
        return;

    // The message and its newline fill at most MESSAGE_BUFFER - 1 bytes; longer text is cut.
    char message[MESSAGE_BUFFER] {};
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(message, MESSAGE_BUFFER - 1, pszFormat, args);
    va_end(args);
    std::string text(message);
    text += '\n';

    const std::string time = CTime::GetCurrentTime().Format(L"%H:%M:%S ").to_utf8().substr(0, 128);
    const std::string line
        = time + strFile + " " + strFunction + " " + std::to_string(nLine) + " " + text;
    _write(g_nTraceLogFd, line.data(), static_cast<unsigned int>(line.size()));
}
