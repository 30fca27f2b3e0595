// The About box (picture, texts, the web link and how it ends) and the splash screen's own rules.
#include "AppTestSupport.h"
#include "app/AboutDlg.h"
#include "app/Resource.h"
#include "app/SplashScreenDlg.h"
#include "items/InterfaceFont.h"
#include "platform/gdi/Surface.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/win/ShellApi.h"
#include "platform/win/Windowing.h"

#include <functional>
#include <string>
#include <vector>

using app_test::AppTest;
using app_test::find_about_box;
using app_test::resource_pixel;

namespace {

// Measures on an 8 x 8 scratch bitmap with the interface font; only the width of the measured
// bounds is used.
Gdiplus::REAL text_width(const std::wstring& text, Gdiplus::REAL points)
{
    Gdiplus::Bitmap bitmap(8, 8, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&bitmap);
    auto font = CreateInterfaceFont(points);
    Gdiplus::RectF bounds;
    Gdiplus::StringFormat format(0, LANG_NEUTRAL);
    graphics.MeasureString(text.c_str(), static_cast<INT>(text.size()), font.get(),
        Gdiplus::PointF(0, 0), &format, &bounds);
    return bounds.Width;
}

// A client point of a dialog -> screen.
POINT on_screen(CWnd& wnd, int x, int y)
{
    POINT pt { x, y };
    wnd.ClientToScreen(&pt);
    return pt;
}

} // namespace

TEST_F(AppTest, AboutBoxShowsItsPictureTextsAndLink)
{
    open_main();
    // Registered before DoModal, so the check runs inside the box's modal loop.
    desktop().on_idle([&] {
        CAboutDlg* about = find_about_box();
        if (!about) {
            ADD_FAILURE() << "no About box";
            return true;
        }
        CString caption;
        about->GetWindowText(caption);
        EXPECT_EQ(caption, CString(L"\u5173\u4E8ETovanel"));
        EXPECT_EQ(about->GetParent(), m_dlg.get()) << "owned by the main window";
        CRect client;
        about->GetClientRect(&client);
        EXPECT_GE(client.Width(), 574);
        EXPECT_GE(client.Height(), 244);

        const CText& link = about->m_link;
        EXPECT_EQ(link.m_nID, static_cast<UINT>(IDC_WEB_LINK));
        EXPECT_EQ(link.m_strText, CString(CAboutDlg::kWebDomain));
        EXPECT_EQ(link.m_fFontSize, 10.0f);
        EXPECT_EQ(link.m_dwStyle, 0x1100u);
        EXPECT_EQ(link.m_crText, 0xFF0000FFu);
        EXPECT_EQ(link.m_crHover, 0xFFFF0000u);
        // The rectangle's centre is 370 + 30 = 400, the x the rights notice is checked against
        // below, and 152 + 10 = 162 is the y the link tests click.
        EXPECT_EQ(
            std::make_tuple(link.m_rect.X, link.m_rect.Y, link.m_rect.Width, link.m_rect.Height),
            std::make_tuple(370, 152, 60, 20));

        // Pixels are read from the composed window, offset by the client area's position, so x and
        // y are client coordinates.
        auto surface = platform::compose_window(about->m_hWnd);
        const RECT at = platform::client_rect_in_surface(about->m_hWnd);
        auto shown = [&](int x, int y) { return surface->pixel(at.left + x, at.top + y); };
        EXPECT_EQ(shown(5, 5), 0xFFF0F0F0u) << "light grey ground";
        EXPECT_EQ(shown(600, 200), 0xFFF0F0F0u);
        // The picture's square starts at 14, 14; 115 in from that corner is inside it, and x 245
        // lies past its last column.
        EXPECT_NE(shown(14 + 115, 14 + 115), 0xFFF0F0F0u) << "the picture fills its square";
        EXPECT_EQ(shown(14 + 231, 14 + 115), 0xFFF0F0F0u) << "and ends at x 244";
        // Posted so the box ends from its own loop once this callback has returned.
        about->PostMessage(WM_COMMAND, IDOK, 0);
        return true;
    });
    CAboutDlg about;
    EXPECT_EQ(about.DoModal(), IDOK);

    // The link's text fits its rectangle; the notice's blanks lie under the link's text, which
    // is centred at x 400.
    const Gdiplus::REAL link = text_width(CAboutDlg::kWebDomain, 10.0f);
    EXPECT_LE(link, 60.0f);
    const std::wstring notice = CAboutDlg::kRightsNotice;
    const auto blanks = notice.find(std::wstring(15, L' '));
    ASSERT_NE(blanks, std::wstring::npos);
    // With no run of 16, the run found is exactly 15 blanks long, so blanks + 15 is where it ends.
    EXPECT_EQ(notice.find(std::wstring(16, L' ')), std::wstring::npos) << "exactly 15 blanks";
    const Gdiplus::REAL bar = text_width(L"|", 10.0f);
    // 254 is the notice's left x. For a link 56 wide the run must start by 400 - 28 + 1 = 373 and
    // end at or after 427.
    const Gdiplus::REAL blanks_start
        = 254.0f + text_width(notice.substr(0, blanks) + L"|", 10.0f) - bar;
    const Gdiplus::REAL blanks_end
        = 254.0f + text_width(notice.substr(0, blanks + 15) + L"|", 10.0f) - bar;
    EXPECT_LE(blanks_start, 400.0f - link / 2 + 1.0f) << "link text " << link;
    EXPECT_GE(blanks_end, 400.0f + link / 2 - 1.0f) << "link text " << link;
    EXPECT_LE(text_width(notice, 10.0f), 320.0f) << "the notice fits its line";
}

