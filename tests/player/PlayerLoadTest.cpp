// The player's life with its movie: creation, load-complete steps, the play timer, seeking on the
// bar, movies that cannot be loaded, and closing.
#include "PlayerFixture.h"
#include "platform/kernel/File.h"
#include "player/PlayerResource.h"

using namespace player_test;

namespace {

constexpr std::uint64_t kTick = 500; // the play timer polls the frame twice a second
constexpr std::uint64_t kLoadingTick = 100; // the loading animation's period

using PlayerLoad = PlayerTest;

TEST_F(PlayerLoad, IsCreatedHiddenWithHiddenMovieAndDisabledBar)
{
    open_player(write_file("data", build_movie(60)), 10, 30);

    // The player is created hidden, with the movie window and the bar hidden and the bar disabled;
    // the owner is untouched until load.
    EXPECT_FALSE(m_player->IsWindowVisible());
    EXPECT_FALSE(::IsWindowVisible(m_player->m_pFlash->m_hWnd));
    EXPECT_FALSE(bar().IsWindowVisible());
    EXPECT_FALSE(bar().IsWindowEnabled());
    EXPECT_TRUE(m_owner.IsWindowVisible());
    EXPECT_TRUE(m_owner.messages.empty());
    EXPECT_FALSE(m_player->m_bWholeLesson);
    EXPECT_FALSE(movie().has_movie());
    CString title;
    m_player->GetWindowText(title);
    EXPECT_EQ(title, CString(L"Lesson"));
}

TEST_F(PlayerLoad, KnowledgePointIsSoughtShownAndStartedOnce)
{
    load(60, 10, 30);

    // WM_PLAYER_SHOWN is the only message, and the owner is hidden once the player is on screen.
    EXPECT_EQ(m_owner.messages, std::vector<UINT> { WM_PLAYER_SHOWN });
    EXPECT_FALSE(m_owner.IsWindowVisible());
    EXPECT_TRUE(m_player->IsWindowVisible());
    EXPECT_FALSE(exists(m_moviePath)) << "the temporary file is deleted once loaded";
    EXPECT_EQ(bar().m_nMin, 10);
    EXPECT_EQ(bar().m_nMax, 30);
    // Both the movie and the bar start at the start frame, 10.
    EXPECT_EQ(bar().GetPos(), 10);
    EXPECT_EQ(frame(), 10);
    EXPECT_TRUE(movie().is_playing());
    EXPECT_TRUE(movie().embed_movie());
    EXPECT_FALSE(movie().menu());
    EXPECT_TRUE(::IsWindowVisible(m_player->m_pFlash->m_hWnd));
    EXPECT_TRUE(bar().IsWindowVisible());
    // The bar starts disabled; a later play tick enables it.
    EXPECT_FALSE(bar().IsWindowEnabled()) << "the bar waits for the movie to move on";
    // The id counts up with each start of the play timer: 4 after load and 5 after a seek, so 4
    // here means exactly one start.
    EXPECT_EQ(m_player->m_nPlayTimerId, 4u) << "WM_START_PLAY ran exactly once";
}

TEST_F(PlayerLoad, WholeLessonTakesTheFrameCountAndIsNotStarted)
{
    // (0, 0) asks for the whole lesson. The end frame becomes the movie's 48 frames and the bar
    // runs from 0 to 48.
    load(48, 0, 0);

    EXPECT_TRUE(m_player->m_bWholeLesson);
    EXPECT_EQ(m_player->m_playData.m_nEndFrame, 48);
    EXPECT_EQ(bar().m_nMin, 0);
    EXPECT_EQ(bar().m_nMax, 48);
    EXPECT_EQ(frame(), 0);
    EXPECT_FALSE(movie().is_playing()) << "a whole lesson is started by the cartoon itself";
    EXPECT_EQ(m_owner.count(WM_PLAYER_SHOWN), 1);
    EXPECT_EQ(m_player->m_nPlayTimerId, 4u);
}

TEST_F(PlayerLoad, ASecondReadyStateOnlyStopsTheMovie)
{
    // In Twice mode the ready state is reported twice. The player must still show once, start the
    // play timer once and stand at frame 10.
    platform::set_movie_ready_mode(platform::MovieReadyMode::Twice);
    load(60, 10, 30);

    EXPECT_EQ(m_owner.count(WM_PLAYER_SHOWN), 1);
    EXPECT_EQ(m_player->m_nPlayTimerId, 4u);
    EXPECT_EQ(frame(), 10);

    ASSERT_TRUE(movie().is_playing());
    // A further report, fired directly while the movie plays, only stops the movie; it does not
    // show the player again.
    platform::fire_control_event(*m_player->m_pFlash, -609, { platform::Variant::from_long(4) });
    pump();
    EXPECT_FALSE(movie().is_playing()) << "a later report stops the playing movie";
    EXPECT_EQ(m_owner.count(WM_PLAYER_SHOWN), 1);
}

TEST_F(PlayerLoad, ASynchronousReadyStateRunsTheSameSteps)
{
    // The ready report arrives during the call instead of being posted, and the steps and their
    // result are the same.
    platform::set_movie_ready_mode(platform::MovieReadyMode::Synchronous);
    load(60, 10, 30);

    EXPECT_EQ(m_owner.messages, std::vector<UINT> { WM_PLAYER_SHOWN });
    EXPECT_TRUE(movie().is_playing());
    EXPECT_EQ(frame(), 10);
}

// The requested (start, end), the expected bar range, and whether the first play tick already
// stops the movie.
struct RangeCase {
    int start;
    int end;
    int min;
    int max;
    bool stops_at_first_tick;
};

class PlayerRange
    : public PlayerTest
    , public ::testing::WithParamInterface<RangeCase> { };

TEST_P(PlayerRange, OrdersTheEndsAndStopsWhereTheEndFrameSays)
{
    const RangeCase c = GetParam();
    // Worked for {20, 20}: the bar widens to 20..21, and the first tick (500 ms, about 6 frames at
    // 12 fps) already passes frame 20, so the movie stops.
    load(120, c.start, c.end);
    EXPECT_EQ(bar().m_nMin, c.min);
    EXPECT_EQ(bar().m_nMax, c.max);
    EXPECT_EQ(bar().GetPos(), c.min);

    desktop().advance(kTick);
    EXPECT_EQ(movie().is_playing(), !c.stops_at_first_tick);
}

INSTANTIATE_TEST_SUITE_P(Ranges, PlayerRange,
    ::testing::Values(RangeCase { 20, 60, 20, 60, false }, // an ordinary knowledge point
        RangeCase { 20, 20, 20, 21, true }, // equal ends widen by one
        RangeCase { 50, 10, 10, 50, true }, // ends the wrong way round
        RangeCase { 10, -5, -5, 10, false })); // negative end: never reached, unsigned

TEST_F(PlayerLoad, PlayTimerStopsAKnowledgePointAtItsEndFrame)
{
    load(240, 10, 30);

    // No tick has come at 499 ms; at 500 ms the first tick copies the frame onto the bar.
    desktop().advance(kTick - 1);
    EXPECT_EQ(bar().GetPos(), 10) << "no tick before half a second";
    desktop().advance(1);
    EXPECT_TRUE(movie().is_playing());
    // The bar is enabled only when the position left by the previous tick is more than two frames
    // past the start; at the first tick that position is still 10.
    EXPECT_FALSE(bar().IsWindowEnabled()) << "the bar's position was still the start frame";
    EXPECT_EQ(bar().GetPos(), frame());

    desktop().advance(kTick);
    EXPECT_TRUE(bar().IsWindowEnabled());

    // At 12 fps from frame 10, ticks come about 6 frames apart. The movie stops at the first tick
    // at or past 30, so it lands within a tick's worth beyond 30.
    desktop().advance(3 * kTick);
    EXPECT_FALSE(movie().is_playing());
    const LONG stopped = frame();
    EXPECT_GE(stopped, 30);
    EXPECT_LT(stopped, 30 + 8);
    EXPECT_EQ(bar().GetPos(), 30) << "the bar is clamped to its range";

    // The stopped movie stays on its frame afterwards.
    desktop().advance(10 * kTick);
    EXPECT_EQ(frame(), stopped);
}

TEST_F(PlayerLoad, TheBarIsEnabledOnlyOnceItStandsMoreThanTwoFramesPastTheStart)
{
    // At 5 fps a tick is 2.5 frames, so the bar stands at about 12 after 500 ms and 15 after 1000
    // ms.
    open_player(write_file("data", build_movie(240, 5)), 10, 200); // 5 frames a second
    deliver();

    // At the second tick the previous position was 12, which is not more than 10 + 2, so the bar
    // stays disabled. At the third tick it was 15, and the bar is enabled.
    desktop().advance(2 * kTick);
    EXPECT_FALSE(bar().IsWindowEnabled()) << "the bar stood at 12 when the second tick came";
    desktop().advance(kTick);
    EXPECT_TRUE(bar().IsWindowEnabled());
}

TEST_F(PlayerLoad, WholeLessonIsNeverStoppedByTheTimerBecauseFramesCountFromZero)
{
    // A WM_NOTIFY with lParam 0 carries a null NMHDR, which the player must ignore.
    load(24, 0, 0);
    ::SendMessageW(m_player->m_hWnd, WM_NOTIFY, IDC_PLAY_PROGRESS, 0); // a null record is ignored
    // The player does not start a whole lesson, so the test starts it.
    movie().play();
    desktop().advance(8 * kTick);
    // The end frame is 24 and the frames are numbered 0..23, so the frame read never reaches the
    // end frame.
    EXPECT_TRUE(movie().is_playing()) << "FrameNum never reads TotalFrames";
}

TEST_F(PlayerLoad, ClickingTheBarSeeksOnlyOnceTheBarIsEnabled)
{
    load(600, 10, 500);
    const HWND barWnd = bar().m_hWnd;
    // PosToX maps frame 300 to the bar's x; y = 6 lies inside the 13 px high bar.
    const int x = bar().PosToX(300);

    desktop().click(to_screen(barWnd, x, 6));
    pump();
    // A frame below 20 shows that the disabled bar ignored the click and the movie simply played
    // on from 10.
    EXPECT_LT(frame(), 20) << "a disabled bar takes no clicks";
    EXPECT_EQ(m_player->m_nPlayTimerId, 4u);

    desktop().advance(2 * kTick);
    ASSERT_TRUE(bar().IsWindowEnabled());
    // The extra second keeps this click from pairing with the first as a double click.
    desktop().advance(1000); // clear of the double-click time
    desktop().click(to_screen(barWnd, x, 6));
    pump();
    EXPECT_EQ(frame(), 300);
    EXPECT_EQ(bar().GetPos(), 300);
    EXPECT_TRUE(movie().is_playing());
    // A seek restarts the play timer, which takes the next id.
    EXPECT_EQ(m_player->m_nPlayTimerId, 5u) << "the play timer is renewed";
}

TEST_F(PlayerLoad, ASeekAfterTheEndPlaysAgainUntilTheEndFrame)
{
    load(240, 10, 30);
    // By 3000 ms the movie has stopped at its end frame, and its timer has stopped with it.
    desktop().advance(6 * kTick);
    ASSERT_FALSE(movie().is_playing());

    // A seek to 14 restarts play. Over the next 2000 ms, about 24 frames at 12 fps, it passes 30
    // and stops again.
    desktop().click(to_screen(bar().m_hWnd, bar().PosToX(14), 6));
    pump();
    EXPECT_TRUE(movie().is_playing());
    EXPECT_EQ(frame(), 14);
    desktop().advance(4 * kTick);
    EXPECT_FALSE(movie().is_playing());
    EXPECT_GE(frame(), 30);
}

TEST_F(PlayerLoad, AStrayTimerTickDeletesTheTemporaryFileAndKillsThatTimer)
{
    load(60, 10, 30);
    desktop().advance(6 * kTick); // stopped at the end frame: no play timer runs
    ASSERT_FALSE(movie().is_playing());
    ::SetTimer(m_player->m_hWnd, 77, 100, nullptr);
    // The file is written back after load deleted it, so the tick's deletion can be seen.
    write_file("data", { 1, 2, 3 });
    ASSERT_TRUE(exists(m_moviePath));

    // One tick of timer 77, at 100 ms, deletes the file.
    desktop().advance(100);
    EXPECT_FALSE(exists(m_moviePath));
    write_file("data", { 1, 2, 3 });
    desktop().advance(1000);
    // The file is rewritten and left for ten 100 ms periods. It survives, so the tick killed timer
    // 77.
    EXPECT_TRUE(exists(m_moviePath)) << "timer 77 ticked once";
}

TEST_F(PlayerLoad, TheExtractionDescriptorIsClosedByThePlayer)
{
    const std::wstring path = write_file("data", build_movie(60));
    int fd = -1;
    // The descriptor is opened here and handed to the player through the completion's lParam.
    ASSERT_EQ(_wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0), 0);
    open_player(path, 10, 30);
    deliver(1, fd);

