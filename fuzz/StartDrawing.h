// GDI+ for the fuzz entries that draw: started on first use, kept for the process.
#pragma once

#include "platform/gdiplus/GdiPlus.h"

namespace fuzz_support {

inline void start_drawing()
{
    static const ULONG_PTR s_token = [] {
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
        return token;
    }();
    (void)s_token;
}

} // namespace fuzz_support
