// ShellExecuteW, the one shell call the system makes (opening a web address).
// [X] every call recorded for tests (platform::shell_execute_log)
// [X] launching: only when enabled (interactive runs), only http/https/mailto addresses, through
//     xdg-open with an argument vector (no shell)
// [ ] verbs other than "open"; documents and programs
#pragma once

#include "platform/base/Types.h"

#include <string>
#include <vector>

// Returns a value above 32 on success, as the system checks.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
    LPCWSTR directory, INT show_command);

namespace platform {

struct ShellExecuteCall {
    HWND hwnd { nullptr };
    std::wstring operation;
    std::wstring file;
    std::wstring parameters;
    std::wstring directory;
    INT show_command { 0 };
    bool launched { false };
};
std::vector<ShellExecuteCall> shell_execute_log();
void clear_shell_execute_log();
// Off by default (tests never launch anything); the program turns it on for interactive runs.
void set_shell_execute_launches(bool launch);

} // namespace platform
