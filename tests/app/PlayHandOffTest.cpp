// The play hand-off: a request disables the pages and starts the extraction, the completion goes
// to the player or is cleaned up, the player's messages hide and bring back the main window, and
// no request, failure or shut-down leaves a player, a descriptor or the temporary file behind.
#include "AppTestSupport.h"
#include "app/Resource.h"
#include "content/Messages.h"
#include "content/MsgPlayData.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Resource.h"
#include "platform/kernel/Thread.h"
#include "platform/win/Windowing.h"
#include "player/CartoonPlayDlg.h"
#include "player/WatermarkWnd.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>

using app_test::AppTest;
using app_test::file_exists;
using app_test::lesson_frames;
using app_test::resource_pixel;
using app_test::temp_file_path;
using app_test::temp_folder;
using app_test::wait_for_workers;

namespace {

// Holds the extraction worker before its first write until released.
class WorkerGate {
public:
    // The hook blocks each write until open is set and then returns an empty optional, which lets
    // the write go ahead in the cases that play below.
    WorkerGate()
        : m_state(std::make_shared<State>())
    {
        // The hook captures the shared State by value rather than the gate, so it never refers to
        // this object.
        platform::set_write_hook_for_testing([state = m_state](int, unsigned) {
            std::unique_lock lock(state->mutex);
            // The predicate form copes with spurious wakeups and with a release that came before
            // the wait began.
            state->changed.wait(lock, [&] { return state->open; });
            return std::optional<int>();
        });
    }
    // The destructor releases before removing the hook, so a worker blocked in the hook can finish
    // instead of waiting forever.
    ~WorkerGate()
    {
        release();
        platform::set_write_hook_for_testing(nullptr);
    }
    WorkerGate(const WorkerGate&) = delete;
    WorkerGate& operator=(const WorkerGate&) = delete;

    // open is set under the mutex so a waiter cannot check the predicate, miss the change and then
    // sleep through the notify.
    void release()
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->open = true;
        }
        m_state->changed.notify_all();
    }

private:
    // The mutex guards open, and changed wakes the waiters when it flips.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open { false };
    };
    // Shared with the hook's lambda, so both see the same mutex and flag.
    std::shared_ptr<State> m_state;
};

// The box a child sees when a lesson cannot be prepared: "这一课现在打不开。"
const std::wstring kLessonCannotOpen = L"\u8FD9\u4E00\u8BFE\u73B0\u5728\u6253\u4E0D\u5F00\u3002";

CMsgPlayData* lesson_request(int index)
{
    // Each request is allocated on the heap and passed as a raw pointer in WPARAM; nothing here
    // deletes it. The index is zero-based: 16 lessons run from 0 to 15.
    auto* request = new CMsgPlayData(CString(), CString(L"Lesson"), 0, 0);
    request->m_nLessonIndex = index;
    return request;
}

// The four items the hand-off enables and disables, in the order it does.
bool items_enabled(CQuorvaneDlg& dlg, BOOL expected)
{
    // Each flag must equal the expected BOOL exactly, for all four items.
    return dlg.m_btnTabLessons.m_bEnabled == expected && dlg.m_btnTabKPoints.m_bEnabled == expected
        && dlg.m_lessonCatalog.m_bEnabled == expected && dlg.m_kpCatalog.m_bEnabled == expected;
}

bool only_window_is(HWND hwnd)
{
    // Exactly one top-level window, and it is the given one: no hidden player or message box is
    // left.
    const auto windows = platform::top_level_windows();
    return windows.size() == 1 && windows.front() == hwnd;
}

bool dropped_a_completion()
{
    // Scans the desktop's log of dropped messages for a completion that reached no window.
    for (const auto& dropped : platform::dropped_messages()) {
        if (dropped.message == WM_MOVIE_EXTRACTED)
            return true;
    }
    return false;
}

} // namespace

