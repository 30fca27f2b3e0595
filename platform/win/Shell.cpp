// ShellExecuteW: recorded always, launched through xdg-open only when interactive runs allow it.
#include "platform/win/ShellApi.h"

#include <mutex>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Shared by ShellExecuteW and the platform functions below; every read or write of these fields
// takes the mutex, because ShellExecuteW may be called from any thread.
struct ShellState {
    std::mutex mutex;
    std::vector<platform::ShellExecuteCall> calls;
    bool launch { false };
};

ShellState& shell_state()
{
    static ShellState s_state;
    return s_state;
}

std::string to_utf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        auto code = static_cast<std::uint32_t>(c);
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

bool is_web_address(const std::wstring& file)
{
    for (const wchar_t* prefix : { L"http://", L"https://", L"mailto:" }) {
        if (file.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

bool launch(const std::wstring& file)
{
    std::string program = "xdg-open";
    std::string argument = to_utf8(file);
    // The address goes to xdg-open as a single argument vector entry with no shell in between. The
    // strings must outlive the spawn, since argv points into them.
    char* argv[] = { program.data(), argument.data(), nullptr };
    pid_t pid = 0;
    // posix_spawnp searches PATH; a non-zero result means nothing started, and the call is logged
    // as not launched.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    // xdg-open hands the address over and ends quickly; reap it so no zombie stays behind.
    int status = 0;
    waitpid(pid, &status, 0);
    // Counts as launched only if xdg-open exited normally with status 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
    LPCWSTR directory, INT show_command)
{
    // Null strings are recorded as empty ones.
    platform::ShellExecuteCall call { hwnd, operation ? operation : L"", file ? file : L"",
        parameters ? parameters : L"", directory ? directory : L"", show_command, false };
    bool allowed = false;
    {
        auto& s = shell_state();
        std::lock_guard lock(s.mutex);
        allowed = s.launch;
    }
    // A null file returns 2 before the call is logged, so it never appears in shell_execute_log.
    if (!file)
        return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(2)); // file not found
    // Runs outside the lock, so waiting for xdg-open does not block other threads that read the
    // log. Calls that are not allowed or are not web addresses are still logged, with launched
    // false.
    if (allowed && is_web_address(call.file))
        call.launched = launch(call.file);
    {
        auto& s = shell_state();
        std::lock_guard lock(s.mutex);
        s.calls.push_back(call);
    }
    // Any value above 32 counts as success, so the caller sees success even when nothing was
    // launched.
    return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(42));
}

namespace platform {

// Returns a copy taken under the lock, so it is not affected by later calls.
std::vector<ShellExecuteCall> shell_execute_log()
{
    auto& s = shell_state();
    std::lock_guard lock(s.mutex);
    return s.calls;
}

void clear_shell_execute_log()
{
    auto& s = shell_state();
    std::lock_guard lock(s.mutex);
    s.calls.clear();
}

void set_shell_execute_launches(bool launch)
{
    auto& s = shell_state();
    std::lock_guard lock(s.mutex);
    s.launch = launch;
}

} // namespace platform
