// Dialog templates 100 (the About box), 102 (the main window) and 150 (the splash screen).
#include "app/Resource.h"
#include "platform/mfc/DialogTemplate.h"
#include "platform/win/WinUser.h"

namespace {

// The About box: a captioned modal frame with a single default OK button, which ends the dialog
// through IDOK.
platform::DialogTemplate about_box()
{
    platform::DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.cx = 320;
    dialog.cy = 147;
    dialog.caption = L"\u5173\u4E8ETovanel"; // 关于Tovanel
    dialog.font_name = L"MS Shell Dlg";
    dialog.point_size = 9;

    platform::DialogItemTemplate ok;
    ok.class_name = L"Button";
    ok.id = IDOK;
    ok.x = 203;
    ok.y = 126;
    ok.cx = 50;
    ok.cy = 14;
    ok.style = WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP;
    ok.text = L"\u786E \u8BA4"; // 确 认
    dialog.items.push_back(ok);
    return dialog;
}

// The main window: visible at creation, with no caption, and WS_EX_APPWINDOW gives it a taskbar
// button.
platform::DialogTemplate main_window()
{
    platform::DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_VISIBLE | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS;
    dialog.ex_style = WS_EX_APPWINDOW;
    dialog.cx = 302;
    dialog.cy = 179;
    dialog.font_name = L"MS Shell Dlg";
    dialog.point_size = 9;
    return dialog;
}

// The splash screen: a popup with no caption, not visible until it is shown.
platform::DialogTemplate splash_screen()
{
    platform::DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_SYSMENU;
    dialog.cx = 309;
    dialog.cy = 176;
    dialog.font_name = L"MS Shell Dlg";
    dialog.point_size = 8;
    return dialog;
}

} // namespace

// Registers each template under the resource id its dialog class is created with.
void RegisterAppTemplates()
{
    platform::register_dialog_template(IDD_ABOUTBOX, about_box());
    platform::register_dialog_template(IDD_QUORVANE_DIALOG, main_window());
    platform::register_dialog_template(IDD_SPLASHSCREEN, splash_screen());
}
