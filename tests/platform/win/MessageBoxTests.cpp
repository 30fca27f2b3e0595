// The message box as a real modal window: the buttons, default button, icon and answers each type
// asks for; Enter, Esc, Alt+F4, clicks and access keys; the owner disabled meanwhile and active
// again afterwards; placement, wrapping and CJK text; bad calls.
#include "WinTestSupport.h"
#include "platform/base/WinError.h"
#include "platform/gdi/Surface.h"
#include "platform/win/Windowing.h"
#include "platform/win/internal/Draw.h"

#include <functional>
#include <string>
#include <vector>

using namespace wintest;

namespace {

class MessageBoxTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // The owner spans 300,200 to 900,700, so its centre is (600, 450), which is where the
        // owned box is expected to be centred. Making it active lets the tests check that the box
        // takes activation and hands it back when it ends.
        owner = make_popup({ 300, 200, 900, 700 }, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU);
        SetActiveWindow(owner);
    }

    // The box of the running MessageBoxW call, or null.
    static HWND shown_box()
    {
        // The newest log entry belongs to the latest call. A box whose call has already returned
        // fails IsWindow, so a step queued for the next box does not run on a window that no
        // longer exists.
        auto const log = platform::message_box_log();
        return log.empty() || !IsWindow(log.back().window) ? nullptr : log.back().window;
    }

    // Runs MessageBoxW with `steps` taken one after another while the box is up, each given the
    // box.
    int ask(UINT type, std::vector<std::function<void(HWND)>> steps,
        const wchar_t* text = L"Tovanel\u5DF2\u7ECF\u5728\u8FD0\u884C\u5566\uFF01")
    {
        // The callbacks are queued before MessageBoxW is called, because that call does not return
        // until the box ends. Each callback is given a copy of its step, so it does not depend on
        // `steps`. While no box is up, a callback does nothing and returns false; once a box is
        // up, it runs its step on the box and returns true.
        for (auto& step : steps) {
            desk().on_idle([step] {
                HWND box = shown_box();
                if (!box)
                    return false;
                step(box);
                return true;
            });
        }
        // The answer is whatever the steps made the box return, or 0 if the call failed or was cut
        // short.
        return MessageBoxW(owner, text, L"Tovanel", type);
    }

    // The tests below pass { true, false, false } for Alt+F4 and { false, false, true } for
    // Shift+Tab.
    void key(UINT vk, platform::KeyModifiers modifiers = {}) { desk().key(vk, modifiers); }

    // Integer midpoint of the window rectangle in screen coordinates. For example, 300..900 by
    // 200..700 gives (600, 450).
    static POINT centre_of(HWND hwnd)
    {
        RECT r {};
        GetWindowRect(hwnd, &r);
        return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    }

    // Replaced by a fresh popup in the test that destroys it while a box is up.
    HWND owner { nullptr };
};

// One MessageBoxW type with the buttons, focus and cancel answer it must produce.
struct Kind {
    const char* name;
    UINT type;
    std::vector<int> buttons; // left to right
    // The button that has focus when the box opens and that Enter chooses.
    int default_id;
    int escape_answer; // 0: Esc and Alt+F4 do nothing
};

const std::vector<Kind>& kinds()
{
    // Built once and shared by reference. MB_DEFBUTTON4 on a two-button box falls back to the
    // first button, so Yes stays the default. Abort Retry Ignore and Yes No have no Cancel button,
    // so their escape_answer is 0.
    static const std::vector<Kind> table {
        { "OK", MB_OK, { IDOK }, IDOK, IDOK },
        { "OK Cancel, second default", MB_OKCANCEL | MB_DEFBUTTON2, { IDOK, IDCANCEL }, IDCANCEL,
            IDCANCEL },
        { "Abort Retry Ignore, third default", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
            { IDABORT, IDRETRY, IDIGNORE }, IDIGNORE, 0 },
        { "Yes No Cancel, second default", MB_YESNOCANCEL | MB_DEFBUTTON2,
            { IDYES, IDNO, IDCANCEL }, IDNO, IDCANCEL },
        { "Yes No", MB_YESNO | MB_ICONQUESTION, { IDYES, IDNO }, IDYES, 0 },
        { "Yes No, fourth default (none)", MB_YESNO | MB_DEFBUTTON4, { IDYES, IDNO }, IDYES, 0 },
        { "Retry Cancel", MB_RETRYCANCEL | MB_ICONWARNING, { IDRETRY, IDCANCEL }, IDRETRY,
            IDCANCEL },
        { "Cancel Try Continue, third default", MB_CANCELTRYCONTINUE | MB_DEFBUTTON3,
            { IDCANCEL, IDTRYAGAIN, IDCONTINUE }, IDCONTINUE, IDCANCEL },
    };
    return table;
}

} // namespace

