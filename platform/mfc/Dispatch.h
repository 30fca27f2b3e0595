// Automation values for hosted controls: dispatch ids, call kinds, value types and the Variant that
// carries one argument or result between CWnd::InvokeHelper and a control.
// [X] VT_EMPTY, VT_I4 (32-bit), VT_BOOL, VT_BSTR (a wide string that may be null)
// [X] DISPATCH_METHOD / DISPATCH_PROPERTYGET / DISPATCH_PROPERTYPUT, VTS_* parameter lists
// [ ] other value types, named arguments, exceptions
#pragma once

#include "platform/base/Types.h"

#include <optional>
#include <string>

using DISPID = LONG;
using VARTYPE = USHORT;

#define VT_EMPTY static_cast<VARTYPE>(0)
#define VT_I4 static_cast<VARTYPE>(3)
#define VT_BSTR static_cast<VARTYPE>(8)
#define VT_BOOL static_cast<VARTYPE>(11)

#define DISPATCH_METHOD static_cast<WORD>(1)
#define DISPATCH_PROPERTYGET static_cast<WORD>(2)
#define DISPATCH_PROPERTYPUT static_cast<WORD>(4)

// Parameter lists for InvokeHelper and ON_EVENT: one byte per parameter, the parameter's VT_ code.
// `static BYTE params[] = VTS_BSTR;` works as in the wizard's wrappers.
#define VTS_NONE ""
#define VTS_I4 "\x03"
#define VTS_BSTR "\x08"
#define VTS_BOOL "\x0B"

namespace platform {

// One automation value. Strings keep the difference between an empty and a null string.
struct Variant {
    VARTYPE type { VT_EMPTY };
    LONG int_value { 0 }; // VT_I4, and VT_BOOL as TRUE/FALSE
    std::optional<std::wstring> text; // VT_BSTR; nothing for a null string

    static Variant empty() { return {}; }
    static Variant from_long(LONG value) { return Variant { VT_I4, value, std::nullopt }; }
    static Variant from_bool(bool value)
    {
        return Variant { VT_BOOL, value ? TRUE : FALSE, std::nullopt };
    }
    static Variant from_string(const wchar_t* value)
    {
        Variant result { VT_BSTR, 0, std::nullopt };
        if (value)
            result.text = std::wstring(value);
        return result;
    }

    // The value as a 32-bit integer: VT_I4 and VT_BOOL as they are, a string parsed as decimal.
    LONG as_long() const;
    bool as_bool() const { return as_long() != 0; }
    // The value as text; a null string reads as empty.
    std::wstring as_text() const;
};

} // namespace platform
