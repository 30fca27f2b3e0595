// Support for the catalogue page tests: an owner window that paints and feeds its pages the way
// the main window does (captured-item rule, wheel and keys to the visible page, scroll-bar
// answers), records the play requests it receives, and builds small pictures and catalogues.
#pragma once

#include "TestPictures.h"
#include "items/Item.h"
#include "platform/base/Types.h"
#include "platform/win/WinUser.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CLessonCatelog;
class CKPCatalog;

namespace pages_test {

// The main window's client size and the rectangle it gives both pages.
constexpr SIZE kClientSize { 1140, 732 };
constexpr int kPageX = 5;
constexpr int kPageY = 86;
constexpr int kPageW = 1130;
constexpr int kPageH = 641;

using test_support::make_png;
using test_support::solid_png;

// Replaces a resource for the current test ("XML" 5000 takes UTF-8 text).
void add_resource(const wchar_t* type, unsigned id, const std::vector<BYTE>& bytes);
void add_catalogue(const std::string& xml);
void hide_resource(const wchar_t* type, unsigned id);

// A play request as the owner received it (the owner frees the request).
struct PlayRequest {
    UINT message;
    int lesson;
    std::wstring path;
    std::wstring title;
    int start;
    int end;
};

// A top-level popup that owns items in a fixed order, like the main window: a press goes to the
// items in order; a move or a release goes to the captured item alone when there is one, else a
// move goes to the items in order (a release goes to no page); double clicks go to the items in
// order; the wheel, WM_VSCROLL and the five navigation keys go to the visible page.
class PageOwner {
public:
    static constexpr std::uint32_t kBackground = 0xFF303030;

    PageOwner();
    ~PageOwner();
    PageOwner(const PageOwner&) = delete;
    PageOwner& operator=(const PageOwner&) = delete;

    // Items are drawn and asked in the order added; the pages also get wheel, keys and scrolling.
    void add(CItem* item);
    void add(CLessonCatelog* grid);
    void add(CKPCatalog* page);

    POINT screen(int x, int y) const;
    // Un-premultiplied 0xAARRGGBB of client pixel (x, y) as last presented.
    std::uint32_t pixel(int x, int y) const;
    void validate();
    std::optional<RECT> update_rect() const;

    HWND m_hWnd { nullptr };
    std::vector<PlayRequest> requests;
    std::vector<WPARAM> commands; // WM_COMMAND wParams
    std::vector<int> scroll_posts; // positions of WM_VSCROLL
    int paints { 0 };

private:
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paint();
    void ask_in_order(int event, UINT flags, POINT pt, int extra);
    CItem* visible_page() const;
    bool key(UINT vk);

    std::vector<CItem*> m_items;
    CLessonCatelog* m_grid { nullptr };
    CKPCatalog* m_points { nullptr };
};

// Real input at client points of `owner`; each runs the queue until idle. Presses and clicks come
// a second after the previous input, so they never pair into a double click.
void mouse_move(const PageOwner& owner, int x, int y);
void mouse_down(const PageOwner& owner, int x, int y);
void mouse_up(const PageOwner& owner, int x, int y);
void click(const PageOwner& owner, int x, int y);
void double_click(const PageOwner& owner, int x, int y);
void wheel(const PageOwner& owner, int x, int y, int delta);
void key(UINT vk);
void run_until_idle();

} // namespace pages_test