    // _close fails with -1 because the player has already closed the descriptor.
    EXPECT_EQ(_close(fd), -1) << "the player closed it";
    EXPECT_EQ(m_owner.count(WM_PLAYER_SHOWN), 1);
}

// One bad input: the file's bytes, whether an empty path is passed instead, the extraction's
// completion flag, and whether "data" is a link.
struct BadMovie {
    const char* name;
    std::vector<std::uint8_t> bytes; // empty: the file is not written
    bool empty_path;
    WPARAM complete = 1; // the extraction's report
    bool link = false; // "data" is a link to a good movie of another lesson
};

class PlayerBadMovie
    : public PlayerTest
    , public ::testing::WithParamInterface<BadMovie> { };

TEST_P(PlayerBadMovie, ClosesThePlayerAndGivesTheOwnerBack)
{
    const BadMovie& c = GetParam();
    // path names "data" in the scratch folder whether or not the file is written; the no-path case
    // passes an empty string instead.
    std::wstring path = scratch_path("data");
    if (!c.bytes.empty())
        path = write_file("data", c.bytes);
    // "data" becomes a symbolic link to a valid movie written as "lesson5", and the player must
    // still refuse it.
    if (c.link)
        std::filesystem::create_symlink(write_file("lesson5", build_movie(60)), path);
    open_player(c.empty_path ? std::wstring() : path, 10, 30);
    deliver(c.complete);

    // Each bad movie ends in WM_PLAYER_CLOSED alone, with the player hidden, the owner shown again
    // and the file at the path removed.
    EXPECT_EQ(m_owner.messages, std::vector<UINT> { WM_PLAYER_CLOSED });
    EXPECT_FALSE(m_player->IsWindowVisible());
    EXPECT_TRUE(m_owner.IsWindowVisible());
    EXPECT_FALSE(exists(path)) << "no file is left behind";

    // The owner's answer: destroy and delete.
    m_player->DestroyWindow();
    // The player is left alive but hidden. The test destroys and deletes it as the owner would,
    // then pumps whatever the destruction posted.
    m_player.reset();
    pump();
}

