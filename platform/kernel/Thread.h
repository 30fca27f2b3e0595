// Threads and the other kernel objects the system waits on or closes.
// [X] _beginthreadex: the thread starts at once; its handle can be waited on any number of times
// [X] WaitForSingleObject: INFINITE or a time-out; a thread that has ended signals at once
// [X] CloseHandle: a closed or unknown handle fails instead of touching freed memory (values are
// never reused) [X] CreateMutexW: a named single-instance lock that works across processes (a lock
// file "<name>.lock" in platform::lasting_private_folder(); NULL with ERROR_ACCESS_DENIED when
// there is no such folder, or the error of opening the lock file when a folder, a link or anything
// but a plain file holds its place; in both cases the process's temporary files then go to a
// folder of its own and platform::lock_problem() says why) [ ] suspended creation, security
// attributes, thread ids
#pragma once

#include "platform/base/Types.h"
#include "platform/kernel/File.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

using ThreadProc = unsigned (*)(void*);

std::uintptr_t _beginthreadex(void* security, unsigned stack_size, ThreadProc start, void* argument,
    unsigned init_flags, unsigned* thread_id);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);

namespace platform {
// Makes the next thread starts fail, as when the system is out of threads. For tests.
void set_thread_start_failure_for_testing(bool fail);
// Number of kernel handles currently open. For tests.
std::size_t open_kernel_handle_count();
// Number of threads started with _beginthreadex that have not returned yet. Tests use it to wait
// for background work instead of a clock.
std::size_t running_thread_count();
} // namespace platform
