// The recording window procedure and fixture shared by the window-system tests.
#include "WinTestSupport.h"

#include "platform/gdi/Gdi.h"

#include <map>

namespace wintest {
namespace {

    // Per-window handlers keyed by handle; an entry is not erased when its window dies, only when
    // the fixture clears the whole map.
    std::map<HWND, Handler>& handlers()
    {
        static std::map<HWND, Handler> s_handlers;
        return s_handlers;
    }

    // Stays set until cleared, so every window created meanwhile gets its own copy of it at
    // WM_NCCREATE.
    Handler& next_handler()
    {
        static Handler s_handler;
        return s_handler;
    }

    LRESULT test_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Recorded before any handler runs, so calls() also holds messages that a handler answers
        // itself.
        calls().push_back({ hwnd, message, wParam, lParam });
        // Copying at WM_NCCREATE lets the handler see WM_CREATE and the size and move messages
        // sent inside CreateWindowExW, before the caller has the handle.
        if (message == WM_NCCREATE && next_handler())
            handlers()[hwnd] = next_handler();
        auto it = handlers().find(hwnd);
        if (it != handlers().end()) {
            // Called through a copy so that a handler which replaces its own entry, or clears the
            // map, does not destroy the function while it runs.
            Handler handler = it->second;
            // Any value, including 0, counts as handled; only std::nullopt falls through to
            // DefWindowProcW.
            if (auto result = handler(hwnd, message, wParam, lParam))
                return *result;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    void register_once(LPCWSTR name, UINT style)
    {
        WNDCLASSW existing;
        // A class stays registered once made, so the style given on the first call is the one
        // every later window of that class gets.
        if (GetClassInfoW(nullptr, name, &existing))
            return;
        WNDCLASSW wc {};
        wc.style = style;
        wc.lpfnWndProc = test_proc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = name;
        RegisterClassW(&wc);
    }

} // namespace

std::vector<Call>& calls()
{
    static std::vector<Call> s_calls;
    return s_calls;
}

std::vector<Call> calls_of(UINT message)
{
    std::vector<Call> out;
    for (auto const& call : calls()) {
        if (call.message == message)
            out.push_back(call);
    }
    return out;
}

std::vector<UINT> messages_for(HWND hwnd, std::initializer_list<UINT> wanted)
{
    std::vector<UINT> out;
    for (auto const& call : calls()) {
        if (call.hwnd != hwnd)
            continue;
        for (UINT m : wanted) {
            if (call.message == m)
                out.push_back(m);
        }
    }
    return out;
}

void set_handler(HWND hwnd, Handler handler)
{
    handlers()[hwnd] = std::move(handler);
}

void set_next_handler(Handler handler)
{
    next_handler() = std::move(handler);
}

LPCWSTR plain_class()
{
    register_once(L"WinTest", CS_HREDRAW | CS_VREDRAW);
    return L"WinTest";
}

LPCWSTR double_click_class()
{
    register_once(L"WinTestDbl", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    return L"WinTestDbl";
}

HWND make_popup(RECT r, DWORD style, HWND owner, DWORD ex_style, LPCWSTR class_name)
{
    // Converts the rect to position and size: { 10, 10, 40, 40 } becomes 30 x 30 at (10, 10).
    return CreateWindowExW(ex_style, class_name ? class_name : plain_class(), L"", style, r.left,
        r.top, r.right - r.left, r.bottom - r.top, owner, nullptr, nullptr, nullptr);
}

HWND make_child(HWND parent, RECT r, int id, DWORD style, LPCWSTR class_name)
{
    // For a child the menu slot carries the control id, which GetDlgItem and GetDlgCtrlID later
    // return.
    return CreateWindowExW(0, class_name ? class_name : plain_class(), L"", style, r.left, r.top,
        r.right - r.left, r.bottom - r.top, parent,
        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

void WinTest::SetUp()
{
    desk().reset();
    desk().set_failure_handler([](const std::string& message) { ADD_FAILURE() << message; });
    // Cleared after the reset so that messages any leftover windows get while it runs are not
    // counted.
    calls().clear();
    handlers().clear();
    next_handler() = nullptr;
}

void WinTest::TearDown()
{
    desk().reset();
    handlers().clear();
    next_handler() = nullptr;
}

Handler key_and_red_halves()
{
    return [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT left { 0, 0, 50, 100 };
        RECT right { 50, 0, 100, 100 };
        HBRUSH key = CreateSolidBrush(RGB(255, 0, 255));
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &left, key);
        FillRect(dc, &right, red);
        DeleteObject(key);
        DeleteObject(red);
        EndPaint(h, &ps);
        return 0;
    };
}

} // namespace wintest