TEST_F(AppTest, PlayRequestPreparesTheLessonAndHandsItToThePlayer)
{
    CQuorvaneDlg& dlg = open_main();
    // The gate is built before the request, so the worker stops in its first write and the
    // preparing state can be examined.
    WorkerGate gate;
    // Posting and then pumping delivers the request through the queue, as a page would send it.
    dlg.PostMessage(WM_PLAY_LESSON, reinterpret_cast<WPARAM>(lesson_request(2)), 0);
    pump();

    // Preparing: tabs and pages disabled, the buttons not; a hidden player; the waiting notice.
    EXPECT_TRUE(items_enabled(dlg, FALSE));
    EXPECT_TRUE(dlg.m_btnClose.m_bEnabled);
    EXPECT_TRUE(dlg.m_btnMinimize.m_bEnabled);
    ASSERT_NE(dlg.m_pPlayer, nullptr);
    CCartoonPlayDlg* const player = dlg.m_pPlayer;
    ASSERT_TRUE(::IsWindow(player->m_hWnd));
    EXPECT_FALSE(player->IsWindowVisible());
    EXPECT_EQ(player->GetParent(), &dlg);
    EXPECT_EQ(player->m_playData.m_nLessonIndex, 2);
    // The player already knows the temporary file's path while the file is still being written.
    EXPECT_EQ(player->m_playData.m_strFilePath, temp_file_path());
    EXPECT_TRUE(dlg.m_bPreparing);
    // The waiting notice is drawn at (430, 30); the sample (222, 26) of its picture must be opaque
    // for an exact comparison.
    const std::uint32_t notice = resource_pixel(L"PNG", IDB_WAITING, 222, 26);
    ASSERT_EQ(notice >> 24, 0xFFu);
    EXPECT_EQ(pixel(430 + 222, 30 + 26), notice);

    // Nothing but the buttons answers meanwhile.
    click(240, 60);
    EXPECT_FALSE(dlg.m_kpCatalog.m_bVisible);
    double_click(120, 250);
    key(VK_RETURN);
    EXPECT_EQ(dlg.m_pPlayer, player);
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));

    // The worker finishes; the player loads the movie and takes the main window's place.
    gate.release();
    // wait_for_workers lets the worker finish, and the pump then delivers its completion to the
    // dialog.
    wait_for_workers(dlg.m_resDecode);
    pump();
    EXPECT_TRUE(player->IsWindowVisible());
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_FALSE(dlg.m_bPreparing);
    // The completion reached a window rather than being dropped.
    EXPECT_FALSE(dropped_a_completion());

    // The player closes: the main window comes back with its page; nothing is left behind.
    desktop().close_request(player->m_hWnd);
    pump();
    EXPECT_EQ(dlg.m_pPlayer, nullptr);
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_TRUE(items_enabled(dlg, TRUE));
    EXPECT_TRUE(dlg.m_lessonCatalog.m_bVisible);
    // Closing the player removes the temporary file.
    EXPECT_FALSE(file_exists(temp_file_path()));
    EXPECT_TRUE(only_window_is(dlg.m_hWnd));
    EXPECT_EQ(platform::top_level_windows().front(), dlg.m_hWnd) << "on top";
    // Active, with the keys: an arrow key moves the selection without a click.
    EXPECT_EQ(::GetActiveWindow(), dlg.m_hWnd);
    EXPECT_EQ(::GetFocus(), dlg.m_hWnd);
    // The desktop's backend must also have a focused surface, not only the window's own focus.
    EXPECT_NE(desktop().backend().focused_surface(), 0u);
    CLesson* const selected = dlg.m_lessonCatalog.m_pSelected;
    key(VK_RIGHT);
    EXPECT_NE(dlg.m_lessonCatalog.m_pSelected, selected);
}

