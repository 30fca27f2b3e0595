// Conversions of automation values.
#include "platform/mfc/Dispatch.h"

#include <cwchar>

namespace platform {

LONG Variant::as_long() const
{
    // Text is parsed as base 10 with wcstol: "42abc" gives 42, and text that is not a number or
    // missing gives 0.
    if (type == VT_BSTR)
        return text ? static_cast<LONG>(std::wcstol(text->c_str(), nullptr, 10)) : 0;
    return int_value;
}

std::wstring Variant::as_text() const
{
    if (type == VT_BSTR)
        return text.value_or(std::wstring());
    // Empty gives empty text; any other non-text type gives its integer in decimal.
    if (type == VT_EMPTY)
        return {};
    return std::to_wstring(int_value);
}

} // namespace platform