TEST_F(MessageBoxTest, EachTypeShowsItsButtonsWithTheDefaultFocusedAndEnterAnswersIt)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // Counted inside the step, while the box still exists, and checked after the box has
        // ended.
        int children = 0;
        int const answer = ask(kind.type, { [&](HWND box) {
            int left = -1;
            // Each button's left edge must be strictly greater than the one before it, so the
            // buttons run left to right with no overlap at the same x.
            for (int id : kind.buttons) {
                HWND button = GetDlgItem(box, id);
                ASSERT_NE(button, nullptr) << "button " << id;
                EXPECT_TRUE(IsWindowVisible(button));
                RECT r {};
                GetWindowRect(button, &r);
                EXPECT_GT(r.left, left) << "left to right";
                left = r.left;
            }
            // Walks every child of the box. The count must equal the number of buttons, so the box
            // has no other child windows.
            for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                ++children;
            EXPECT_EQ(GetFocus(), GetDlgItem(box, kind.default_id));
            // Enter must end the box with the focused default button as the answer, which is
            // checked once ask returns.
            key(VK_RETURN);
        } });
        EXPECT_EQ(answer, kind.default_id);
        EXPECT_EQ(children, static_cast<int>(kind.buttons.size()));
        // After the call returns, the log's last box must be gone.
        EXPECT_EQ(shown_box(), nullptr);
    }
}

TEST_F(MessageBoxTest, EscAltF4AndTheCloseBoxAnswerCancelOrALoneOkAndDoNothingElsewhere)
{
    struct Way {
        const char* name;
        std::function<void(HWND)> act;
    };
    // Each way is tried on every kind. Kinds without a cancel answer must survive it.
    const Way ways[] = {
        { "Esc", [this](HWND) { key(VK_ESCAPE); } },
        { "Alt+F4",
            [this](HWND) {
                key(VK_F4, { true, false, false });
            } },
        { "close box",
            [this](HWND box) {
                RECT r {};
                GetWindowRect(box, &r);
                // This point lies 20 px left of the box's right edge and 15 px below its top,
                // which places it on the caption's close box.
                desk().click({ r.right - 20, r.top + 15 });
            } },
    };
    for (const Way& way : ways) {
        for (const Kind& kind : kinds()) {
            SCOPED_TRACE(std::string(way.name) + ": " + kind.name);
            bool still_up = false;
            std::vector<std::function<void(HWND)>> steps { way.act };
            // When Esc, Alt+F4 and the close box do nothing, a second step runs only because the
            // box is still up. It records that fact and clicks the last button to end the box. For
            // example, Yes No answers IDNO this way.
            if (!kind.escape_answer) {
                steps.push_back([&](HWND box) {
                    still_up = true;
                    desk().click(centre_of(GetDlgItem(box, kind.buttons.back())));
                });
            }
            int const answer = ask(kind.type, steps);
            // Only escape_answer 0 ends through the fallback click.
            EXPECT_EQ(answer, kind.escape_answer ? kind.escape_answer : kind.buttons.back());
            EXPECT_EQ(still_up, kind.escape_answer == 0);
        }
    }
}

TEST_F(MessageBoxTest, ClicksTabArrowsAndAccessKeysChooseTheirButton)
{
    struct Case {
        const char* name;
        UINT type;
        std::function<void(HWND)> act;
        int answer;
    };
    // Focus starts on the first button in each of these types. Tab moves from Yes to No. Shift+Tab
    // wraps from the first button to the last, Cancel. Two Right presses move from Abort to
    // Ignore, and Space presses Ignore. The letters N and R choose No and Retry.
    const Case cases[] = {
        { "click No", MB_YESNOCANCEL,
            [this](HWND box) { desk().click(centre_of(GetDlgItem(box, IDNO))); }, IDNO },
        { "Tab then Enter", MB_YESNOCANCEL,
            [this](HWND) {
                key(VK_TAB);
                key(VK_RETURN);
            },
            IDNO },
        { "Shift+Tab round to the last", MB_YESNOCANCEL,
            [this](HWND) {
                key(VK_TAB, { false, false, true });
                key(VK_RETURN);
            },
            IDCANCEL },
        { "Right Right then Space", MB_ABORTRETRYIGNORE,
            [this](HWND) {
                key(VK_RIGHT);
                key(VK_RIGHT);
                key(VK_SPACE);
            },
            IDIGNORE },
        { "access key N", MB_YESNO, [this](HWND) { key('N'); }, IDNO },
        { "access key R", MB_ABORTRETRYIGNORE, [this](HWND) { key('R'); }, IDRETRY },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ask(c.type, { c.act }), c.answer);
    }
}

