// The diagnostic trace log: one time-stamped line per call, written to g_nTraceLogFd. Nothing opens
// that descriptor, so the calls stay in place and write nothing.
#pragma once

#include <string>

// The log's descriptor; -1 (no log) for the program's whole life.
extern int g_nTraceLogFd;

// Writes "HH:MM:SS <file> <function> <line> <message>\n" with one write; does nothing at all while
// g_nTraceLogFd is -1. The message is formatted printf-style into 1,024 bytes (longer text is cut).
void TraceLog(std::string strFile, std::string strFunction, int nLine, const char* pszFormat, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;
