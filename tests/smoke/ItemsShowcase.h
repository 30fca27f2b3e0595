// A window that shows the generic items on the real pictures: two latching tabs, the close and
// minimize buttons, a text link and a scroll bar, routed as an item owner must. The smoke test
// drives it on a real display; `items_showcase` shows it for a person to try.
#pragma once

#include "items/ImageButton.h"
#include "items/PushButton.h"
#include "items/Scroll.h"
#include "items/Text.h"
#include "platform/win/WinUser.h"

#include <vector>

namespace smoke {

class ItemsShowcase {
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 300;
    static constexpr ARGB kBody = 0xFF88E785;
    static constexpr UINT kLinkId = 1025;
    static constexpr UINT kCloseId = 1010;

    // Creates the window at a screen point, shown and painted.
    explicit ItemsShowcase(POINT origin);
    ~ItemsShowcase();
    ItemsShowcase(const ItemsShowcase&) = delete;
    ItemsShowcase& operator=(const ItemsShowcase&) = delete;

    HWND m_hWnd { nullptr };
    CPushButton m_tabLessons { &m_hWnd };
    CPushButton m_tabPoints { &m_hWnd };
    CImageButton m_close { &m_hWnd };
    CImageButton m_minimize { &m_hWnd };
    CText m_link { &m_hWnd };
    CText m_clicks { &m_hWnd };
    CScroll m_scroll { &m_hWnd };
    int m_nLinkClicks { 0 };

private:
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paint();
    void route(int event, UINT flags, POINT pt, int extra, bool captured_first);
    std::vector<CItem*> m_items;
};

} // namespace smoke