TEST_F(MessageBoxTest, APressReleasedOffTheButtonChoosesNothing)
{
    bool still_up = false;
    // A press on OK and a release over the box's centre, which is no button, must leave the box
    // up.
    int const answer = ask(MB_OKCANCEL,
        { [this](HWND box) {
             desk().mouse_down(centre_of(GetDlgItem(box, IDOK)));
             desk().mouse_up(centre_of(box));
         },
            [&](HWND box) {
                still_up = true;
                desk().click(centre_of(GetDlgItem(box, IDCANCEL)));
            } });
    EXPECT_TRUE(still_up);
    EXPECT_EQ(answer, IDCANCEL);
}

TEST_F(MessageBoxTest, TheBoxIsOwnedCentredOverItsOwnerWhichIsDisabledUntilItEnds)
{
    HWND seen = nullptr;
    int const answer = ask(MB_OK | MB_ICONINFORMATION, { [&](HWND box) {
        seen = box;
        EXPECT_EQ(GetWindow(box, GW_OWNER), owner);
        EXPECT_FALSE(IsWindowEnabled(owner));
        EXPECT_EQ(GetActiveWindow(), box);
        // top_level_windows lists the box first, ahead of its owner.
        EXPECT_EQ(platform::top_level_windows().front(), box) << "above its owner";
        wchar_t caption[32] {};
        GetWindowTextW(box, caption, 32);
        EXPECT_STREQ(caption, L"Tovanel");
        POINT const c = centre_of(box);
        // The owner's centre is (600, 450). A one-pixel tolerance allows for rounding of odd
        // sizes.
        EXPECT_NEAR(c.x, 600, 1);
        EXPECT_NEAR(c.y, 450, 1);
        // Clicks on the disabled owner do nothing.
        desk().click({ 320, 680 });
        key(VK_RETURN);
    } });
    EXPECT_EQ(answer, IDOK);
    // Once the call returns, the box window is destroyed, the owner is enabled again and
    // activation returns to it.
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_TRUE(messages_for(owner, { WM_LBUTTONDOWN }).empty());
    auto const log = platform::message_box_log();
    // Exactly one call is logged, with its owner and answer.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].owner, owner);
    EXPECT_EQ(log[0].answer, IDOK);
}

TEST_F(MessageBoxTest, WithoutAnOwnerTheBoxIsCentredOnTheWorkArea)
{
    // The lambda captures nothing, so it reaches the desktop through TestDesktop::the() and not
    // through the fixture.
    desk().on_idle([] {
        HWND box = shown_box();
        if (!box)
            return false;
        EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
        POINT const c = centre_of(box);
        EXPECT_NEAR(c.x, 960, 1);
        EXPECT_NEAR(c.y, 520, 1);
        platform::TestDesktop::the().key(VK_RETURN);
        return true;
    });
    // A null caption is recorded in the log as "Error".
    EXPECT_EQ(MessageBoxW(nullptr, L"text", nullptr, MB_OK), IDOK);
    EXPECT_EQ(platform::message_box_log().back().caption, L"Error");
}

