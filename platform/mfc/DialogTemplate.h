// Dialog templates as data in code: the application registers each template by id, and dialogs
// are built from them. Positions and sizes are in dialog units, two pixels a unit both ways.
// [X] styles, extended styles, caption, font name and size (kept, not used), controls
// [X] controls: "Button" (push button; BS_DEFPUSHBUTTON makes it the default for Enter), "{CLSID}"
//     hosted controls (see platform/mfc/ControlHost.h), any other registered window class
// [ ] resource-script parsing, DLGTEMPLATE binary forms, fonts affecting the unit size
#pragma once

#include "platform/base/Types.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DialogItemTemplate {
    std::wstring class_name; // "Button", or a hosted control's class id "{...}"
    UINT id { 0 };
    int x { 0 };
    int y { 0 };
    int cx { 0 };
    int cy { 0 };
    DWORD style { 0 }; // WS_CHILD is always added
    std::wstring text;
    // A hosted control's initial properties, by name ("Movie", "Loop", ...).
    std::map<std::wstring, std::wstring> properties;
};

struct DialogTemplate {
    DWORD style { 0 };
    DWORD ex_style { 0 };
    int x { 0 };
    int y { 0 };
    int cx { 0 };
    int cy { 0 };
    std::wstring caption;
    std::wstring font_name;
    WORD point_size { 0 };
    std::vector<DialogItemTemplate> items;
};

constexpr int dialog_units_to_pixels(int units)
{
    return units * 2;
}

// Registers (or replaces) the template with this id. UI thread.
void register_dialog_template(UINT id, DialogTemplate dialog);
void unregister_dialog_template(UINT id);
// A copy of the template with this id; nothing when none is registered.
std::optional<DialogTemplate> find_dialog_template(UINT id);

} // namespace platform