TEST_F(AppTest, RequestThatCannotStartEndsAtOnceWithNoPlayer)
{
    struct Case {
        const char* name;
        UINT message;
        int index;
        std::function<void(CQuorvaneDlg&)> arrange;
    };
    // Each case breaks one step. Index 2 is the third lesson, whose store key is erased; index 16
    // is one past the last lesson; the last two make the worker or the temporary folder fail.
    const Case cases[] = {
        { "lesson not in the store", WM_PLAY_LESSON, 2,
            [](CQuorvaneDlg& dlg) { dlg.m_resDecode.m_mapIndex.erase(CString(L"LessonThree")); } },
        { "knowledge point of a lesson not in the store", WM_PLAY_KNOWLEDGE_POINT, 5,
            [](CQuorvaneDlg& dlg) { dlg.m_resDecode.m_mapIndex.clear(); } },
        { "no such lesson", WM_PLAY_LESSON, 16, [](CQuorvaneDlg&) {} },
        { "worker cannot start", WM_PLAY_LESSON, 0,
            [](CQuorvaneDlg&) { platform::set_thread_start_failure_for_testing(true); } },
        { "no temporary folder", WM_PLAY_LESSON, 0,
            [](CQuorvaneDlg&) {
                platform::set_temp_path_for_testing(platform::TempPathMode::Failing);
            } },
    };
    CQuorvaneDlg& dlg = open_main();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store's index is reloaded before each case because earlier cases erased or cleared
        // it.
        dlg.m_resDecode.LoadIndex();
        c.arrange(dlg);
        platform::clear_message_box_log();
        // IDOK is scripted so the message box returns without anyone answering it.
        platform::script_message_box_answer(IDOK);
        dlg.PostMessage(c.message, reinterpret_cast<WPARAM>(lesson_request(c.index)), 0);
        pump();
        // Both failure switches are reset right after the request, so later cases and tests run
        // normally.
        platform::set_thread_start_failure_for_testing(false);
        platform::set_temp_path_for_testing(platform::TempPathMode::Private);

        EXPECT_EQ(dlg.m_pPlayer, nullptr);
        EXPECT_TRUE(items_enabled(dlg, TRUE));
        EXPECT_FALSE(dlg.m_bPreparing);
        EXPECT_TRUE(only_window_is(dlg.m_hWnd)) << "no hidden player";
        EXPECT_FALSE(file_exists(temp_file_path()));
        // No worker thread may be left running after a failed start.
        EXPECT_EQ(platform::running_thread_count(), 0u);
        // The child is told, over the main window.
        const auto boxes = platform::message_box_log();
        // Exactly one box per case, with the expected text, owned by the main window.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, kLessonCannotOpen);
        EXPECT_EQ(boxes[0].owner, dlg.m_hWnd);
    }

    platform::clear_message_box_log();
    // A zero WPARAM carries no request: no player, no box, and the items stay enabled.
    dlg.PostMessage(WM_PLAY_LESSON, 0, 0); // a null request is ignored
    pump();
    EXPECT_EQ(dlg.m_pPlayer, nullptr);
    EXPECT_TRUE(items_enabled(dlg, TRUE));
    EXPECT_TRUE(platform::message_box_log().empty());
}

