// Fuzz entry: the catalogue reader through both pages' loading, layout, drawing and navigation.
#include "FuzzEntry.h"

#include "../StartDrawing.h"
#include "app/KPCatalog.h"
#include "app/LessonCatelog.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/kernel/Resource.h"
#include "platform/win/WinUser.h"

#include <vector>

namespace catalogue_fuzz {

namespace {

    // The rectangle the home window gives both pages.
    const Gdiplus::Rect k_page { 5, 86, 1130, 641 };

    template<typename Page>
    void exercise(Gdiplus::Graphics& graphics)
    {
        HWND owner = nullptr; // no window: nothing is posted or repainted
        Page page(&owner);
        page.SetRect(k_page);
        page.LoadFromXml();
        page.Draw(&graphics, k_page);
        for (UINT key : { VK_DOWN, VK_RIGHT, VK_DOWN, VK_LEFT, VK_UP, VK_DOWN, VK_DOWN })
            page.OnKey(key);
        POINT inside { k_page.X + k_page.Width / 2, k_page.Y + k_page.Height / 2 };
        page.OnMouseEvent(ITEM_MOUSEMOVE, 0, &inside, 0);
        page.OnMouseEvent(ITEM_MOUSEWHEEL, 0, &inside, -360);
        page.ScrollTo(1 << 20);
        page.Draw(&graphics, k_page);
    }

} // namespace

int run_one_input(const std::uint8_t* data, std::size_t size)
{
    fuzz_support::start_drawing();
    // The previous input's pages are gone: nothing points into its bytes.
    platform::ResourceTable::the().release_for_testing();
    platform::ResourceTable::the().add_for_testing(
        L"XML", 5000, std::vector<unsigned char>(data, data + size));
    Gdiplus::Bitmap target(k_page.X + k_page.Width, k_page.Y + k_page.Height);
    Gdiplus::Graphics graphics(&target);
    exercise<CLessonCatelog>(graphics);
    exercise<CKPCatalog>(graphics);
    return 0;
}

} // namespace catalogue_fuzz
