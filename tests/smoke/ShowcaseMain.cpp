// Shows the item showcase on the desktop until its close button is clicked.
#include "ItemsShowcase.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/win/Windowing.h"

int main()
{
    platform::set_display_backend(platform::make_display_backend("sdl"));
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    int code = 0;
    {
        smoke::ItemsShowcase showcase(POINT { 200, 150 });
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        code = static_cast<int>(msg.wParam);
    }
    Gdiplus::GdiplusShutdown(token);
    return code;
}
