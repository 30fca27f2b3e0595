// Common controls start-up. The notification records (NMHDR, NMMOUSE) come with
// platform/win/WinUser.h. [X] InitCommonControlsEx: checks the record's size, records the classes
// asked for [ ] the common controls themselves
#pragma once

#include "platform/base/Types.h"
#include "platform/win/WinUser.h"

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;

#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_STANDARD_CLASSES 0x00004000

// TRUE for a record of the right size.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
