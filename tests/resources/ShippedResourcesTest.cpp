// Every picture the program carries decodes at the size and frame layout its users draw it with.
#include "platform/base/CString.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/GlobalMemory.h"
#include "platform/kernel/Resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Stays all zero with ok false when the resource is missing, empty or cannot be opened as a
// stream.
struct Decoded {
    UINT width { 0 };
    UINT height { 0 };
    UINT frames { 0 };
    bool ok { false };
};

class ShippedResources : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Gdiplus::GdiplusStartupInput input;
        // Started once for the whole suite; the token is kept for the shutdown in
        // TearDownTestSuite.
        Gdiplus::GdiplusStartup(&s_token, &input, nullptr);
    }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(s_token); }

    // Decodes resource (type, id) the way the image holder does: a memory block and a stream on it.
    static Decoded decode(const wchar_t* type, unsigned id)
    {
        Decoded result;
        auto bytes = platform::resource_bytes(type, id);
        if (!bytes || bytes->empty())
            return result;
        // The bytes are copied into a global memory block, because CreateStreamOnHGlobal works on
        // such a block.
        HGLOBAL block = GlobalAlloc(0, bytes->size());
        std::memcpy(GlobalLock(block), bytes->data(), bytes->size());
        IStream* stream = nullptr;
        // FALSE keeps the block owned here, so it is freed below; the image goes out of scope at
        // this block's end, before GlobalFree.
        if (CreateStreamOnHGlobal(block, FALSE, &stream) == 0) {
            auto image = std::make_unique<Gdiplus::Image>(stream, FALSE);
            stream->Release();
            result.ok = image->GetLastStatus() == Gdiplus::Ok;
            result.width = image->GetWidth();
            result.height = image->GetHeight();
            // Only the first frame dimension is read; an image with none leaves frames at 0.
            GUID dimension {};
            if (image->GetFrameDimensionsCount() > 0
                && image->GetFrameDimensionsList(&dimension, 1) == Gdiplus::Ok)
                result.frames = image->GetFrameCount(&dimension);
        }
        GlobalUnlock(block);
        GlobalFree(block);
        return result;
    }

    static inline ULONG_PTR s_token {};
};

} // namespace

TEST_F(ShippedResources, PicturesDecodeAtTheirSizes)
{
    struct Case {
        const wchar_t* type;
        unsigned id;
        UINT width;
        UINT height;
    } cases[] = {
        { L"PNG", 134, 1140, 88 },
        { L"PNG", 139, 310, 48 },
        { L"PNG", 140, 310, 48 },
        { L"PNG", 141, 445, 52 },
        { L"PNG", 142, 64, 17 },
        { L"PNG", 151, 636, 424 },
        { L"PNG", 155, 400, 80 },
        { L"PNG", 157, 326, 53 },
        { L"PNG", 161, 64, 5 },
        { L"JPG", 149, 600, 338 },
        { L"JPG", 154, 370, 370 },
        { L"GIF", 153, 100, 100 },
    };
    // Each listed picture must decode and match its expected width and height.
    for (auto const& c : cases) {
        Decoded d = decode(c.type, c.id);
        EXPECT_TRUE(d.ok) << CString(c.type).to_utf8() << " " << c.id;
        EXPECT_EQ(d.width, c.width) << c.id;
        EXPECT_EQ(d.height, c.height) << c.id;
    }
    // The sixteen pictures with ids 6000 to 6015 all share one size, 308 by 414.
    for (unsigned id = 6000; id < 6016; ++id) {
        Decoded d = decode(L"PNG", id);
        EXPECT_TRUE(d.ok) << id;
        EXPECT_EQ(d.width, 308u) << id;
        EXPECT_EQ(d.height, 414u) << id;
    }
}

TEST_F(ShippedResources, LoadingAnimationHasSeveralFrames)
{
    Decoded gif = decode(L"GIF", 153);
    // More than one frame shows the GIF decodes as an animation, not a single still.
    EXPECT_GT(gif.frames, 1u);
}

TEST_F(ShippedResources, ProgressSkinIsANinetyByThirteenBitmapAndTheIconLoads)
{
    CBitmap skin;
    // Bitmap 133 is checked through CBitmap, not the PNG path above.
    ASSERT_TRUE(skin.LoadBitmap(133));
    BITMAP info {};
    skin.GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 90);
    EXPECT_EQ(info.bmHeight, 13);
    // Icon 128 must load from the running module.
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128)), nullptr);
}

TEST_F(ShippedResources, AboutMenuTextComesFromTheStringTable)
{
    CString text;
    ASSERT_TRUE(text.LoadString(101));
    // String 101 must come back with the menu text, including its accelerator marker.
    EXPECT_EQ(text, L"关于 Quorvane(&A)...");
}