// The cases are: no file, text that is no movie, an 8-byte fragment, an empty path, a good movie
// whose extraction reports incomplete (complete = 0), and a link.
INSTANTIATE_TEST_SUITE_P(Movies, PlayerBadMovie,
    ::testing::Values(BadMovie { "missing", {}, false },
        BadMovie { "garbage", { 'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e' }, false },
        BadMovie { "truncated", { 'F', 'W', 'S', 6, 200, 0, 0, 0 }, false },
        BadMovie { "no path", {}, true },
        BadMovie { "incomplete extraction", build_movie(60), false, 0 },
        BadMovie { "link to another lesson", {}, false, 1, true }),
    [](const auto& info) {
        // Spaces are removed because gtest parameter names allow only letters, digits and
        // underscores.
        std::string name = info.param.name;
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        return name;
    });

TEST_F(PlayerLoad, AMovieThatNeverReportsGivesUpAfterTheLoadTimeout)
{
    // In Never mode the movie never reports being ready.
    platform::set_movie_ready_mode(platform::MovieReadyMode::Never);
    load(60, 10, 30);
    EXPECT_TRUE(m_owner.messages.empty());

    // 200 ms before the timeout nothing has happened. 200 ms after it, the player has given up,
    // closed and deleted its file.
    desktop().advance(PLAYER_LOAD_TIMEOUT_MS - 200);
    EXPECT_TRUE(m_owner.messages.empty());
    desktop().advance(400);
    EXPECT_EQ(m_owner.messages, std::vector<UINT> { WM_PLAYER_CLOSED });
    EXPECT_FALSE(exists(m_moviePath));
}