TEST_F(AppTest, AboutBoxOpensOverTheMainWindowAndHandsItTheKeysBackWhenItEnds)
{
    // The click below opens the box modally and returns only after the Enter sent in the callback
    // has ended it.
    CQuorvaneDlg& dlg = open_main();
    CRect main_rect, about_rect;
    dlg.GetWindowRect(&main_rect);
    desktop().on_idle([&] {
        CAboutDlg* about = find_about_box();
        if (!about) {
            ADD_FAILURE() << "no About box";
            return true;
        }
        about->GetWindowRect(&about_rect);
        desktop().key(VK_RETURN);
        return true;
    });
    click(900, 50); // the logo
    // The box's centre must match the main window's within a pixel, allowing for halving an odd
    // difference.
    EXPECT_NEAR(about_rect.CenterPoint().x, main_rect.CenterPoint().x, 1);
    EXPECT_NEAR(about_rect.CenterPoint().y, main_rect.CenterPoint().y, 1);
    ASSERT_EQ(find_about_box(), nullptr);

    EXPECT_EQ(::GetActiveWindow(), dlg.m_hWnd);
    EXPECT_EQ(::GetFocus(), dlg.m_hWnd);
    auto& display = desktop().backend();
    const platform::SurfaceId focused = display.focused_surface();
    ASSERT_NE(display.surface(focused), nullptr) << "the display's keyboard focus went nowhere";
    // The test display's keyboard focus must sit on a surface with the main window's exact
    // rectangle.
    EXPECT_TRUE(::EqualRect(&display.surface(focused)->rect, &main_rect)) << "on the main window";
    ASSERT_EQ(dlg.m_lessonCatalog.m_pSelected, nullptr);
    // An arrow key selecting a lesson with no click in between shows the keys really came back.
    key(VK_RIGHT);
    EXPECT_NE(dlg.m_lessonCatalog.m_pSelected, nullptr) << "an arrow key works without a click";
}

TEST_F(AppTest, LinkOpensTheWebAddressOncePerClickAndTheBoxStaysOpen)
{
    open_main();
    auto link_point = [](CAboutDlg& about) { return on_screen(about, 400, 162); };
    desktop().on_idle([&] {
        CAboutDlg* about = find_about_box();
        if (!about)
            return true;
        desktop().mouse_move(link_point(*about));
        desktop().mouse_down(link_point(*about));
        desktop().mouse_up(link_point(*about));
        return true;
    });
    desktop().on_idle([&] {
        CAboutDlg* about = find_about_box();
        EXPECT_NE(about, nullptr) << "a click on the link does not end the box";
        const auto calls = platform::shell_execute_log();
        EXPECT_EQ(calls.size(), 1u);
        if (!calls.empty()) {
            // The expected call: no owner window, the open verb, the web address with no
            // parameters, shown normally.
            EXPECT_EQ(calls[0].hwnd, nullptr);
            EXPECT_EQ(calls[0].operation, L"open");
            EXPECT_EQ(calls[0].file, CAboutDlg::kWebAddress);
            EXPECT_TRUE(calls[0].parameters.empty());
            EXPECT_EQ(calls[0].show_command, SW_SHOW);
            EXPECT_FALSE(calls[0].launched) << "tests never launch anything";
        }
        if (!about)
            return true;
        // Press on the link, release away from it: nothing opens.
        desktop().advance(1000);
        desktop().mouse_down(link_point(*about));
        desktop().mouse_move(on_screen(*about, 100, 270));
        desktop().mouse_up(on_screen(*about, 100, 270));
        return true;
    });
    desktop().on_idle([&] {
        EXPECT_EQ(platform::shell_execute_log().size(), 1u);
        CAboutDlg* about = find_about_box();
        if (!about)
            return true;
        // A pending press is ended by the next click; a double click opens the address once.
        desktop().advance(1000);
        desktop().mouse_move(link_point(*about));
        desktop().double_click(link_point(*about));
        return true;
    });
    desktop().on_idle([&] {
        // The double click raised the count from 1 to 2: one more open, not two.
        EXPECT_EQ(platform::shell_execute_log().size(), 2u);
        if (CAboutDlg* about = find_about_box())
            about->PostMessage(WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    CAboutDlg about;
    EXPECT_EQ(about.DoModal(), IDCANCEL);
}

TEST_F(AppTest, AboutBoxEndsWithOkOrCancelAsTheUserChooses)
{
    open_main();
    struct Case {
        const char* name;
        std::function<void(CAboutDlg&)> act;
        INT_PTR result;
    };
    const Case cases[] = {
        { "Enter", [](CAboutDlg&) { platform::TestDesktop::the().key(VK_RETURN); }, IDOK },
        { "push button",
            [](CAboutDlg& about) {
                // Clicks the push button that ends the box with IDOK, 50 right and 14 down from
                // client point 406, 252.
                platform::TestDesktop::the().click(on_screen(about, 406 + 50, 252 + 14));
            },
            IDOK },
        { "Esc", [](CAboutDlg&) { platform::TestDesktop::the().key(VK_ESCAPE); }, IDCANCEL },
        { "close box",
            [](CAboutDlg& about) { platform::TestDesktop::the().close_request(about.m_hWnd); },
            IDCANCEL },
    };
    // Each case opens a fresh box and registers its own callback before DoModal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop().on_idle([&] {
            if (CAboutDlg* about = find_about_box())
                c.act(*about);
            return true;
        });
        CAboutDlg about;
        EXPECT_EQ(about.DoModal(), c.result);
        // No About box may remain after DoModal returns.
        EXPECT_EQ(find_about_box(), nullptr);
    }
}

