// The program's interface font: every font of its windows and items is made here.
#pragma once

#include "platform/base/Types.h"
#include "platform/gdiplus/GdiPlus.h"

#include <memory>

// A font of the interface family ("微软雅黑") with the em size in points and the style
// (Gdiplus::FontStyle bits); the generic sans-serif family when that family or the font cannot be
// made. Null only when no font can be made at all.
std::unique_ptr<Gdiplus::Font> CreateInterfaceFont(
    Gdiplus::REAL emSize, INT style = Gdiplus::FontStyleRegular);

// The interface family's name.
inline constexpr const wchar_t* kInterfaceFontFamily = L"\u5FAE\u8F6F\u96C5\u9ED1";