TEST_F(PlayerLoad, ALoadedMovieIsNotClosedByTheLoadTimeout)
{
    load(60, 10, 30);
    // Once the player is shown, the timeout has no effect, even well past its length.
    desktop().advance(PLAYER_LOAD_TIMEOUT_MS + 1000);
    EXPECT_EQ(m_owner.messages, std::vector<UINT> { WM_PLAYER_SHOWN });
    EXPECT_TRUE(m_player->IsWindowVisible());
}

TEST_F(PlayerLoad, WaitsForTheExtractionWithoutATimeout)
{
    open_player(write_file("data", build_movie(60)), 10, 30);
    // Without a delivered completion no timeout runs, even at twice its length, so the timeout
    // starts only with delivery.
    desktop().advance(PLAYER_LOAD_TIMEOUT_MS * 2);
    EXPECT_TRUE(m_owner.messages.empty()) << "the main window decides about a slow extraction";
}

// Three ways a user can ask the player to close.
enum class CloseBy { AltF4, CloseBox, SystemMenu };

class PlayerClose
    : public PlayerTest
    , public ::testing::WithParamInterface<CloseBy> { };

TEST_P(PlayerClose, TellsTheOwnerAndHides)
{
    load(60, 10, 30);
    switch (GetParam()) {
    case CloseBy::AltF4:
        desktop().alt_f4();
        break;
    case CloseBy::CloseBox:
        desktop().close_request(m_player->m_hWnd);
        break;
    case CloseBy::SystemMenu:
        ::PostMessageW(m_player->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
    pump();
    // Every route ends with WM_PLAYER_CLOSED after WM_PLAYER_SHOWN, and the player window is
    // hidden but not destroyed.
    EXPECT_EQ(m_owner.messages, (std::vector<UINT> { WM_PLAYER_SHOWN, WM_PLAYER_CLOSED }));
    EXPECT_FALSE(m_player->IsWindowVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PlayerClose, ::testing::Values(CloseBy::AltF4, CloseBy::CloseBox, CloseBy::SystemMenu));

TEST_F(PlayerLoad, DestroyingThePlayerTakesBarAndOverlayWithIt)
{
    load(60, 10, 30);
    const HWND overlayWnd = overlay().m_hWnd;
    const HWND barWnd = bar().m_hWnd;

    // DestroyWindow clears all three child pointers and destroys the bar and overlay windows.
    m_player->DestroyWindow();
    EXPECT_EQ(m_player->m_pFlash, nullptr);
    EXPECT_EQ(m_player->m_pProgress, nullptr);
    EXPECT_EQ(m_player->m_pWatermark, nullptr);
    EXPECT_FALSE(::IsWindow(overlayWnd));
    EXPECT_FALSE(::IsWindow(barWnd));
}

TEST_F(PlayerLoad, DeletingALivePlayerStillRunsItsCleanUp)
{
    load(60, 10, 30);
    const HWND overlayWnd = overlay().m_hWnd;
    const HWND playerWnd = m_player->m_hWnd;

    // Deleting the player object while its window lives destroys that window and the overlay; pump
    // then handles anything left posted.
    m_player.reset();
    EXPECT_FALSE(::IsWindow(playerWnd));
    EXPECT_FALSE(::IsWindow(overlayWnd));
    pump();
}

TEST_F(PlayerLoad, WithoutAMovieControlThePlayerClosesItself)
{
    // A copy of the player's dialog template, with its items cleared, is registered in place of
    // the original, so the dialog has no IDC_FLASH control.
    platform::DialogTemplate bare = *platform::find_dialog_template(IDD_CARTOONPLAY_DIALOG);
    bare.items.clear();
    platform::register_dialog_template(IDD_CARTOONPLAY_DIALOG, bare);
    // Create itself ends with WM_PLAYER_CLOSED, and the child pointers are left null.
    open_player(write_file("data", build_movie(60)), 10, 30);

    EXPECT_EQ(m_owner.messages, std::vector<UINT> { WM_PLAYER_CLOSED });
    EXPECT_EQ(m_player->m_pFlash, nullptr);
    EXPECT_EQ(m_player->m_pProgress, nullptr);
    EXPECT_EQ(m_player->m_pWatermark, nullptr);
    deliver(); // a late completion finds no control and does nothing
    EXPECT_EQ(m_owner.messages, std::vector<UINT> { WM_PLAYER_CLOSED });
}

TEST_F(PlayerLoad, PaintsTheLoadingAnimationUntilTheMovieIsShown)
{
    open_player(write_file("data", build_movie(60)), 10, 30);
    m_player->ShowWindow(SW_SHOW); // only to look at it
    desktop().advance(kLoadingTick);
    // One 100 ms period gives one animation tick.
    EXPECT_EQ(m_player->m_nGifTick, 1u);
    CRect client;
    m_player->GetClientRect(&client);
    const POINT corner = to_screen(m_player->m_hWnd, 5, 5);
    const POINT centre = to_screen(m_player->m_hWnd, client.Width() / 2, client.Height() / 2);
    EXPECT_EQ(desktop().screen_pixel(corner), 0xFFFFFFFFu) << "white around the animation";
    bool pictureDrawn = false;
    // Scans a 61 x 61 px square around the centre in 3 px steps for any pixel that is not white.
    for (int dy = -30; dy <= 30 && !pictureDrawn; dy += 3)
        for (int dx = -30; dx <= 30 && !pictureDrawn; dx += 3)
            pictureDrawn = desktop().screen_pixel({ centre.x + dx, centre.y + dy }) != 0xFFFFFFFFu;
    EXPECT_TRUE(pictureDrawn) << "the 100 x 100 picture sits in the middle";

    m_player->SendMessage(WM_TOGGLE_FULLSCREEN, 0, 0);
    desktop().advance(kLoadingTick);
    // In full screen the background around the animation is black.
    EXPECT_EQ(desktop().screen_pixel({ 5, 5 }), 0xFF000000u) << "black in full screen";
    m_player->SendMessage(WM_TOGGLE_FULLSCREEN, 0, 0);

    deliver();
    // Delivery starts play, after which the tick count stays the same over ten periods.
    const UINT ticks = m_player->m_nGifTick;
    desktop().advance(10 * kLoadingTick);
    EXPECT_EQ(m_player->m_nGifTick, ticks) << "the animation timer ends at the start of play";
}

TEST_F(PlayerLoad, AMovieThatLoadsAfterTheUserClosedDoesNotHideTheOwner)
{
    open_player(write_file("data", build_movie(60)), 10, 30);
    // The user closes the player while it loads. A later delivery must not hide the owner or send
    // WM_PLAYER_SHOWN.
    desktop().close_request(m_player->m_hWnd);
    pump();
    deliver();

    EXPECT_EQ(m_owner.messages, std::vector<UINT> { WM_PLAYER_CLOSED });
    EXPECT_TRUE(m_owner.IsWindowVisible());
    EXPECT_FALSE(m_player->IsWindowVisible());
}

TEST_F(PlayerLoad, ALateFailureAfterTheTimeoutIsNotReportedTwice)
{
    platform::set_movie_ready_mode(platform::MovieReadyMode::Never);
    load(60, 10, 30);
    desktop().advance(PLAYER_LOAD_TIMEOUT_MS + 100);
    ASSERT_EQ(m_owner.messages, std::vector<UINT> { WM_PLAYER_CLOSED });

    // Two late ready-state events arrive, 0 then 4, after the timeout closed the player; neither
    // reports again nor hides the owner.
    platform::fire_control_event(*m_player->m_pFlash, -609, { platform::Variant::from_long(0) });
    platform::fire_control_event(*m_player->m_pFlash, -609, { platform::Variant::from_long(4) });
    pump();
    EXPECT_EQ(m_owner.messages, std::vector<UINT> { WM_PLAYER_CLOSED });
    EXPECT_TRUE(m_owner.IsWindowVisible());
}

} // namespace
