// Hosted controls: a factory registered by class id makes the template's control, automation
// calls reach the control, and the control's events reach the dialog's event sink map.
#include "MfcTestSupport.h"

#include <memory>

using mfc_test::MfcTest;

namespace {

constexpr UINT IDD_PLAYER = 129;
constexpr UINT IDC_MOVIE = 1004;
// -609 is the standard dispatch id of the ReadyStateChange event; the sink map and the posting and
// firing tests all use it.
constexpr DISPID DISPID_READYSTATECHANGE = -609;
// Written here with braces and in upper case. The factory is registered without braces and in
// lower case, and the template still finds it.
const wchar_t* const k_movie_clsid = L"{D27CDB6E-AE6D-11CF-96B8-444553540000}";

// A stand-in control that answers a few dispatch ids and remembers what it was given.
class FakeMovie : public CWnd {
public:
    // One line for each accepted put or method call, in call order; property gets leave no trace.
    std::vector<std::string> calls;
    platform::DialogItemTemplate item;

    // Accepts five pairs of id and flags and returns false for anything else. The InvokeHelper
    // test shows a false return leaving a zero result.
    bool invoke(DISPID dispid, WORD flags, platform::Variant& result,
        std::vector<platform::Variant>& args) override
    {
        if (dispid == 0x66 && flags == DISPATCH_PROPERTYPUT && args.size() == 1) {
            // An argument without text, which is what a null string pointer becomes, is recorded
            // as "movie null".
            calls.push_back(
                args[0].text ? "movie " + CString(args[0].text->c_str()).to_utf8() : "movie null");
            return true;
        }
        if (dispid == 0x6B && flags == DISPATCH_PROPERTYGET) {
            // Every get of 0x6B answers -12, whatever frame was put before.
            result = platform::Variant::from_long(-12);
            return true;
        }
        if (dispid == 0x6B && flags == DISPATCH_PROPERTYPUT && args.size() == 1) {
            calls.push_back("frame " + std::to_string(args[0].as_long()));
            return true;
        }
        if (dispid == 0x87 && flags == DISPATCH_PROPERTYPUT && args.size() == 1) {
            calls.push_back(std::string("menu ") + (args[0].as_bool() ? "on" : "off"));
            return true;
        }
        if (dispid == 0x70 && flags == DISPATCH_METHOD && args.empty()) {
            calls.push_back("play");
            return true;
        }
        return false;
    }
};

std::vector<long> g_states;

class PlayerDialog : public CDialogEx {
public:
    PlayerDialog()
        : CDialogEx(IDD_PLAYER)
    {
    }
    // Null until OnInitDialog runs, and still null afterwards when no factory made the control.
    CWnd* movie { nullptr };

    BOOL OnInitDialog() override
    {
        CDialogEx::OnInitDialog();
        movie = GetDlgItem(IDC_MOVIE);
        return TRUE;
    }

protected:
    void OnReadyStateChange(long state) { g_states.push_back(state); }
    DECLARE_EVENTSINK_MAP()
};

// Routes event -609 from the child whose id is IDC_MOVIE to OnReadyStateChange, passing one
// four-byte integer argument.
BEGIN_EVENTSINK_MAP(PlayerDialog, CDialogEx)
ON_EVENT(PlayerDialog, IDC_MOVIE, DISPID_READYSTATECHANGE, PlayerDialog::OnReadyStateChange, VTS_I4)
END_EVENTSINK_MAP()

class ControlHostTest : public MfcTest {
protected:
    // Every test starts from the same template and an empty g_states. The factory is registered
    // only by tests that call register_fake_movie.
    void SetUp() override
    {
        MfcTest::SetUp();
        g_states.clear();
        platform::DialogTemplate player;
        player.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME;
        player.cx = 309;
        player.cy = 177;
        platform::DialogItemTemplate movie;
        movie.class_name = k_movie_clsid;
        movie.id = IDC_MOVIE;
        movie.x = 7;
        movie.y = 8;
        movie.cx = 295;
        // At two pixels per dialog unit this item becomes the client rectangle (14, 16, 604, 340)
        // checked below: 7*2, 8*2, (7+295)*2 and (8+162)*2.
        movie.cy = 162;
        movie.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        // Template properties reach the factory inside the item, and FakeMovie keeps them in its
        // copy.
        movie.properties[L"Loop"] = L"true";
        player.items.push_back(movie);
        platform::register_dialog_template(IDD_PLAYER, player);
    }
    void TearDown() override
    {
        platform::unregister_dialog_template(IDD_PLAYER);
        // Removing the factory here keeps one test's registration out of the next, so the test
        // without a factory really runs without one.
        platform::unregister_activex_control(k_movie_clsid);
        MfcTest::TearDown();
    }

