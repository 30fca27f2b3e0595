// Paints a catalogue-like page (40 pictures with captions on a 1140x732 back buffer) the way the
// program's windows do, then copies it to a window's surface; also times the parts on their own.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/gdiplus/GdiPlus.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The page is a grid of 8 columns by 5 rows, 40 tiles, each 140 px wide and 126 px tall from (12,
// 96). The last column's caption ends at 12 + 7 * 140 + 130 = 1122 and the last row's at 96 + 4 *
// 126 + 122 = 722, so everything stays inside 1140 x 732.
constexpr int page_width = 1140;
constexpr int page_height = 732;
constexpr int columns = 8;
constexpr int rows = 5;

// Draws a flat colour chosen from the seed, with a 60% white disc of radius height/3 in the
// middle, and encodes it as PNG bytes. For seed 3 the colour components are 3/7, 3/5 and 0.
std::vector<BYTE> make_png(int width, int height, std::uint32_t seed)
{
    auto surface = platform::Surface::create(width, height);
    auto* cr = cairo_create(surface->cairo_surface());
    cairo_set_source_rgb(cr, (seed % 7) / 7.0, (seed % 5) / 5.0, (seed % 3) / 3.0);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_arc(cr, width / 2.0, height / 2.0, height / 3.0, 0, 6.283);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::vector<BYTE> out;
    // Cairo hands the PNG over in chunks; the callback appends each one to `out` and reports
    // success so that encoding goes on.
    cairo_surface_write_to_png_stream(
        surface->cairo_surface(),
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* bytes = static_cast<std::vector<BYTE>*>(closure);
            bytes->insert(bytes->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    return out;
}

std::unique_ptr<Gdiplus::Image> load(const std::vector<BYTE>& bytes)
{
    // The bytes are copied into fixed global memory and wrapped in a stream, since Gdiplus::Image
    // reads from an IStream; FALSE means releasing the stream does not free the memory.
    HGLOBAL memory = GlobalAlloc(GMEM_FIXED, bytes.size());
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(memory, FALSE, &stream);
    std::unique_ptr<Gdiplus::Image> image(new Gdiplus::Image(stream, FALSE));
    stream->Release();
    GlobalFree(memory);
    return image;
}

// Holds everything the page cases share: the 40 decoded pictures, the window surface with its DC,
// and the caption font. GDI+ is started before any image or font is made, and the destructor
// releases font, family and pictures before GdiplusShutdown.
struct Page {
    Page()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
        for (int i = 0; i < columns * rows; ++i)
            pictures.push_back(load(make_png(308, 414, static_cast<std::uint32_t>(i))));
        window = platform::Surface::create(page_width, page_height);
        // The window's DC covers the whole surface; every paint ends with a blit into it.
        window_dc = platform::create_surface_dc(
            window, POINT { 0, 0 }, RECT { 0, 0, page_width, page_height });
        family = std::make_unique<Gdiplus::FontFamily>(L"微软雅黑");
        font = std::make_unique<Gdiplus::Font>(
            family.get(), 11.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
    }
    ~Page()
    {
        font.reset();
        family.reset();
        pictures.clear();
        platform::release_surface_dc(window_dc);
        Gdiplus::GdiplusShutdown(token);
    }

    // Each call makes a new memory DC and back bitmap, so their creation is timed with the paint.
    // The flags select which layers are drawn, which lets the parts be timed on their own.
    void paint(bool images, bool text)
    {
        HDC memory = CreateCompatibleDC(window_dc);
        HBITMAP back = CreateCompatibleBitmap(window_dc, page_width, page_height);
        HBITMAP old = SelectObject(memory, back);
        {
            Gdiplus::Graphics graphics(memory);
            Gdiplus::SolidBrush background(Gdiplus::Color(0xFFF4F0E8u));
            graphics.FillRectangle(&background, Gdiplus::Rect(0, 0, page_width, page_height));
            Gdiplus::SolidBrush band(Gdiplus::Color(0x40FFFFFFu));
            // A translucent band over the top 88 px, above the first row of tiles at y 96.
            graphics.FillRectangle(&band, Gdiplus::Rect(0, 0, page_width, 88));
            Gdiplus::SolidBrush ink(Gdiplus::Color(0xFF303030u));
            Gdiplus::StringFormat format(0, LANG_NEUTRAL);
            format.SetAlignment(Gdiplus::StringAlignmentCenter);
            format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
            // For tile i = 9: column 9 % 8 = 1 and row 9 / 8 = 1, so x = 152 and y = 222. The
            // picture is drawn at 76 x 102 and the caption 104 px below its top.
            for (int i = 0; i < columns * rows; ++i) {
                int const x = 12 + (i % columns) * 140;
                int const y = 96 + (i / columns) * 126;
                if (images)
                    graphics.DrawImage(
                        pictures[static_cast<std::size_t>(i)].get(), Gdiplus::Rect(x, y, 76, 102));
                if (text) {
                    std::wstring const caption
                        = L"第" + std::to_wstring(i + 1) + L"课 围棋的基本规则";
                    graphics.DrawString(caption.c_str(), -1, font.get(),
                        Gdiplus::RectF(
                            static_cast<float>(x), static_cast<float>(y + 104), 130.0f, 18.0f),
                        &format, &ink);
                }
            }
        }
        BitBlt(window_dc, 0, 0, page_width, page_height, memory, 0, 0, SRCCOPY);
        // The old bitmap is selected back in before the back bitmap is deleted, since the back
        // bitmap must not be deleted while it is still selected into the DC.
        SelectObject(memory, old);
        DeleteObject(back);
        DeleteDC(memory);
    }

    ULONG_PTR token { 0 };
    std::vector<std::unique_ptr<Gdiplus::Image>> pictures;
    std::shared_ptr<platform::Surface> window;
    HDC window_dc { nullptr };
    std::unique_ptr<Gdiplus::FontFamily> family;
    std::unique_ptr<Gdiplus::Font> font;
};

// Built once on first use and shared by every case, so GDI+ startup and the 40 decodes happen
// outside the timed loops.
Page& page()
{
    static Page instance;
    return instance;
}

void BM_PaintPage(benchmark::State& state)
{
    auto& p = page();
    for (auto _ : state)
        p.paint(true, true);
    // kIsRate divides the iteration count by the elapsed time, which gives pages painted per
    // second.
    state.counters["fps"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaintPage)->Unit(benchmark::kMillisecond);

void BM_PaintPageImagesOnly(benchmark::State& state)
{
    auto& p = page();
    for (auto _ : state)
        p.paint(true, false);
}
BENCHMARK(BM_PaintPageImagesOnly)->Unit(benchmark::kMillisecond);

void BM_PaintPageTextOnly(benchmark::State& state)
{
    auto& p = page();
    for (auto _ : state)
        p.paint(false, true);
}
BENCHMARK(BM_PaintPageTextOnly)->Unit(benchmark::kMillisecond);

// Times the copy alone: the unpainted back buffer is created once, outside the loop, and copied to
// the window each iteration.
void BM_BlitBackBuffer(benchmark::State& state)
{
    auto& p = page();
    HDC memory = CreateCompatibleDC(p.window_dc);
    HBITMAP back = CreateCompatibleBitmap(p.window_dc, page_width, page_height);
    HBITMAP old = SelectObject(memory, back);
    for (auto _ : state)
        BitBlt(p.window_dc, 0, 0, page_width, page_height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(back);
    DeleteDC(memory);
}
BENCHMARK(BM_BlitBackBuffer)->Unit(benchmark::kMicrosecond);

void BM_DecodePng(benchmark::State& state)
{
    // Calling page() makes sure GDI+ has been started before load() builds an image.
    auto& p = page();
    (void)p;
    auto const bytes = make_png(308, 414, 3);
    // Each Image is destroyed at the end of its iteration, so its release is timed along with the
    // decode.
    for (auto _ : state)
        benchmark::DoNotOptimize(load(bytes));
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMicrosecond);

} // namespace
