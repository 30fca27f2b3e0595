// The built lesson cartoons through the control, when the build has made them: each loads and
// reports ready, waits on its first frame until its start button is clicked, then plays, and
// parks on its last frame. Skipped when the cartoons were not built.
#include "FlashTestSupport.h"
#include "platform/flash/swf/Renderer.h"
#include "platform/gdi/Surface.h"

#include <algorithm>
#include <filesystem>

using namespace flash_test;
namespace dispid = platform::movie_dispid;

namespace {

class LessonCartoonTest : public FlashTest { };

std::vector<std::filesystem::path> built_cartoons()
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(FLASH_LESSON_DIR, error)) {
        if (entry.path().extension() == ".swf")
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

TEST_F(LessonCartoonTest, EveryCartoonLoadsWaitsForItsStartButtonAndEndsStopped)
{
    auto cartoons = built_cartoons();
    if (cartoons.empty())
        GTEST_SKIP() << "no cartoons in " << FLASH_LESSON_DIR;
    open_dialog();
    for (const auto& cartoon : cartoons) {
        SCOPED_TRACE(cartoon.filename().string());
        m_dialog->states.clear();
        std::wstring path = platform::utf8_to_wide(cartoon.string());
        put_movie(path.c_str());
        pump();
        ASSERT_EQ(m_dialog->states, (std::vector<long> { 4 }));
        call(dispid::stop_play); // as the player does on ready
        LONG total = get_long(dispid::total_frames);
        EXPECT_GT(total, 36);
        EXPECT_EQ(get_long(dispid::frame_num), 0);

        // The start button sits at 50 % x, 75 % y of the stage.
        desktop().advance(1000);
        EXPECT_EQ(get_long(dispid::frame_num), 0);
        desktop().click(to_screen(stage_px_to_client(400, 450)));
        pump();
        EXPECT_TRUE(control().is_playing());
        desktop().advance(1000);
        EXPECT_EQ(get_long(dispid::frame_num), 12);

        // The last frame stops the movie: FrameNum stays below TotalFrames.
        put_long(dispid::frame_num, total - 13);
        call(dispid::play);
        desktop().advance(3000);
        EXPECT_EQ(get_long(dispid::frame_num), total - 1);
        EXPECT_FALSE(control().is_playing());
        desktop().advance(1000); // past the double-click time before the next cartoon's click
    }
}

TEST_F(LessonCartoonTest, TheStartButtonLooksDifferentAtRestUnderThePointerAndPressed)
{
    auto cartoons = built_cartoons();
    if (cartoons.empty())
        GTEST_SKIP() << "no cartoons in " << FLASH_LESSON_DIR;
    open_dialog();
    std::wstring path = platform::utf8_to_wide(cartoons.front().string());
    put_movie(path.c_str());
    pump();
    call(dispid::stop_play);
    // A point of the button's face beside its label; the button covers 300..500 x 415..485.
    const POINT face = stage_px_to_client(312, 450);
    const POINT centre = to_screen(stage_px_to_client(400, 450));
    auto face_pixel = [&] {
        pump();
        auto surface = desktop().capture_window(m_dialog->flash->m_hWnd);
        return surface ? surface->pixel(face.x, face.y) : 0u;
    };
    desktop().mouse_move(to_screen(stage_px_to_client(600, 300)));
    std::uint32_t at_rest = face_pixel();
    desktop().mouse_move(centre);
    std::uint32_t under_pointer = face_pixel();
    desktop().mouse_down(centre);
    std::uint32_t pressed = face_pixel();
    EXPECT_NE(at_rest, under_pointer);
    EXPECT_NE(at_rest, pressed);
    EXPECT_NE(under_pointer, pressed);
    desktop().mouse_up(centre);
    pump();
    EXPECT_TRUE(control().is_playing());
}

// A change of frame draws only where the frame changed; what shows must be exactly what drawing
// the whole frame shows, frame after frame and after jumps.
TEST_F(LessonCartoonTest, FramesDrawnOnlyWhereTheyChangedShowWhatWholeDrawingsShow)
{
    auto cartoons = built_cartoons();
    if (cartoons.empty())
        GTEST_SKIP() << "no cartoons in " << FLASH_LESSON_DIR;
    open_dialog();
    for (const auto& cartoon : { cartoons.front(), cartoons.back() }) {
        SCOPED_TRACE(cartoon.filename().string());
        std::wstring path = platform::utf8_to_wide(cartoon.string());
        put_movie(path.c_str());
        pump();
        call(dispid::stop_play);
        LONG const total = get_long(dispid::total_frames);
        std::vector<LONG> frames;
        for (LONG f = 1; f < std::min<LONG>(total, 400); ++f)
            frames.push_back(f);
        for (LONG k = 1; k <= 24; ++k)
            frames.push_back(total * ((k * 7) % 25) / 25);
        for (LONG frame : frames) {
            control().set_frame(frame);
            pump();
            auto shown = desktop().capture_window(control().m_hWnd);
            ASSERT_TRUE(shown);
            auto whole = platform::Surface::create(shown->width(), shown->height());
            ASSERT_TRUE(whole);
            ASSERT_TRUE(platform::swf::render_to_pixels(*control().player(), whole->pixels(),
                whole->width(), whole->height(), whole->stride(),
                { 0, 0, static_cast<double>(whole->width()),
                    static_cast<double>(whole->height()) }));
            int wrong = 0;
            for (int y = 0; y < whole->height(); ++y) {
                for (int x = 0; x < whole->width(); ++x)
                    wrong += shown->row(y)[x] != whole->row(y)[x];
            }
            ASSERT_EQ(wrong, 0) << "frame " << frame;
        }
    }
}