TEST_F(AppTest, CompletionWithNoPlayerWindowClosesTheDescriptorAndDeletesTheFile)
{
    CQuorvaneDlg& dlg = open_main();
    const CString path = temp_file_path();
    // All four mixes of an open descriptor and a player without a window are run.
    for (bool with_descriptor : { true, false }) {
        for (bool windowless_player : { false, true }) {
            SCOPED_TRACE(testing::Message()
                << "descriptor " << with_descriptor << ", windowless player " << windowless_player);
            int fd = -1;
            // _SH_DENYRW opens the file exclusively, so is_held_exclusively later shows whether
            // the completion closed the descriptor.
            ASSERT_EQ(_wsopen_s(&fd, path, _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYRW,
                          _S_IREAD | _S_IWRITE),
                0);
            // Without a descriptor, -1 is what the completion carries in LPARAM.
            if (!with_descriptor) {
                _close(fd);
                fd = -1;
            }
            // The decoder's path tells the completion which file to delete.
            dlg.m_resDecode.m_strFilePath = path;
            if (windowless_player) // a player whose window could not be made
                dlg.m_pPlayer = new CCartoonPlayDlg(CMsgPlayData(path, CString(L"x"), 0, 0));
            // The items are disabled so the completion can be seen to enable them again.
            dlg.EnableItems(FALSE);

            dlg.PostMessage(WM_MOVIE_EXTRACTED, 1, fd);
            pump();

            EXPECT_FALSE(platform::is_held_exclusively(std::wstring(path.GetString())));
            EXPECT_FALSE(file_exists(path));
            // The decoder's path is cleared once the file is gone.
            EXPECT_TRUE(dlg.m_resDecode.m_strFilePath.IsEmpty());
            EXPECT_TRUE(items_enabled(dlg, TRUE));
            EXPECT_EQ(dlg.m_pPlayer, nullptr);
        }
    }
}

TEST_F(AppTest, PlayerShownClearsTheDragAndCloseRequestActsOnlyOnThree)
{
    CQuorvaneDlg& dlg = open_main();
    // A drag left over when the player shows must be ended by WM_PLAYER_SHOWN, which returns 0.
    dlg.m_bDragging = TRUE;
    EXPECT_EQ(dlg.SendMessage(WM_PLAYER_SHOWN), 0);
    EXPECT_FALSE(dlg.m_bDragging);

    // SendMessage handles the request before returning, so the player exists at once.
    dlg.SendMessage(WM_PLAY_LESSON, reinterpret_cast<WPARAM>(lesson_request(0)), 0);
    ASSERT_NE(dlg.m_pPlayer, nullptr);
    wait_for_workers(dlg.m_resDecode);
    pump();
    const HWND player = dlg.m_pPlayer->m_hWnd;

    // With codes 0, 2 and 4 in WPARAM the request does nothing, even with 3 in LPARAM; only WPARAM
    // decides.
    for (WPARAM code : { 0, 2, 4 }) {
        EXPECT_EQ(dlg.SendMessage(WM_CLOSE_REQUEST, code, 3), 0);
        EXPECT_TRUE(::IsWindow(player)) << code;
        EXPECT_TRUE(::IsWindow(dlg.m_hWnd)) << code;
    }
    // Code 3 destroys the player and clears the pointer, and the pages come back enabled.
    EXPECT_EQ(dlg.SendMessage(WM_CLOSE_REQUEST, 3, 0), 0);
    EXPECT_FALSE(::IsWindow(player));
    EXPECT_EQ(dlg.m_pPlayer, nullptr);
    EXPECT_FALSE(dlg.IsWindowVisible()) << "the dialog's cancel: a modeless dialog hides";
    EXPECT_TRUE(items_enabled(dlg, TRUE));
}

TEST_F(AppTest, AnotherRequestDestroysThePreviousPlayerWindowFirst)
{
    CQuorvaneDlg& dlg = open_main();
    dlg.SendMessage(WM_PLAY_LESSON, reinterpret_cast<WPARAM>(lesson_request(0)), 0);
    wait_for_workers(dlg.m_resDecode);
    pump();
    ASSERT_NE(dlg.m_pPlayer, nullptr);
    ASSERT_TRUE(dlg.m_pPlayer->IsWindowVisible());
    // A playing player has its watermark overlay window.
    ASSERT_NE(dlg.m_pPlayer->m_pWatermark, nullptr);
    const HWND old_player = dlg.m_pPlayer->m_hWnd;
    const HWND old_overlay = dlg.m_pPlayer->m_pWatermark->m_hWnd;
    ASSERT_TRUE(::IsWindow(old_overlay));

    // The second request destroys the old player and its overlay before making the new player, all
    // within this SendMessage.
    dlg.SendMessage(WM_PLAY_LESSON, reinterpret_cast<WPARAM>(lesson_request(1)), 0);
    EXPECT_FALSE(::IsWindow(old_player));
    EXPECT_FALSE(::IsWindow(old_overlay)) << "the player's own clean-up ran";
    ASSERT_NE(dlg.m_pPlayer, nullptr);
    EXPECT_EQ(dlg.m_pPlayer->m_playData.m_nLessonIndex, 1);

    wait_for_workers(dlg.m_resDecode);
    pump();
    // The new player shows after its own extraction, and its completion is not dropped.
    EXPECT_TRUE(dlg.m_pPlayer->IsWindowVisible());
    EXPECT_FALSE(dropped_a_completion());
}

