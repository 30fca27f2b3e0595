/*
 * Provides Windows-style file and folder calls and the C runtime descriptor calls on top of POSIX.
 * Each call converts its wide path to UTF-8 with narrow, does one or a few POSIX calls, and maps
 * errno to a Windows error code through SetLastError, or returns it directly for _wsopen_s. Two
 * shared tables carry state between calls, each with its own mutex: the temporary-folder setting
 * read by GetTempPathW, and the share table, which _wsopen_s fills for _SH_DENYRW descriptors,
 * _close empties, and DeleteFileW and is_held_exclusively consult. Tests can change the temporary
 * folder and intercept every _write.
 */
#include "platform/kernel/File.h"

#include "platform/base/CString.h"
#include "platform/base/WinError.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

    // GetTempPathW reads mode and folder under lock; folder is returned only in Fixed mode,
    // because Private replaces it and Failing returns nothing.
    struct TempPathSetting {
        std::mutex lock;
        TempPathMode mode { TempPathMode::Private };
        std::wstring folder;
    };

    TempPathSetting& temp_setting()
    {
        static TempPathSetting s;
        return s;
    }

    // Descriptors opened with _SH_DENYRW, by the file they hold (device, inode).
    struct ShareTable {
        std::mutex lock;
        // Keyed by device and inode, not by name, so a hard link to a held file also counts as
        // held; held and by_fd mirror each other, written together in _wsopen_s and erased
        // together in _close.
        std::map<std::pair<dev_t, ino_t>, int> held; // file -> descriptor
        // Lets _close find its entry from the descriptor alone, without statting a path.
        std::map<int, std::pair<dev_t, ino_t>> by_fd;
    };

    ShareTable& shares()
    {
        static ShareTable s;
        return s;
    }

    // A null path becomes an empty string, which every caller rejects before touching the file
    // system.
    std::string narrow(const wchar_t* path)
    {
        return path ? wide_to_utf8(path) : std::string {};
    }

    // Caller holds shares().lock.
    bool held_locked(const std::string& path)
    {
        // lstat checks a link itself, not its target; a path that cannot be statted, such as a
        // missing file, counts as not held.
        struct stat st { };
        if (lstat(path.c_str(), &st) != 0)
            return false;
        return shares().held.count({ st.st_dev, st.st_ino }) != 0;
    }

} // namespace

void set_temp_path_for_testing(TempPathMode mode, std::wstring folder)
{
    auto& s = temp_setting();
    std::lock_guard guard(s.lock);
    s.mode = mode;
    s.folder = std::move(folder);
}

namespace {
    std::mutex s_write_hook_lock;
    std::function<std::optional<int>(int, unsigned)> s_write_hook;
    // Lets each _write skip the mutex while no hook is set.
    std::atomic<bool> s_has_write_hook { false };
} // namespace

void set_write_hook_for_testing(std::function<std::optional<int>(int fd, unsigned count)> hook)
{
    std::lock_guard guard(s_write_hook_lock);
    s_has_write_hook = static_cast<bool>(hook);
    s_write_hook = std::move(hook);
}

std::optional<int> run_write_hook(int fd, unsigned count)
{
    if (!s_has_write_hook.load(std::memory_order_relaxed))
        return std::nullopt;
    std::function<std::optional<int>(int, unsigned)> hook;
    {
        std::lock_guard guard(s_write_hook_lock);
        // The hook is copied under the lock and called outside it, so it may block or replace
        // itself without deadlocking.
        hook = s_write_hook;
    }
    // Checked again because the hook may have been cleared between the flag load and the copy.
    return hook ? hook(fd, count) : std::nullopt;
}

bool is_held_exclusively(const std::wstring& path)
{
    std::lock_guard guard(shares().lock);
    return held_locked(wide_to_utf8(path));
}

} // namespace platform

DWORD GetTempPathW(DWORD buffer_length, LPWSTR buffer)
{
    auto& s = platform::temp_setting();
    std::wstring folder;
    {
        std::lock_guard guard(s.lock);
        if (s.mode == platform::TempPathMode::Failing) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return 0;
        }
        folder = s.folder;
        if (s.mode == platform::TempPathMode::Private) {
            // Runs with the setting lock held, so concurrent first calls create the folder one at
            // a time.
            auto made = platform::private_temp_folder();
            if (!made) {
                SetLastError(ERROR_ACCESS_DENIED);
                return 0;
            }
            folder = platform::utf8_to_wide(*made) + L"/";
        }
    }
    // As on Windows: the length it needs (with the NUL) when the buffer is too small, and
    // nothing written; otherwise the length without the NUL.
    if (!buffer || folder.size() + 1 > buffer_length)
        return static_cast<DWORD>(folder.size() + 1);
    // Example: for "/tmp/a/" (7 characters), a buffer of length 7 gets 8 back and nothing written;
    // a buffer of length 8 receives 8 characters, the NUL included, and 7 comes back.
    std::wmemcpy(buffer, folder.c_str(), folder.size() + 1);
    return static_cast<DWORD>(folder.size());
}

