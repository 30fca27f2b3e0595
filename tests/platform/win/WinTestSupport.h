// Test support for the window system: a recording window procedure with per-window handlers and
// a fixture that resets the test desktop.
#pragma once

#include "platform/win/WinUser.h"
#include "platform/win/testing/TestDesktop.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

inline bool operator==(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}
inline void PrintTo(const RECT& r, std::ostream* out)
{
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace wintest {

struct Call {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;
// Paints a 100 x 100 overlay: the left half in the colour key RGB(255, 0, 255), the right half red.
Handler key_and_red_halves();

// Every message any test window receives, in order.
std::vector<Call>& calls();
// Messages of one kind (or of several), in order.
std::vector<Call> calls_of(UINT message);
std::vector<UINT> messages_for(HWND hwnd, std::initializer_list<UINT> wanted);
void set_handler(HWND hwnd, Handler handler);
// A handler for windows created afterwards, until cleared (for messages during creation).
void set_next_handler(Handler handler);

// Class names: "WinTest" (no double clicks) and "WinTestDbl" (CS_DBLCLKS).
LPCWSTR plain_class();
LPCWSTR double_click_class();

HWND make_popup(RECT screen, DWORD style = WS_POPUP | WS_VISIBLE, HWND owner = nullptr,
    DWORD ex_style = 0, LPCWSTR class_name = nullptr);
HWND make_child(HWND parent, RECT rect, int id = 0, DWORD style = WS_CHILD | WS_VISIBLE,
    LPCWSTR class_name = nullptr);

class WinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    platform::TestDesktop& desk() { return platform::TestDesktop::the(); }
};

} // namespace wintest