TEST_F(AppTest, ShutDownLeavesNoTemporaryFileNorOpenDescriptor)
{
    struct Case {
        const char* name;
        std::function<void(CQuorvaneDlg&)> arrange;
    };
    const Case cases[] = {
        { "worker still running", [](CQuorvaneDlg& dlg) { dlg.m_resDecode.Extract(3); } },
        { "completion waiting in the queue",
            [](CQuorvaneDlg& dlg) {
                dlg.m_resDecode.Extract(3);
                // After the wait, the completion sits undispatched in the queue when shut-down
                // begins.
                wait_for_workers(dlg.m_resDecode);
            } },
        { "completion forwarded to a player that has not taken it yet",
            [](CQuorvaneDlg& dlg) {
                dlg.SendMessage(WM_PLAY_LESSON, reinterpret_cast<WPARAM>(lesson_request(3)), 0);
                wait_for_workers(dlg.m_resDecode);
                MSG msg;
                // The completion is taken from the queue and dispatched, so the main window
                // forwards it before the player has handled it.
                ASSERT_TRUE(::PeekMessageW(
                    &msg, dlg.m_hWnd, WM_MOVIE_EXTRACTED, WM_MOVIE_EXTRACTED, PM_REMOVE));
                ::DispatchMessageW(&msg);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dropped-message log is cleared for each case because dropped_a_completion reads all
        // of it.
        platform::clear_dropped_messages();
        // Each case opens a fresh main window, since the previous case closed its own.
        CQuorvaneDlg& dlg = open_main();
        c.arrange(dlg);
        // The checks that follow are made only after the shut-down has finished.
        close_main();
        const CString path = temp_file_path();
        EXPECT_FALSE(file_exists(path));
        EXPECT_FALSE(platform::is_held_exclusively(std::wstring(path.GetString())));
        EXPECT_FALSE(dropped_a_completion());
        EXPECT_EQ(platform::running_thread_count(), 0u);
    }
}

TEST_F(AppTest, BackToBackRequestsNeverShowTheFirstLessonInTheSecondPlayer)
{
    for (bool first_finished : { false, true }) {
        SCOPED_TRACE(first_finished ? "first extraction finished" : "first extraction running");
        CQuorvaneDlg& dlg = open_main();
        // Lessons 0 and 4 must differ in frame count, or the final check could not tell them
        // apart.
        ASSERT_NE(lesson_frames(dlg.m_resDecode, 0), lesson_frames(dlg.m_resDecode, 4));
        {
            // The first worker waits in its first write until a cancel stops it; the second
            // one writes freely.
            auto held = std::make_shared<std::atomic<bool>>(!first_finished);
            // When the first extraction is meant to be running, the first write spins until
            // m_bStop is set; clearing held then lets every later write through.
            platform::set_write_hook_for_testing([&dlg, held](int, unsigned) {
                while (held->load() && dlg.m_resDecode.m_bStop.load() == 0)
                    std::this_thread::yield();
                held->store(false);
                return std::optional<int>();
            });
            dlg.SendMessage(WM_PLAY_LESSON, reinterpret_cast<WPARAM>(lesson_request(0)), 0);
            if (first_finished)
                wait_for_workers(dlg.m_resDecode);
            dlg.SendMessage(WM_PLAY_LESSON, reinterpret_cast<WPARAM>(lesson_request(4)), 0);
            // The hook is removed only after both requests are made, so it cannot hold the second
            // worker.
            platform::set_write_hook_for_testing(nullptr);
        }
        wait_for_workers(dlg.m_resDecode);
        pump();

        ASSERT_NE(dlg.m_pPlayer, nullptr);
        EXPECT_TRUE(dlg.m_pPlayer->IsWindowVisible());
        // The visible player ends on lesson 4's frame count, so it got the second lesson's data.
        EXPECT_EQ(dlg.m_pPlayer->m_playData.m_nEndFrame, lesson_frames(dlg.m_resDecode, 4));
        close_main();
        // Each round's shut-down removes the temporary file.
        EXPECT_FALSE(file_exists(temp_file_path()));
    }
}

TEST_F(AppTest, ClosingThePlayerWhileItsLessonIsExtractedLeavesNothing)
{
    CQuorvaneDlg& dlg = open_main();
    const CString path = temp_file_path();
    // Fifty rounds at round % 16 use every lesson index from 0 to 15 at least three times.
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        // Odd rounds close while the worker writes, even ones once its completion is queued.
        const bool writing = round % 2 == 1;
        // In writing rounds the worker spins in its first write until closing the player sets
        // m_bStop; in the other rounds writes go straight through.
        platform::set_write_hook_for_testing([&dlg, writing](int, unsigned) {
            while (writing && dlg.m_resDecode.m_bStop.load() == 0)
                std::this_thread::yield();
            return std::optional<int>();
        });
        dlg.SendMessage(WM_PLAY_LESSON, reinterpret_cast<WPARAM>(lesson_request(round % 16)), 0);
        ASSERT_NE(dlg.m_pPlayer, nullptr);
        if (!writing)
            wait_for_workers(dlg.m_resDecode);
        ::PostMessageW(dlg.m_pPlayer->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        // Pumping runs the player's SC_CLOSE and whatever clean-up it triggers in the main window.
        pump();
        platform::set_write_hook_for_testing(nullptr);

        EXPECT_EQ(dlg.m_pPlayer, nullptr);
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_TRUE(items_enabled(dlg, TRUE));
        EXPECT_EQ(platform::running_thread_count(), 0u);
        EXPECT_FALSE(platform::is_held_exclusively(std::wstring(path.GetString())));
        // ASSERT ends the loop at the first leftover file instead of piling up failures in later
        // rounds.
        ASSERT_FALSE(file_exists(path));
    }
}

namespace {

// Plays lesson `index` to the end of its loading: true when the player took the main window's
// place.
bool plays(CQuorvaneDlg& dlg, int index)
{
    // Sends the request, waits for the worker, then pumps until idle so the completion and the
    // player's showing have both been handled.
    dlg.SendMessage(WM_PLAY_LESSON, reinterpret_cast<WPARAM>(lesson_request(index)), 0);
    wait_for_workers(dlg.m_resDecode);
    platform::pump_until_idle();
    // True only when the player exists and is visible and the main window is hidden.
    return dlg.m_pPlayer && dlg.m_pPlayer->IsWindowVisible() && !dlg.IsWindowVisible();
}

} // namespace

TEST_F(AppTest, WhatACrashedRunLeftIsClearedAtStartUp)
{
    // data is the name a previous run could have left in the temporary folder; outside is a file
    // that must survive.
    const std::string data = temp_folder() + "/data";
    const std::string outside = temp_folder() + "/outside";
    for (const char* left : { "file", "link", "folder" }) {
        SCOPED_TRACE(left);
        // The outside file is rewritten each round so a link can point at real content.
        std::ofstream(outside) << "not ours";
        if (std::string(left) == "file")
            std::ofstream(data) << "a stale lesson";
        else if (std::string(left) == "link")
            std::filesystem::create_symlink(outside, data);
        else
            std::filesystem::create_directory(data);

        // Starting up clears whatever was left at data before any lesson plays.
        CQuorvaneDlg& dlg = open_main();
        EXPECT_FALSE(file_exists(temp_file_path()));
        // Clearing a link must not remove the file it points at.
        EXPECT_TRUE(std::filesystem::exists(outside));
        EXPECT_TRUE(plays(dlg, 2));
        close_main();
        EXPECT_FALSE(file_exists(temp_file_path()));
        // Removes whatever the round left at data + ".1" before the next round.
        std::filesystem::remove_all(data + ".1");
    }
}

TEST_F(AppTest, AFolderPreparedByAnotherUserNeitherStopsLessonsNorSilencesTheGuard)
{
    // The usual folder open to everybody, as another user could have made it.
    const std::string usual = temp_folder();
    // Mode 0777 lets any user write the usual folder.
    ASSERT_EQ(chmod(usual.c_str(), 0777), 0);
    // Standard error is captured so the guard's message can be counted.
    testing::internal::CaptureStderr();
    CQuorvaneDlg& dlg = open_main();
    const std::string said = testing::internal::GetCapturedStderr();
    // No mutex handle means the single-instance guard was not set up.
    EXPECT_EQ(dlg.m_hInstanceMutex, nullptr);
    // Exactly one line is written, and it names the single-instance guard.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("single-instance guard"), std::string::npos) << said;

    // After start-up, temp_folder no longer returns the usual folder.
    EXPECT_NE(temp_folder(), usual);
    EXPECT_TRUE(plays(dlg, 5));
    // Nothing is written at data in the usual folder.
    EXPECT_FALSE(file_exists(CString::from_utf8(usual + "/data")));
    close_main();
    // The folder's mode is set back to 0700 once the checks are done.
    chmod(usual.c_str(), 0700);
}

TEST_F(AppTest, ALinkOrASecondNameAtTheLessonFileIsReplacedNeverWrittenThrough)
{
    CQuorvaneDlg& dlg = open_main();
    const std::string other = temp_folder() + "/another-lesson.swf";
    std::string other_bytes;
    {
        // Lesson 5's cartoon, written where a link can point at it.
        CString name;
        // Index 4 is the fifth lesson; its store entry gives an offset and a length within the
        // RESDB resource named #5000.
        CResDecode::LessonIndexToName(4, name);
        const LessonStoreEntry& entry = dlg.m_resDecode.m_mapIndex.at(name);
        HRSRC res = FindResourceW(nullptr, L"#5000", L"RESDB");
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, res)));
        // Copies exactly that lesson's bytes out of the resource.
        other_bytes.assign(bytes + entry.dwOffset, entry.dwLength);
    }
    for (bool hard : { false, true }) {
        SCOPED_TRACE(hard ? "a second name" : "a link");
        // The target is rewritten each round with lesson 5's bytes.
        std::ofstream(other, std::ios::binary) << other_bytes;
        if (hard)
            std::filesystem::create_hard_link(other, temp_folder() + "/data");
        else
            std::filesystem::create_symlink(other, temp_folder() + "/data");

        // The lesson asked for is index 0, not the index 4 that the link's target holds.
        EXPECT_TRUE(plays(dlg, 0)) << "the lesson asked for plays";
        // The player ends on lesson 0's frame count, so it did not read the bytes behind the link.
        EXPECT_EQ(dlg.m_pPlayer->m_playData.m_nEndFrame, lesson_frames(dlg.m_resDecode, 0));
        // The link's target still holds exactly the bytes written before the play.
        std::ifstream in(other, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), other_bytes)
            << "what the name led to is never touched";
        // Closing the player removes the temporary file even when a link or a second name stood
        // there.
        dlg.SendMessage(WM_PLAYER_CLOSED);
        EXPECT_FALSE(file_exists(temp_file_path()));
    }
    close_main();
    // The extra file is removed after the main window closes.
    std::filesystem::remove(other);
}
