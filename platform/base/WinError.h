// Per-thread last-error value and the error codes the system reads.
// [X] GetLastError/SetLastError: one value per thread
#pragma once

#include "platform/base/Types.h"

#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_SHARING_VIOLATION 32u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812u
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813u
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814u
#define ERROR_INVALID_WINDOW_HANDLE 1400u

DWORD GetLastError();
void SetLastError(DWORD error);

namespace platform {
// Maps an errno value to the nearest last-error code.
DWORD last_error_from_errno(int error);
} // namespace platform
