// Files, folders and descriptors, with the sharing rules the system relies on.
// [X] GetTempPathW: the user's private temporary folder (0700, owned, never a symlink; one no other
//     user can have prepared; never a shared folder itself), '/'-terminated
// [X] FindFirstFileW/FindClose: existence test; a path ending in '/' is never found
// [X] CreateDirectoryW (ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND), DeleteFileW, MoveFileW (never
//     replaces; a link is moved, not followed)
// [X] _wsopen_s/_write/_close: no symlinks followed, close-on-exec; _SH_DENYRW emulated in-process:
//     while such a descriptor is open, opening or deleting the same file fails
// [ ] wildcards in FindFirstFileW; sharing across processes
#pragma once

#include "platform/base/Types.h"

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_APPEND 0x0008
#define _O_CREAT 0x0100
#define _O_TRUNC 0x0200
#define _O_EXCL 0x0400
#define _O_TEXT 0x4000
#define _O_BINARY 0x8000
#define _O_NOINHERIT 0x0080

#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40

#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080

#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_NORMAL 0x80u

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    WCHAR cFileName[MAX_PATH];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

DWORD GetTempPathW(DWORD buffer_length, LPWSTR buffer);
HANDLE FindFirstFileW(LPCWSTR path, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
BOOL DeleteFileW(LPCWSTR path);
BOOL MoveFileW(LPCWSTR existing, LPCWSTR new_name);

errno_t _wsopen_s(int* fd, const wchar_t* path, int open_flags, int share_flags, int permission);
int _write(int fd, const void* buffer, unsigned int count);
int _read(int fd, void* buffer, unsigned int count);
int _close(int fd);

namespace platform {

enum class TempPathMode {
    Private, // the user's private folder, created and checked on first use (the default)
    Fixed, // a folder a test chose, returned as it stands
    Failing, // GetTempPathW fails and returns 0
};

// Tests choose what GetTempPathW reports.
void set_temp_path_for_testing(TempPathMode mode, std::wstring folder = {});
// True when `folder` is a folder (not a link) of `owner` (by default this process's user) that no
// group or other user can reach.
bool is_private_folder(const std::string& folder, std::optional<uid_t> owner = std::nullopt);
// The user's own folder that lasts from one run to the next, without a trailing '/':
// "tovanel-<uid>" in the private runtime folder (XDG_RUNTIME_DIR) when there is one, else in TMPDIR
// or /tmp, made when missing. Nothing when it cannot be made or is not ours alone (a link, another
// owner, group or world access); `why`, when given, then says so in words. No other folder ever
// stands in for it.
std::optional<std::string> lasting_private_folder(std::string* why = nullptr);
// The private folder GetTempPathW reports by default, without its trailing '/': the lasting folder
// while this process may write there ("<folder>/data" fits MAX_PATH, and no named lock of this
// process went without its place), else a folder of this run's own, "tovanel-<uid>-XXXXXX" made
// with mkdtemp (0700) in the first of the runtime folder, TMPDIR and /tmp that takes it. The run's
// folder records its process (pid, start time, pid namespace and boot, in "run") and goes at exit;
// nothing when no folder can be had.
std::optional<std::string> private_temp_folder();
// From now on this process's temporary files go to a folder of the run's own, never the lasting
// one: CreateMutexW calls it when the single-instance lock has no place, saying why.
void run_without_lasting_folder(const std::string& why);
// Why the single-instance lock went without its place, in words; empty when it did not.
std::string lock_problem();
// Why the temporary files of this run last went to a folder of its own instead of the lasting
// folder, in words; empty when they did not.
std::string temp_folder_problem();
// Removes this user's run folders in the runtime folder, TMPDIR and /tmp whose run is over (the
// system started since, or its recorded process is gone, or its number now belongs to a process
// started later), with what they hold, never following a link. Folders without a whole record, of
// a run in another pid namespace, of another owner, or reachable by others are left alone.
void remove_folders_of_ended_runs();
// Makes a write past the file-size limit fail with EFBIG instead of ending the process (unless the
// program handles SIGXFSZ itself). Opening a file for writing calls it.
void ignore_file_size_signal();
// As if this process had just started: its run folder (left on disk) and the lock's fate are
// forgotten. For tests that play two copies of the program.
void forget_process_folders_for_testing();
// True while a descriptor opened with _SH_DENYRW holds the file at `path`.
bool is_held_exclusively(const std::wstring& path);
// Runs before every _write; a value it returns is what _write returns instead of writing. For tests
// that need a write to fail, or to stop a writer in the middle of its work. Empty: no hook.
void set_write_hook_for_testing(std::function<std::optional<int>(int fd, unsigned count)> hook);

} // namespace platform
