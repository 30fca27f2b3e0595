/*
 * Emulates Win32 threads, handles and named mutexes on top of std::thread and POSIX file locks.
 * Every kernel object sits behind a shared pointer in a process-wide handle table; _beginthreadex
 * and CreateMutexW add to it, WaitForSingleObject looks objects up and CloseHandle removes them. A
 * thread object is signalled once its start routine returns. A named mutex takes an exclusive
 * flock on a file in the lasting private folder, which keeps two copies of the program apart; when
 * that folder or file cannot be used, the process is told to run without the lasting folder.
 */
#include "platform/kernel/Thread.h"

#include "platform/base/CString.h"
#include "platform/base/WinError.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

    struct KernelObject {
        virtual ~KernelObject() = default;
        // Waits until signalled; false on time-out.
        virtual bool wait(DWORD milliseconds) = 0;
    };

    // ended, guarded by lock, turns true once the start routine returns and never back;
    // ended_signal wakes every waiter at that moment.
    struct ThreadObject final : KernelObject {
        std::mutex lock;
        std::condition_variable ended_signal;
        bool ended { false };
        std::thread thread;

        bool wait(DWORD milliseconds) override
        {
            std::unique_lock guard(lock);
            if (milliseconds == INFINITE) {
                ended_signal.wait(guard, [&] { return ended; });
                return true;
            }
            // With a predicate, wait_for returns the predicate's value, so a time-out just after
            // the thread ended still counts as signalled; 0 ms only checks ended.
            return ended_signal.wait_for(
                guard, std::chrono::milliseconds(milliseconds), [&] { return ended; });
        }
        ~ThreadObject() override
        {
            // The last owner of a running thread lets it finish on its own.
            if (thread.joinable()) {
                // The thread's lambda holds a reference, so when every handle is closed first the
                // last reference dies at the end of that same thread, which cannot join itself and
                // detaches instead.
                if (thread.get_id() == std::this_thread::get_id())
                    thread.detach();
                else
                    thread.join();
            }
        }
    };

    // wait succeeds at once: the object gives no exclusion between threads, only the file lock
    // between processes when lock_fd is set.
    struct MutexObject final : KernelObject {
        int lock_fd { -1 };
        bool wait(DWORD) override { return true; }
        ~MutexObject() override
        {
            if (lock_fd >= 0)
                close(lock_fd); // releases the lock
        }
    };

    struct HandleTable {
        std::mutex lock;
        std::map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
        // Values start at 0x1000 and step by 4, so the first three handles are 0x1000, 0x1004 and
        // 0x1008, and none is zero.
        std::uintptr_t next { 0x1000 };
    };

    HandleTable& handles()
    {
        static HandleTable table;
        return table;
    }

    std::atomic<bool> s_fail_thread_start { false };
    // Threads started by _beginthreadex whose start routine has not returned yet.
    std::atomic<std::size_t> s_running_threads { 0 };

    HANDLE add_handle(std::shared_ptr<KernelObject> object)
    {
        auto& table = handles();
        std::lock_guard guard(table.lock);
        std::uintptr_t value = table.next;
        table.next += 4; // never reused
        table.objects[value] = std::move(object);
        return reinterpret_cast<HANDLE>(value);
    }

    std::shared_ptr<KernelObject> lookup(HANDLE handle)
    {
        auto& table = handles();
        std::lock_guard guard(table.lock);
        auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        // A copy of the shared pointer, so the object outlives a CloseHandle that races with a
        // wait on it.
        return it == table.objects.end() ? nullptr : it->second;
    }

    // Opens the lock file at `path`, made when missing; -1 with the last error set and `why` in
    // words when something else holds its place (a folder, a link, a pipe) or it cannot be made.
    int open_lock_file(const std::string& path, std::string& why)
    {
        // O_NOFOLLOW turns a link into ELOOP and O_NONBLOCK keeps opening a pipe from blocking;
        // the regular-file check then rejects pipes and devices.
        const int fd
            = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        // errno is saved before close can change it.
        const int error = fd < 0 ? errno : 0;
        struct stat st { };
        if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            return fd;
        if (fd >= 0)
            close(fd);
        if (error == ELOOP)
            why = path + " is a link, not the lock file";
        else if (error == EISDIR)
            why = path + " is a folder, not the lock file";
        else if (error == 0)
            why = path + " is not a plain file";
        else
            why = "cannot open " + path + ": " + std::strerror(error);
        // An open that worked on a file that is not regular leaves no errno, so it reports
        // ERROR_ACCESS_DENIED.
        SetLastError(error ? last_error_from_errno(error) : ERROR_ACCESS_DENIED);
        return -1;
    }

} // namespace

