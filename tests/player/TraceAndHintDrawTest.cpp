// The trace log (silent while its descriptor is -1, one formatted line otherwise), the hint item's
// drawing and the rounded box it fills, and the shipped cartoons played through the player.
#include "PlayerFixture.h"
#include "platform/kernel/File.h"
#include "player/TraceLog.h"
#include "player/Watermark.h"

#include <fstream>
#include <regex>
#include <sstream>

using namespace player_test;

namespace {

using TraceLogTest = PlayerTest;

TEST_F(TraceLogTest, WritesNothingWhileTheDescriptorIsClosed)
{
    int writes = 0;
    // Counts every write that reaches the hook; the test only needs the count.
    platform::set_write_hook_for_testing([&](int, unsigned) -> std::optional<int> {
        ++writes;
        return std::nullopt;
    });
    // Precondition: the descriptor starts at -1, so TraceLog must stay silent.
    ASSERT_EQ(g_nTraceLogFd, -1);
    TraceLog("CartoonPlayDlg", "CCartoonPlayDlg::_OnLoadFlashCompletely", 12, "start showwindow");
    // The player's own tracing during a load must also write nothing.
    load(30, 5, 10); // the player's own call
    // Removed before asserting, so the hook cannot outlive this test even if an expectation fails.
    platform::set_write_hook_for_testing(nullptr);
    EXPECT_EQ(writes, 0);
}

TEST_F(TraceLogTest, AnOpenDescriptorGetsOneStampedLineWithTheMessageCut)
{
    const std::wstring path = scratch_path("trace.log");
    int fd = -1;
    // _SH_DENYNO leaves the file open to other readers; the test reopens it by path after closing.
    ASSERT_EQ(_wsopen_s(&fd, path.c_str(), _O_CREAT | _O_WRONLY | _O_BINARY, _SH_DENYNO,
                  _S_IREAD | _S_IWRITE),
        0);
    g_nTraceLogFd = fd;
    TraceLog(
        "CartoonPlayDlg", "CCartoonPlayDlg::_OnLoadFlashCompletely", 42, "start %s %d", "show", 7);
    // A 3000-character message shows the cap on the message part of one line.
    TraceLog("f", "g", 1, "%s", std::string(3000, 'x').c_str());
    // Reset to -1 before closing, so no trace can go to the closed descriptor.
    g_nTraceLogFd = -1;
    _close(fd);

    std::ifstream in(std::filesystem::path(CString(path.c_str()).to_utf8()), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string first;
    std::string second;
    std::getline(text, first);
    std::getline(text, second);
    EXPECT_TRUE(std::regex_match(first,
        std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9] CartoonPlayDlg "
                   "CCartoonPlayDlg::_OnLoadFlashCompletely 42 start show 7")))
        << first;
    // The line is "hh:mm:ss " (9 characters), then "f g 1 " (6), then the message cut to 1022.
    EXPECT_EQ(second.size(), 9u + 6u + 1022u) << "a message keeps at most 1,022 characters";
    // Each traced line, the last included, ends with a newline.
    EXPECT_EQ(text.str().back(), '\n');
}

class HintDrawing : public PlayerTest {
protected:
    // Returns the pixel as a packed ARGB value; in these checks, pixels nothing drew on read 0.
    std::uint32_t at(Gdiplus::Bitmap& bitmap, int x, int y)
    {
        Gdiplus::Color colour;
        bitmap.GetPixel(x, y, &colour);
        return colour.GetValue();
    }
};

TEST_F(HintDrawing, RoundedBoxFillsTheCrossAndQuarterDiscCorners)
{
    Gdiplus::Bitmap bitmap(120, 80);
    {
        Gdiplus::Graphics g(&bitmap);
        // The box covers x 10..109 and y 10..69 with radius 15; the rectangle's corners fall
        // outside the quarter discs and stay empty, while the cross between them is filled.
        FillRoundRectEx(&g, 0xFF000000, Gdiplus::Rect(10, 10, 100, 60), 15, 15);
    }
    EXPECT_EQ(at(bitmap, 60, 40), 0xFF000000u) << "centre";
    EXPECT_EQ(at(bitmap, 10, 40), 0xFF000000u) << "left edge, middle";
    EXPECT_EQ(at(bitmap, 60, 10), 0xFF000000u) << "top edge, middle";
    EXPECT_EQ(at(bitmap, 109, 69), 0u) << "bottom-right corner cut";
    EXPECT_EQ(at(bitmap, 10, 10), 0u) << "top-left corner cut";
    EXPECT_EQ(at(bitmap, 15, 15), 0xFF000000u) << "inside the quarter disc";
    EXPECT_EQ(at(bitmap, 9, 40), 0u) << "nothing outside the rectangle";
}

