// Fuzz entry: a picture from a memory stream, each frame drawn at its own size and scaled.
#include "FuzzEntry.h"

#include "../StartDrawing.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/GlobalMemory.h"

#include <algorithm>
#include <cstring>

namespace picture_fuzz {

namespace {

    constexpr int k_target = 48;
    // Frames drawn at the most: an animation of thousands of frames adds nothing new.
    constexpr UINT k_max_frames = 8;

    // A stream over a movable copy of the bytes, as the program's picture loader makes one.
    IStream* stream_over(const std::uint8_t* data, std::size_t size)
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        if (!block)
            return nullptr;
        if (void* bytes = GlobalLock(block)) {
            if (size)
                std::memcpy(bytes, data, size);
            GlobalUnlock(block);
        }
        IStream* stream = nullptr;
        if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
            GlobalFree(block);
            return nullptr;
        }
        return stream;
    }

    unsigned draw_frames(Gdiplus::Image& image)
    {
        GUID dimension = Gdiplus::FrameDimensionTime;
        UINT frames = 1;
        if (image.GetFrameDimensionsCount() > 0
            && image.GetFrameDimensionsList(&dimension, 1) == Gdiplus::Ok)
            frames = std::max(1u, image.GetFrameCount(&dimension));
        Gdiplus::Bitmap target(k_target, k_target, PixelFormat32bppARGB);
        Gdiplus::Graphics graphics(&target);
        const int width = static_cast<int>(image.GetWidth());
        const int height = static_cast<int>(image.GetHeight());
        const UINT drawn = std::min(frames, k_max_frames);
        for (UINT frame = 0; frame < drawn; ++frame) {
            image.SelectActiveFrame(&dimension, frame);
            graphics.DrawImage(&image, (k_target - width) / 2, (k_target - height) / 2);
            graphics.DrawImage(&image, 0, 0, k_target, k_target / 2);
            graphics.DrawImage(&image, Gdiplus::Rect(0, k_target / 2, k_target, k_target / 2), 0,
                height / 2, width, height - height / 2, Gdiplus::UnitPixel);
        }
        return drawn;
    }

} // namespace

int run_one_input(const std::uint8_t* data, std::size_t size)
{
    draw_picture(data, size);
    return 0;
}

unsigned draw_picture(const std::uint8_t* data, std::size_t size)
{
    fuzz_support::start_drawing();
    IStream* stream = stream_over(data, size);
    if (!stream)
        return 0;
    unsigned drawn = 0;
    {
        Gdiplus::Image image(stream, FALSE);
        if (image.GetLastStatus() == Gdiplus::Ok && image.GetWidth() > 0 && image.GetHeight() > 0)
            drawn = draw_frames(image);
    }
    stream->Release();
    return drawn;
}

} // namespace picture_fuzz