void set_thread_start_failure_for_testing(bool fail)
{
    s_fail_thread_start = fail;
}

std::size_t running_thread_count()
{
    return s_running_threads.load();
}

std::size_t open_kernel_handle_count()
{
    std::lock_guard guard(handles().lock);
    return handles().objects.size();
}

} // namespace platform

std::uintptr_t _beginthreadex(
    void*, unsigned, ThreadProc start, void* argument, unsigned, unsigned* thread_id)
{
    if (!start || platform::s_fail_thread_start) {
        errno = EAGAIN;
        return 0;
    }
    auto object = std::make_shared<platform::ThreadObject>();
    std::weak_ptr<platform::ThreadObject> weak = object;
    // Counted before the thread exists, so the thread's decrement can never run first and wrap the
    // counter.
    ++platform::s_running_threads;
    try {
        // The thread keeps its own reference, so closing the handle early is safe.
        object->thread = std::thread([object_ref = object, start, argument]() {
            start(argument);
            std::lock_guard guard(object_ref->lock);
            object_ref->ended = true;
            --platform::s_running_threads;
            object_ref->ended_signal.notify_all();
        });
    } catch (const std::system_error&) {
        --platform::s_running_threads;
        errno = EAGAIN;
        return 0;
    }
    // No thread id is given; callers get 0.
    if (thread_id)
        *thread_id = 0;
    return reinterpret_cast<std::uintptr_t>(platform::add_handle(object));
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    auto object = platform::lookup(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // A mutex always reports WAIT_OBJECT_0; a thread reports WAIT_TIMEOUT until its routine
    // returns.
    return object->wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL CloseHandle(HANDLE handle)
{
    std::shared_ptr<platform::KernelObject> object;
    {
        auto& table = platform::handles();
        std::lock_guard guard(table.lock);
        auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == table.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // A ThreadObject's destructor may join a running thread, which could hold the table's lock
        // for as long as that thread runs.
        object = std::move(it->second);
        table.objects.erase(it);
    }
    return TRUE; // the object goes when its last user lets go, outside the table's lock
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR name)
{
    // An unnamed mutex takes no file and always succeeds.
    auto object = std::make_shared<platform::MutexObject>();
    if (name && *name) {
        // Never in a folder made for this process alone: every copy must find the same lock.
        std::string why;
        auto folder = platform::lasting_private_folder(&why);
        // The failure is recorded, so later private_temp_folder calls skip the lasting folder and
        // lock_problem returns the reason.
        if (!folder) {
            platform::run_without_lasting_folder(why);
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        std::string file_name;
        // Keeps ASCII letters and digits and turns every other character into '_', e.g. L"My
        // App-1" becomes "My_App_1.lock".
        for (const wchar_t* p = name; *p; ++p)
            file_name += (std::iswalnum(static_cast<wint_t>(*p)) && *p < 128)
                ? static_cast<char>(*p)
                : '_';
        const std::string path = *folder + "/" + file_name + ".lock";
        const int fd = platform::open_lock_file(path, why);
        if (fd < 0) {
            // Whatever took the lock's place, this copy's files must not meet another's.
            platform::run_without_lasting_folder(why);
            return nullptr;
        }
        // LOCK_NB makes a lock held by another process fail at once instead of waiting.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            // Another instance holds it: the handle is still returned, with the error set.
            SetLastError(ERROR_ALREADY_EXISTS);
            // This handle has no lock_fd, so closing it releases nothing.
            return platform::add_handle(object);
        }
        // The descriptor stays open, and the lock held, until the object's last reference goes.
        object->lock_fd = fd;
    }
    // Set on success too, so a caller checking for ERROR_ALREADY_EXISTS never sees a stale error.
    SetLastError(ERROR_SUCCESS);
    return platform::add_handle(object);
}

BOOL ReleaseMutex(HANDLE mutex)
{
    // Only checks the handle; the file lock lasts until the object is destroyed.
    return platform::lookup(mutex) ? TRUE : FALSE;
}