TEST_F(HintDrawing, DrawsOnlyWhenVisibleAndInsideTheClip)
{
    HWND owner = nullptr;
    CWatermark hint(&owner);
    hint.m_nHintKind = WATERMARK_HINT_ENTER_FULLSCREEN;
    hint.m_strText = CString(L"Enter");
    hint.m_rect = Gdiplus::Rect(10, 10, 450, 40);
    Gdiplus::Bitmap bitmap(480, 60);
    Gdiplus::Graphics g(&bitmap);

    // The clip ends at x=10, where the hint begins, so they only touch: Draw returns FALSE and
    // paints nothing.
    EXPECT_FALSE(hint.Draw(&g, Gdiplus::Rect(0, 0, 10, 60))) << "the clip only touches its edge";
    EXPECT_EQ(at(bitmap, 30, 12), 0u);
    hint.m_bVisible = FALSE;
    // A hidden hint returns FALSE even with a clip covering it.
    EXPECT_FALSE(hint.Draw(&g, Gdiplus::Rect(0, 0, 480, 60)));
    EXPECT_EQ(at(bitmap, 30, 12), 0u);

    hint.m_bVisible = TRUE;
    EXPECT_TRUE(hint.Draw(&g, Gdiplus::Rect(0, 0, 480, 60)));
    EXPECT_EQ(at(bitmap, 30, 12), 0xFF000000u) << "the dark box";
    int green = 0;
    // Counts exact hint-green pixels inside the box; more than 10 shows text was drawn in that
    // colour.
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 460; ++x)
            if (at(bitmap, x, y) == 0xFF4ED37Au)
                ++green;
    EXPECT_GT(green, 10) << "the text in the hint's green";

    CWatermark plain(&owner);
    plain.m_rect = Gdiplus::Rect(0, 0, 20, 20);
    // A hint with no kind set draws nothing but still returns TRUE.
    EXPECT_TRUE(plain.Draw(&g, Gdiplus::Rect(0, 0, 480, 60)))
        << "no kind: nothing drawn, still TRUE";
}

using ShippedCartoon = PlayerTest;

TEST_F(ShippedCartoon, TheBoardSongOfLessonOnePlaysFrom2640AndStopsAt3000)
{
    const std::filesystem::path lesson = std::filesystem::path(PLAYER_LESSON_DIR) / "LessonOne.swf";
    // Skips, rather than fails, when the lesson cartoons are not there.
    if (!std::filesystem::exists(lesson))
        GTEST_SKIP() << "the lesson cartoons are not built";
    std::ifstream in(lesson, std::ios::binary);
    const swf_test::Bytes bytes(
        (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Opens the cartoon with the range 2640..3000 and the given title.
    open_player(write_file("data", bytes), 2640, 3000, L"\u300A\u68CB\u76D8\u6B4C\u300B");
    deliver();

    // Only the shown message reaches the owner after delivery.
    ASSERT_EQ(m_owner.messages, std::vector<UINT> { WM_PLAYER_SHOWN });
    EXPECT_EQ(frame(), 2640);
    EXPECT_EQ(bar().m_nMin, 2640);
    EXPECT_EQ(bar().m_nMax, 3000);
    EXPECT_GE(movie().total_frames(), 3000);

    // After 29 s it still plays; 2 s more stops it at a frame from 3000 up to 3007, with the bar
    // at the range's maximum.
    desktop().advance(29'000);
    EXPECT_TRUE(movie().is_playing());
    desktop().advance(2'000);
    EXPECT_FALSE(movie().is_playing());
    EXPECT_GE(frame(), 3000);
    EXPECT_LT(frame(), 3008);
    EXPECT_EQ(bar().GetPos(), 3000);
}

} // namespace