TEST_F(MessageBoxTest, TheIconIsTheOneTheTypeAsksFor)
{
    enum class Hue { None, Red, Amber, Blue };
    struct Case {
        const char* name;
        UINT type;
        Hue hue;
    };
    const Case cases[] = {
        { "error", MB_ICONERROR, Hue::Red },
        { "warning", MB_ICONWARNING, Hue::Amber },
        { "information", MB_ICONINFORMATION, Hue::Blue },
        { "question", MB_ICONQUESTION, Hue::Blue },
        { "none", MB_OK, Hue::None },
    };
    // Classifies a pixel by its red, green and blue bytes. For example, 0xFFE03030 gives r 224, g
    // 48, b 48, which is Red. Amber needs green above 150, so it never overlaps Red, which needs
    // green below 90.
    auto hue_of = [](std::uint32_t argb) {
        int const r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
        if (r > 180 && g < 90 && b < 90)
            return Hue::Red;
        if (r > 200 && g > 150 && b < 60)
            return Hue::Amber;
        if (b > 180 && r < 90)
            return Hue::Blue;
        return Hue::None;
    };
    std::vector<std::vector<std::uint32_t>> icons;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Indexed by Hue, so counts[0] collects the pixels that match none of the three colours.
        int counts[4] {};
        std::vector<std::uint32_t> icon;
        ask(c.type, { [&](HWND box) {
            auto shot = desk().capture_window(box);
            RECT const client = platform::client_rect_in_surface(box);
            // The icon stands at the top left of the client area.
            for (int y = client.top; y < client.top + 60; ++y) {
                for (int x = client.left; x < client.left + 60; ++x) {
                    std::uint32_t const p = shot->pixel(x, y);
                    ++counts[static_cast<int>(hue_of(p))];
                    icon.push_back(p);
                }
            }
            key(VK_RETURN);
        } });
        // Kept in case order, so icons[2] and icons[3] are information and question, which share
        // Blue.
        icons.push_back(icon);
        for (Hue hue : { Hue::Red, Hue::Amber, Hue::Blue }) {
            if (hue == c.hue)
                EXPECT_GT(counts[static_cast<int>(hue)], 200);
            else
                EXPECT_EQ(counts[static_cast<int>(hue)], 0);
        }
    }
    // Both icons are blue, so only their raw pixels can tell them apart.
    EXPECT_NE(icons[2], icons[3]) << "information and question look different";
}

TEST_F(MessageBoxTest, LongTextWrapsAndChineseTextHasItsGlyphs)
{
    std::wstring long_text;
    // The CJK sentence repeated twelve times gives a text far too wide for one line.
    for (int i = 0; i < 12; ++i)
        long_text += L"围棋课程已经在运行啦！";
    SIZE sizes[2] {};
    const std::wstring texts[] = { L"短", long_text };
    for (int i = 0; i < 2; ++i) {
        ask(MB_OK, { [&](HWND box) {
            RECT r {};
            GetClientRect(box, &r);
            sizes[i] = { r.right, r.bottom };
            key(VK_RETURN);
        } },
            texts[i].c_str());
    }
    EXPECT_LT(sizes[1].cx, 600) << "wrapped, not one long line";
    // Two extra lines at 14 px each give the 28 px lower bound on the height gained over the
    // one-character text.
    EXPECT_GE(sizes[1].cy - sizes[0].cy, 2 * 14) << "at least three lines";

    // The context holds its own reference to the 8 x 8 surface, so dropping the creator's
    // reference at once leaves the surface alive for as long as cr is.
    platform::win::CairoPtr cr(cairo_create(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8)));
    cairo_surface_destroy(cairo_get_target(cr.get()));
    // Lays out the same long text 300 px wide. A zero unknown-glyph count means a font covers
    // every character.
    auto layout = platform::win::text_layout(cr.get(), long_text, 300);
    ASSERT_TRUE(layout);
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout.get()), 0) << "a CJK font is installed";
}

TEST_F(MessageBoxTest, BadCallsFailWithoutAWindow)
{
    // The popup is created and then destroyed so that its handle is stale.
    HWND dead = make_popup({ 0, 0, 50, 50 });
    DestroyWindow(dead);
    SetLastError(0);
    EXPECT_EQ(MessageBoxW(dead, L"x", L"y", MB_OK), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    // The type 0x0F must be refused with ERROR_INVALID_PARAMETER before any window is made.
    EXPECT_EQ(MessageBoxW(owner, L"x", L"y", 0x0F), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The one remaining top-level window is the owner, so neither bad call left a box behind.
    EXPECT_EQ(platform::top_level_windows().size(), 1u);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(MessageBoxTest, TheBoxEndsWhenItsOwnerGoesOrTheSessionQuits)
{
    // Destroying the owner while the box is up ends the call with 0 and takes the box with it,
    // leaving no top-level windows.
    EXPECT_EQ(ask(MB_YESNO, { [this](HWND) { DestroyWindow(owner); } }), 0);
    EXPECT_EQ(platform::top_level_windows().size(), 0u);

    owner = make_popup({ 300, 200, 900, 700 });
    // A quit posted inside the box ends it as Cancel. The WM_QUIT is left in the queue with its
    // exit code 3, so the caller's own loop still sees it.
    EXPECT_EQ(ask(MB_OKCANCEL, { [](HWND) { PostQuitMessage(3); } }), IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(owner));
    MSG msg {};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT)) << "passed on to the loop outside";
    EXPECT_EQ(msg.wParam, 3u);
}