// Only an existence test on one exact path, with no wildcard matching. The returned handle is a
// heap int that serves as a token and must go to FindClose.
HANDLE FindFirstFileW(LPCWSTR path, LPWIN32_FIND_DATAW data)
{
    std::string p = platform::narrow(path);
    if (p.empty() || p.back() == '/') {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st { };
    if (lstat(p.c_str(), &st) != 0) {
        SetLastError(
            errno == ENOENT ? ERROR_FILE_NOT_FOUND : platform::last_error_from_errno(errno));
        return INVALID_HANDLE_VALUE;
    }
    if (data) {
        *data = {};
        data->dwFileAttributes
            = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        data->nFileSizeLow = static_cast<DWORD>(st.st_size & 0xFFFFFFFF);
        // Example: a size of 0x100000010 gives nFileSizeHigh 1 and nFileSizeLow 0x10.
        data->nFileSizeHigh = static_cast<DWORD>(static_cast<unsigned long long>(st.st_size) >> 32);
        std::wstring name = platform::utf8_to_wide(
            p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1));
        // At most MAX_PATH-1 characters are copied into the zeroed record, so even a truncated
        // name stays NUL-terminated.
        std::wcsncpy(data->cFileName, name.c_str(), MAX_PATH - 1);
    }
    return new int(1);
}

BOOL FindClose(HANDLE find)
{
    if (!find || find == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Any handle other than null or INVALID_HANDLE_VALUE is deleted as an int, so only handles
    // from FindFirstFileW may be passed.
    delete static_cast<int*>(find);
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    std::string p = platform::narrow(path);
    if (p.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Always 0700, since the security attributes are ignored.
    if (mkdir(p.c_str(), 0700) != 0) {
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS
                : errno == ENOENT    ? ERROR_PATH_NOT_FOUND
                                     : platform::last_error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path)
{
    std::string p = platform::narrow(path);
    if (p.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // The lock is held from the check through unlink, so no _wsopen_s in this process can register
    // the file in between.
    std::lock_guard guard(platform::shares().lock);
    if (platform::held_locked(p)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    struct stat st { };
    // Because of lstat, a link to a folder is unlinked as a link, while a real folder is refused.
    if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(p.c_str()) != 0) {
        SetLastError(
            errno == ENOENT ? ERROR_FILE_NOT_FOUND : platform::last_error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileW(LPCWSTR existing, LPCWSTR new_name)
{
    std::string from = platform::narrow(existing);
    std::string to = platform::narrow(new_name);
    if (from.empty() || to.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // As on Windows, an existing target is never replaced; a link is moved, not followed.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS
                : errno == ENOENT    ? ERROR_FILE_NOT_FOUND
                                     : platform::last_error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

// Errors are returned as errno values instead of being set, and *fd stays -1 on every failure
// after the null check.
errno_t _wsopen_s(int* fd, const wchar_t* path, int open_flags, int share_flags, int permission)
{
    if (!fd)
        return EINVAL;
    *fd = -1;
    std::string p = platform::narrow(path);
    if (p.empty())
        return ENOENT;
    int flags = O_CLOEXEC | O_NOFOLLOW;
    // The low two bits choose the access, and the value 3 falls back to read-only. Text, binary
    // and no-inherit flags are not mapped; close-on-exec is always set.
    switch (open_flags & 3) {
    case _O_WRONLY:
        flags |= O_WRONLY;
        break;
    case _O_RDWR:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (open_flags & _O_CREAT)
        flags |= O_CREAT;
    if (open_flags & _O_TRUNC)
        flags |= O_TRUNC;
    if (open_flags & _O_EXCL)
        flags |= O_EXCL;
    if (open_flags & _O_APPEND)
        flags |= O_APPEND;
    // Consulted only when the file is created, and the process umask still applies.
    mode_t mode = (permission & _S_IWRITE) ? 0600 : 0400;
    if ((open_flags & 3) != _O_RDONLY)
        platform::ignore_file_size_signal();

    auto& table = platform::shares();
    std::lock_guard guard(table.lock);
    // Refuse before opening: O_TRUNC must not touch a file another descriptor holds.
    if (platform::held_locked(p))
        return EACCES;
    int opened = open(p.c_str(), flags, mode);
    if (opened < 0)
        return errno;
    struct stat st { };
    // Folders, pipes and devices are closed again and refused.
    if (fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(opened);
        return EACCES;
    }
    // Only exactly _SH_DENYRW is tracked; other share flags leave no record.
    if (share_flags == _SH_DENYRW) {
        table.held[{ st.st_dev, st.st_ino }] = opened;
        table.by_fd[opened] = { st.st_dev, st.st_ino };
    }
    *fd = opened;
    return 0;
}

int _write(int fd, const void* buffer, unsigned int count)
{
    // A null buffer is accepted only with a count of zero.
    if (fd < 0 || (!buffer && count)) {
        errno = EBADF;
        return -1;
    }
    if (auto forced = platform::run_write_hook(fd, count))
        return *forced;
    auto const* p = static_cast<const unsigned char*>(buffer);
    unsigned int done = 0;
    // Retries short writes and EINTR until all count bytes are written. On another error it
    // returns the bytes written so far, or -1 if there are none. Example: count 100, first write
    // 60, second fails: returns 60.
    while (done < count) {
        ssize_t n = write(fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done ? static_cast<int>(done) : -1;
        }
        done += static_cast<unsigned int>(n);
    }
    return static_cast<int>(done);
}

// Only EINTR is retried, so a short read comes back as is, 0 at end of file and -1 on error.
int _read(int fd, void* buffer, unsigned int count)
{
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    ssize_t n;
    do {
        n = read(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

int _close(int fd)
{
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    auto& table = platform::shares();
    std::lock_guard guard(table.lock);
    // The entry is removed even if close then fails, so the file can be opened or deleted again
    // afterwards.
    if (auto it = table.by_fd.find(fd); it != table.by_fd.end()) {
        table.held.erase(it->second);
        table.by_fd.erase(it);
    }
    return close(fd);
}
