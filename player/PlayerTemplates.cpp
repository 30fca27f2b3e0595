// Dialog template 129: the player window, hidden at creation, with the movie control.
#include "platform/flash/control/MovieControl.h"
#include "platform/mfc/DialogTemplate.h"
#include "platform/win/WinUser.h"
#include "player/PlayerResource.h"

// Describes the player window in memory and registers it under id 129; the player window is made
// from this description.
void RegisterPlayerTemplates()
{
    platform::DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT
        | DS_FIXEDSYS;
    // Sizes are in dialog units: the movie control at 7, 8 with size 295 x 162 leaves 309 - 302 =
    // 7 at the right and 177 - 170 = 7 at the bottom.
    dialog.cx = 309;
    dialog.cy = 177;
    dialog.caption = L"Dialog";
    dialog.font_name = L"MS Shell Dlg";
    dialog.point_size = 8;

    platform::DialogItemTemplate flash;
    flash.class_name = platform::k_movie_control_clsid;
    flash.id = IDC_FLASH;
    flash.x = 7;
    flash.y = 8;
    flash.cx = 295;
    flash.cy = 162;
    flash.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // The movie control's starting property values, given by name, every value a string.
    flash.properties = {
        { L"WMode", L"Window" },
        { L"Quality", L"High" },
        { L"ScaleMode", L"ShowAll" },
        { L"Play", L"true" },
        { L"Loop", L"true" },
        { L"Menu", L"true" },
        { L"Movie", L"" },
        { L"EmbedMovie", L"false" },
        { L"AllowFullScreen", L"false" },
        { L"AllowNetworking", L"all" },
    };
    dialog.items.push_back(flash);
    platform::register_dialog_template(IDD_CARTOONPLAY_DIALOG, dialog);
}
