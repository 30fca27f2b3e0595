// The movie control's frame clock in virtual time: the frame rate, Play and StopPlay, FrameNum
// seeks (clamped, stopping), looping, Loop off, and the Stop action that ends every cartoon.
// FrameNum is 0-based: its highest value is TotalFrames - 1.
#include "FlashTestSupport.h"

using namespace flash_test;
namespace dispid = platform::movie_dispid;

namespace {

class MovieClockTest : public FlashTest { };

} // namespace

TEST_F(MovieClockTest, FramesAdvanceAtTheMovieFrameRate)
{
    struct Case {
        std::uint16_t rate_8_8;
        std::uint64_t ms;
        LONG frame;
        UINT interval;
    };
    const Case cases[] = {
        { 12 << 8, 1000, 12, 83 },
        { 12 << 8, 60'009, 720, 83 }, // a tick at 60009 ms: no drift from the 83 ms period
        { 10 << 8, 1000, 10, 100 }, { 24 << 8, 500, 12, 41 },
        { 0x0C80, 2000, 25, 80 }, // 12.5 frames a second
        { 0, 1000, 12, 83 }, // a rate of 0 plays at 12
    };
    open_dialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate_8_8 << " for " << c.ms << " ms");
        m_dialog->states.clear();
        MovieSpec spec;
        spec.frames = 1000;
        spec.rate_8_8 = c.rate_8_8;
        load_and_stop(spec);
        EXPECT_EQ(control().frame_interval_ms(), c.interval);
        call(dispid::play);
        desktop().advance(c.ms);
        EXPECT_EQ(get_long(dispid::frame_num), c.frame);
    }
}

TEST_F(MovieClockTest, PlayAndStopPlayStartAndHoldTheClock)
{
    open_dialog();
    MovieSpec spec;
    spec.frames = 100;
    load_and_stop(spec);
    desktop().advance(1000);
    EXPECT_EQ(get_long(dispid::frame_num), 0);
    call(dispid::play);
    EXPECT_TRUE(control().is_playing());
    desktop().advance(500);
    EXPECT_EQ(get_long(dispid::frame_num), 6);
    call(dispid::stop_play);
    EXPECT_FALSE(control().is_playing());
    desktop().advance(1000);
    EXPECT_EQ(get_long(dispid::frame_num), 6);
    call(dispid::play);
    call(dispid::play); // a second Play keeps the running clock
    desktop().advance(500);
    EXPECT_EQ(get_long(dispid::frame_num), 12);
}

TEST_F(MovieClockTest, TheTemplatePlayPropertyDecidesWhetherALoadedMoviePlays)
{
    for (bool play : { true, false }) {
        SCOPED_TRACE(play ? "Play on" : "Play off");
        open_dialog({ { L"Play", play ? L"true" : L"false" } });
        MovieSpec spec;
        spec.frames = 100;
        std::wstring path = write_file("data", build_movie(spec));
        put_movie(path.c_str());
        EXPECT_EQ(control().is_playing(), play);
        desktop().advance(1000);
        EXPECT_EQ(get_long(dispid::frame_num), play ? 12 : 0);
        m_dialog->DestroyWindow();
    }
}

TEST_F(MovieClockTest, FrameNumPutJumpsClampedAndStops)
{
    struct Case {
        LONG put;
        LONG read;
    };
    const Case cases[]
        = { { 10, 10 }, { 0, 0 }, { 49, 49 }, { 50, 49 }, { 100000, 49 }, { -3, 0 } };
    open_dialog();
    MovieSpec spec;
    spec.frames = 50;
    load_and_stop(spec);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.put);
        call(dispid::play);
        put_long(dispid::frame_num, c.put);
        EXPECT_EQ(get_long(dispid::frame_num), c.read);
        EXPECT_FALSE(control().is_playing());
        desktop().advance(1000);
        EXPECT_EQ(get_long(dispid::frame_num), c.read);
    }
    // The host's seek then Play plays from the sought frame.
    put_long(dispid::frame_num, 20);
    call(dispid::play);
    desktop().advance(1000);
    EXPECT_EQ(get_long(dispid::frame_num), 32);
}

TEST_F(MovieClockTest, PlayingPastTheLastFrameGoesOnFromFrameZeroWithLoopOn)
{
    open_dialog();
    MovieSpec spec;
    spec.frames = 5;
    spec.rate_8_8 = 10 << 8;
    load_and_stop(spec);
    call(dispid::play);
    desktop().advance(400);
    EXPECT_EQ(get_long(dispid::frame_num), 4);
    desktop().advance(100);
    EXPECT_EQ(get_long(dispid::frame_num), 0);
    desktop().advance(200);
    EXPECT_EQ(get_long(dispid::frame_num), 2);
    EXPECT_TRUE(control().is_playing());
}

TEST_F(MovieClockTest, WithLoopOffTheMovieStopsAtItsLastFrame)
{
    open_dialog({ { L"Loop", L"false" } });
    MovieSpec spec;
    spec.frames = 5;
    spec.rate_8_8 = 10 << 8;
    load_and_stop(spec);
    call(dispid::play);
    desktop().advance(2000);
    EXPECT_EQ(get_long(dispid::frame_num), 4);
    EXPECT_FALSE(control().is_playing());
}

// Every cartoon ends with a Stop action, so a whole lesson parks on its last frame: FrameNum never
// reaches TotalFrames, even with Loop on.
TEST_F(MovieClockTest, AStopActionInTheLastFrameHoldsTheMovieThere)
{
    open_dialog();
    MovieSpec spec;
    spec.frames = 30;
    spec.stop_in_last_frame = true;
    load_and_stop(spec);
    put_long(dispid::frame_num, 20);
    call(dispid::play);
    desktop().advance(10'000);
    EXPECT_EQ(get_long(dispid::frame_num), 29);
    EXPECT_EQ(get_long(dispid::total_frames), 30);
    EXPECT_FALSE(control().is_playing());

    // Play on the last frame wraps to the start and plays on.
    call(dispid::play);
    desktop().advance(250);
    EXPECT_EQ(get_long(dispid::frame_num), 2);
    EXPECT_TRUE(control().is_playing());
}
