// Resource, control, command and timer ids of the home window, the splash screen and the About
// box, and the start-up call that registers their dialog templates.
#pragma once

#include "platform/base/Types.h"

// Dialog templates.
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDD_QUORVANE_DIALOG = 102;
constexpr UINT IDD_SPLASHSCREEN = 150;

// The window icon (big and small) and the system menu's About text.
constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDS_ABOUTBOX = 101;
// The About entry of the system menu; system commands are compared with their low 4 bits cleared.
constexpr UINT IDM_ABOUTBOX = 0x0010;

// Items of the main window and the About box.
constexpr UINT IDC_LESSON_CATALOG = 1002;
constexpr UINT IDC_KP_CATALOG = 1003;
constexpr UINT IDC_TAB_LESSONS = 1006;
constexpr UINT IDC_TAB_KPOINTS = 1007;
constexpr UINT IDC_CLOSE = 1010;
constexpr UINT IDC_MINIMIZE = 1023;
constexpr UINT IDC_WEB_LINK = 1025;

// Pictures ("PNG" unless named otherwise).
constexpr WORD IDB_BACKGROUND = 134; // 1140 x 88, the band across the top
constexpr WORD IDB_TAB_KPOINTS = 139; // 310 x 48, two halves
constexpr WORD IDB_TAB_LESSONS = 140; // 310 x 48, two halves
constexpr WORD IDB_WAITING = 141; // 445 x 52, "please wait" while a lesson is prepared
constexpr WORD IDB_CLOSE = 142; // 64 x 17, four frames
constexpr WORD IDB_LOGO = 155; // 400 x 80, five logo frames
constexpr WORD IDB_MINIMIZE = 161; // 64 x 5, four frames
constexpr WORD IDB_SPLASH = 149; // "JPG", 600 x 338
constexpr WORD IDB_ABOUT = 154; // "JPG", 370 x 370

// Timers.
constexpr UINT_PTR IDT_LOGO = 1; // main window, 200 ms
constexpr UINT LOGO_INTERVAL_MS = 200;
constexpr UINT_PTR IDT_SPLASH = 1; // splash screen, 5000 ms
constexpr UINT SPLASH_DURATION_MS = 5000;

// Registers dialog templates 100, 102 and 150. The program calls it once at start-up, before the
// main window is made; calling it again is harmless.
void RegisterAppTemplates();