TEST_F(AppTest, AltSpaceOpensTheSystemMenuWhoseAboutEntryOpensTheAboutBox)
{
    CQuorvaneDlg& dlg = open_main();
    struct Way {
        const char* name;
        std::vector<UINT> keys;
    };
    const Way ways[] = {
        { "Up round to the last entry, Enter", { VK_UP, VK_RETURN } },
        { "access key", { 'A' } },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        bool menu_seen = false;
        bool about_seen = false;
        desktop().on_idle([&] {
            // The menu opens at the corner of the captionless main window.
            for (HWND hwnd : platform::top_level_windows()) {
                // The system menu shows as a visible top-level window owned by the main window.
                if (::GetWindow(hwnd, GW_OWNER) != dlg.m_hWnd || !::IsWindowVisible(hwnd))
                    continue;
                RECT menu {}, main {};
                ::GetWindowRect(hwnd, &menu);
                dlg.GetWindowRect(&main);
                EXPECT_EQ(menu.left, main.left);
                EXPECT_EQ(menu.top, main.top);
                menu_seen = true;
            }
            // Up from the first entry wraps round to the last one, the About entry; the other way
            // uses its access key.
            for (UINT key : way.keys)
                desktop().key(key);
            return true;
        });
        desktop().on_idle([&] {
            CAboutDlg* about = find_about_box();
            // Until the box appears the callback returns false.
            if (!about)
                return false;
            about_seen = about->IsWindowVisible();
            // The main window is disabled while the box is modal and enabled again once it ends.
            EXPECT_FALSE(dlg.IsWindowEnabled());
            desktop().key(VK_ESCAPE);
            return true;
        });
        // Space with the first modifier flag set opens the system menu; pump then runs both
        // callbacks in turn.
        desktop().key(VK_SPACE, { true, false, false });
        pump();
        EXPECT_TRUE(menu_seen);
        EXPECT_TRUE(about_seen);
        EXPECT_EQ(find_about_box(), nullptr);
        EXPECT_TRUE(dlg.IsWindowEnabled());
        // Both callbacks must have been used up, so none leaks into the next way.
        EXPECT_EQ(desktop().pending_steps(), 0u);
    }
}

TEST_F(AppTest, SplashStretchesItsPictureAndAnyTimerOrAltF4EndsIt)
{
    open_main();
    struct Case {
        const char* name;
        std::function<void(CSplashScreenDlg&)> act;
    };
    const Case cases[] = {
        { "a timer of another id",
            [](CSplashScreenDlg& splash) { splash.SendMessage(WM_TIMER, 7); } },
        { "Alt+F4", [](CSplashScreenDlg&) { platform::TestDesktop::the().alt_f4(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSplashScreenDlg splash;
        const std::uint64_t start = desktop().now();
        desktop().on_idle([&] {
            if (!::IsWindow(splash.m_hWnd))
                return true;
            CRect client;
            splash.GetClientRect(&client);
            // The client area is exactly the picture's 600 x 338.
            EXPECT_EQ(client, CRect(0, 0, 600, 338));
            auto surface = platform::compose_window(splash.m_hWnd);
            // The 600 x 338 picture is drawn 1:1 at that size.
            EXPECT_TRUE(app_test::near_colour(
                surface->pixel(300, 169), resource_pixel(L"JPG", IDB_SPLASH, 300, 169), 4));
            c.act(splash);
            return true;
        });
        EXPECT_EQ(splash.DoModal(), IDCANCEL);
        // Ending before SPLASH_DURATION_MS shows the act ended the splash, not its own timer.
        EXPECT_LT(desktop().now() - start, SPLASH_DURATION_MS) << "ended early";
    }
}
