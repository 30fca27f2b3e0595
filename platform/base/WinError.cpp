/*
 * Keeps one last-error value per thread and maps errno values onto last-error codes.
 */
#include "platform/base/WinError.h"

#include <cerrno>

namespace {
// Thread-local, so SetLastError on one thread never changes another thread's GetLastError; each
// thread starts at success.
thread_local DWORD t_last_error = ERROR_SUCCESS;
}

DWORD GetLastError()
{
    return t_last_error;
}

void SetLastError(DWORD error)
{
    t_last_error = error;
}

namespace platform {

DWORD last_error_from_errno(int error)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case EACCES:
    case EPERM:
    case ELOOP:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
        return ERROR_SHARING_VIOLATION;
    // Any errno not listed here, EINVAL for one, becomes invalid parameter.
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

} // namespace platform