    static void register_fake_movie()
    {
        // Registered in lower case without braces: class ids match either way.
        platform::register_activex_control(L"d27cdb6e-ae6d-11cf-96b8-444553540000",
            [](CWnd& container, const platform::DialogItemTemplate& item, const RECT& rect) {
                auto control = std::make_unique<FakeMovie>();
                control->item = item;
                // A child of the container with the item's style and id, so GetDlgItem finds it. A
                // failed Create returns an empty pointer instead of a control.
                if (!control->Create(AfxRegisterWndClass(CS_DBLCLKS), L"", item.style, rect,
                        &container, item.id))
                    return std::unique_ptr<CWnd> {};
                return std::unique_ptr<CWnd>(std::move(control));
            });
    }
};

} // namespace

TEST_F(ControlHostTest, FactoryMakesTheTemplateControlAndItLivesWithTheDialog)
{
    register_fake_movie();
    CWnd owner;
    ASSERT_TRUE(create_popup(owner));
    auto dialog = std::make_unique<PlayerDialog>();
    ASSERT_TRUE(dialog->Create(IDD_PLAYER, &owner));
    auto* movie = dynamic_cast<FakeMovie*>(dialog->movie);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->GetDlgCtrlID(), static_cast<int>(IDC_MOVIE));
    EXPECT_EQ(movie->item.properties.at(L"Loop"), L"true");
    CRect rect;
    movie->GetWindowRect(&rect);
    dialog->ScreenToClient(&rect);
    EXPECT_EQ(rect, CRect(14, 16, 604, 340));
    EXPECT_EQ(dialog->GetDlgItem(IDC_MOVIE), movie);

    HWND movie_window = movie->m_hWnd;
    dialog->DestroyWindow();
    // Destroying the dialog destroys the control's window with it.
    EXPECT_FALSE(::IsWindow(movie_window));
}

TEST_F(ControlHostTest, WithoutAFactoryTheDialogHasNoSuchItem)
{
    PlayerDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_PLAYER, nullptr));
    // The dialog itself is still created; only the item is left out.
    EXPECT_EQ(dialog.movie, nullptr);
}

TEST_F(ControlHostTest, InvokeHelperPassesArgumentsAndResults)
{
    register_fake_movie();
    PlayerDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_PLAYER, nullptr));
    ASSERT_NE(dialog.movie, nullptr);
    CWnd* movie = dialog.movie;

    // InvokeHelper reads the argument types from these VTS strings, and each call below passes one
    // value matching its string.
    static BYTE string_param[] = VTS_BSTR;
    static BYTE long_param[] = VTS_I4;
    static BYTE bool_param[] = VTS_BOOL;
    movie->InvokeHelper(
        0x66, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, string_param, L"C:\\temp\\data");
    movie->InvokeHelper(0x66, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, string_param,
        static_cast<const wchar_t*>(nullptr));
    movie->InvokeHelper(0x6B, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, long_param, 2640L);
    movie->InvokeHelper(0x87, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, bool_param, FALSE);
    movie->InvokeHelper(0x70, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
    LONG frame = 99;
    movie->InvokeHelper(0x6B, DISPATCH_PROPERTYGET, VT_I4, &frame, nullptr);
    EXPECT_EQ(frame, -12);
    LONG unknown = 99;
    movie->InvokeHelper(0x7C, DISPATCH_PROPERTYGET, VT_I4, &unknown, nullptr);
    // For the unknown id 0x7C the invoke fails, and the result becomes 0 rather than keeping the
    // 99 it held.
    EXPECT_EQ(unknown, 0);

    auto* fake = dynamic_cast<FakeMovie*>(movie);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->calls,
        (std::vector<std::string> {
            "movie C:\\temp\\data", "movie null", "frame 2640", "menu off", "play" }));
}

TEST_F(ControlHostTest, PostedEventsReachTheEventSinkWhenHandled)
{
    register_fake_movie();
    PlayerDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_PLAYER, nullptr));
    ASSERT_NE(dialog.movie, nullptr);

    EXPECT_TRUE(platform::post_control_event(dialog.movie->m_hWnd, DISPID_READYSTATECHANGE, 3));
    EXPECT_TRUE(platform::post_control_event(dialog.movie->m_hWnd, DISPID_READYSTATECHANGE, 4));
    EXPECT_TRUE(g_states.empty()); // nothing is delivered inside the call
    pump();
    // Pumping delivers both posted events, in the order they were posted.
    EXPECT_EQ(g_states, (std::vector<long> { 3, 4 }));

    // fire_control_event delivers at once and reports whether the sink map handled the event. -600
    // has no entry, so that call returns false and g_states gains nothing.
    EXPECT_TRUE(platform::fire_control_event(
        *dialog.movie, DISPID_READYSTATECHANGE, { platform::Variant::from_long(4) }));
    EXPECT_FALSE(
        platform::fire_control_event(*dialog.movie, -600, { platform::Variant::from_long(4) }));
    EXPECT_EQ(g_states, (std::vector<long> { 3, 4, 4 }));

    HWND gone = dialog.movie->m_hWnd;
    dialog.DestroyWindow();
    // Posting to a destroyed window fails instead of queueing.
    EXPECT_FALSE(platform::post_control_event(gone, DISPID_READYSTATECHANGE, 4));
}
