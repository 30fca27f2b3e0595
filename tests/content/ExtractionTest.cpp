// Writing a lesson into the temporary file on the worker thread: completion, cancellation,
// failures.
#include "ScopedEnvironment.h"
#include "StoreFixture.h"
#include "content/Messages.h"
#include "content/ResDecode.h"
#include "platform/base/WinError.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Resource.h"
#include "platform/kernel/Thread.h"
#include "platform/win/WinUser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What take_completion found among the owner's WM_MOVIE_EXTRACTED messages; with posted false the
// other fields keep 0 and -1.
struct Completion {
    bool posted { false };
    WPARAM complete { 0 };
    int fd { -1 };
};

class ExtractionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place, so pattern then names a new folder of this test's
        // own.
        char pattern[] = "/tmp/extraction-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // The temp folder itself is not created here; Extract must create it, which the first test
        // checks.
        temp_folder = root / "temp";
        // The folder is handed over with one trailing slash; the first test expects exactly one
        // separator before data.
        platform::set_temp_path_for_testing(
            platform::TempPathMode::Fixed, CString::from_utf8(temp_folder.string() + "/").str());
        WNDCLASSW wc {};
        // DefWindowProcW is enough: the window is only a target for posted messages, which
        // take_completion reads back with PeekMessageW.
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ExtractionOwner";
        // The result is not checked: registering again in a later test fails, and the class from
        // the first registration stays usable.
        RegisterClassW(&wc);
        owner = CreateWindowExW(
            0, L"ExtractionOwner", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override
    {
        if (owner)
            DestroyWindow(owner);
        // Every testing hook is undone, so a failing test cannot leave the next one with a write
        // hook, a failing thread start or another temp path; the root goes last, after the stores
        // in the test body are already destroyed.
        platform::set_write_hook_for_testing({});
        platform::set_temp_path_for_testing(platform::TempPathMode::Private);
        platform::set_thread_start_failure_for_testing(false);
        platform::forget_process_folders_for_testing();
        platform::ResourceTable::the().reset_for_testing();
        fs::remove_all(root);
    }

    void install(const std::vector<FixtureLesson>& lessons)
    {
        lessons_ = lessons;
        platform::ResourceTable::the().add_for_testing(L"RESDB", 5000, build_store(lessons));
    }

    // Waits for the worker without a clock: the worker posts before it lets go of its handle.
    static void wait_for_worker(CResDecode& store)
    {
        // The handle is read once; null means no worker was started or it was already joined, so
        // there is nothing to wait for.
        HANDLE thread = store.m_hThread.load();
        if (thread)
            WaitForSingleObject(thread, INFINITE);
    }

    Completion take_completion()
    {
        Completion result;
        MSG msg;
        // Drains every message queued for the owner and drops the rest; a second completion fails
        // the test, so each extraction must post exactly one.
        while (PeekMessageW(&msg, owner, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_MOVIE_EXTRACTED)
                continue;
            EXPECT_FALSE(result.posted) << "one completion per extraction";
            // The descriptor travels in lParam and is narrowed back to int.
            result = { true, msg.wParam, static_cast<int>(msg.lParam) };
        }
        return result;
    }

    static std::vector<unsigned char> read_all(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        // A missing file gives an empty vector because the stream fails at once.
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    fs::path root;
    fs::path temp_folder;
    HWND owner { nullptr };
    std::vector<FixtureLesson> lessons_;
};

} // namespace

TEST_F(ExtractionTest, WritesTheLessonByteForByteAndPostsAnOpenDescriptor)
{
    // Lesson 12 gets three whole pieces plus 123 bytes, so its last write is a partial piece.
    install(sixteen_lessons(12, 3 * CResDecode::kPieceSize + 123));
    CResDecode store(&owner);
    ASSERT_TRUE(store.LoadIndex());

    // Extract returns the path at once while the worker is still writing, so the completion is
    // read only after wait_for_worker.
    CString path = store.Extract(12);
    EXPECT_EQ(path.to_utf8(), (temp_folder / "data").string()) << "one separator before data";
    EXPECT_TRUE(fs::is_directory(temp_folder)) << "a missing folder is created first";
    wait_for_worker(store);

    Completion done = take_completion();
    ASSERT_TRUE(done.posted);
    EXPECT_EQ(done.complete, 1u);
    ASSERT_NE(done.fd, -1);
    EXPECT_NE(fcntl(done.fd, F_GETFD), -1) << "the descriptor arrives open";
    EXPECT_EQ(read_all(temp_folder / "data"), lessons_[12].bytes);

    EXPECT_FALSE(DeleteFileW(path)) << "nobody deletes the file while the descriptor is open";
    EXPECT_EQ(_close(done.fd), 0);
    // With the descriptor closed, Cancel removes the file, clears the path and leaves no worker
    // handle.
    store.Cancel();
    EXPECT_FALSE(fs::exists(temp_folder / "data"));
    EXPECT_TRUE(store.m_strFilePath.IsEmpty());
    EXPECT_EQ(store.m_hThread.load(), nullptr);
}

TEST_F(ExtractionTest, AShorterLessonReplacesALongerOneWhole)
{
    // Lesson 5 is made the long one; extracting 5 and then 6 into the same name shows nothing of
    // the first lesson survives past the second's end.
    install(sixteen_lessons(5, 2 * CResDecode::kPieceSize));
    CResDecode store(&owner);
    ASSERT_TRUE(store.LoadIndex());
    for (int index : { 5, 6 }) {
        store.Extract(index);
        wait_for_worker(store);
        Completion done = take_completion();
        ASSERT_EQ(done.complete, 1u) << index;
        EXPECT_EQ(read_all(temp_folder / "data"), lessons_[static_cast<std::size_t>(index)].bytes)
            << index;
        // Once received, the descriptor belongs to the test, which closes it before the next
        // extraction.
        _close(done.fd);
    }
    store.Cancel();
}

TEST_F(ExtractionTest, CancelDuringWritingStopsAfterTheCurrentPiece)
{
    // Twenty pieces keep the worker far from the end when the cancel comes.
    install(sixteen_lessons(4, 20 * CResDecode::kPieceSize));
    CResDecode store(&owner);
    ASSERT_TRUE(store.LoadIndex());

    std::atomic<int> pieces { 0 };
    // The hook sees each piece write with its descriptor and byte count; returning nullopt lets
    // the real write happen.
    platform::set_write_hook_for_testing([&](int, unsigned) -> std::optional<int> {
        if (++pieces == 2) {
            // Hold the second piece until the cancel has raised the stop flag.
            while (store.m_bStop.load() == 0)
                std::this_thread::yield();
        }
        return std::nullopt;
    });
    CString path = store.Extract(4);
    ASSERT_FALSE(path.IsEmpty());
    // The main thread cancels only after the worker has entered the second piece, and the hook
    // lets that piece go only once the stop flag is up, so a third piece would mean the flag was
    // not checked between pieces.
    while (pieces.load() < 2)
        std::this_thread::yield();
    store.Cancel();

    EXPECT_EQ(pieces.load(), 2) << "no piece after the stop flag";
    EXPECT_TRUE(store.m_strFilePath.IsEmpty());
    EXPECT_EQ(store.m_hThread.load(), nullptr);
    // The worker's completion was queued when Cancel joined it: Cancel closed its descriptor and
    // deleted the half-written file.
    EXPECT_FALSE(take_completion().posted);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp_folder / "data")));
}

TEST_F(ExtractionTest, ExtractThenCancelLeavesNothingBehind)
{
    install(sixteen_lessons(3, 2 * CResDecode::kPieceSize + 5));
    CResDecode store(&owner);
    ASSERT_TRUE(store.LoadIndex());
    // Taken after LoadIndex, so handles the store keeps for its index are part of the baseline.
    const std::size_t handles = platform::open_kernel_handle_count();

    // Some cycles cancel a running worker, others one that has already posted its completion.
    for (int cycle = 0; cycle < 1000; ++cycle) {
        // cycle % 16 walks through all sixteen lessons in turn, e.g. cycle 17 extracts lesson 1.
        ASSERT_FALSE(store.Extract(cycle % 16).IsEmpty());
        store.Cancel();
        ASSERT_FALSE(fs::exists(fs::symlink_status(temp_folder / "data"))) << "cycle " << cycle;
        ASSERT_FALSE(take_completion().posted) << "cycle " << cycle;
    }
    // A single leaked handle per cycle would leave the count 1000 higher.
    EXPECT_EQ(platform::open_kernel_handle_count(), handles);
    EXPECT_EQ(platform::running_thread_count(), 0u);
}

TEST_F(ExtractionTest, ShortWriteAndUnopenableFileReportIncompleteAndLeaveNoFile)
{
    install(sixteen_lessons());
    CResDecode store(&owner);
    ASSERT_TRUE(store.LoadIndex());

    platform::set_write_hook_for_testing(
        [](int, unsigned count) -> std::optional<int> { return static_cast<int>(count) - 1; });
    store.Extract(1);
    wait_for_worker(store);
    Completion shortWrite = take_completion();
    ASSERT_TRUE(shortWrite.posted);
    EXPECT_EQ(shortWrite.complete, 0u);
    EXPECT_EQ(shortWrite.fd, -1) << "the worker closed it";
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp_folder / "data")));
    EXPECT_NE(store.m_strFailure.to_utf8().find("only part"), std::string::npos);
    platform::set_write_hook_for_testing({});

    // A descriptor of this process still holds the file: the next extraction cannot make it anew,
    // and what is held stays as it is.
    int held = -1;
    ASSERT_EQ(_wsopen_s(&held, CString::from_utf8((temp_folder / "data").string()),
                  _O_RDWR | _O_CREAT | _O_BINARY, _SH_DENYRW, _S_IREAD | _S_IWRITE),
        0);
    // The held file now has four bytes of the test's own, to check afterwards that the failed
    // extraction left them as they were.
    ASSERT_EQ(_write(held, "held", 4), 4);
    store.Extract(2);
    wait_for_worker(store);
    Completion blocked = take_completion();
    ASSERT_TRUE(blocked.posted);
    EXPECT_EQ(blocked.complete, 0u);
    EXPECT_EQ(blocked.fd, -1);
    EXPECT_NE(store.m_strFailure.to_utf8().find("cannot create"), std::string::npos);
    // The held content is unchanged, so the failed worker neither truncated nor removed a file it
    // could not create.
    EXPECT_EQ(read_all(temp_folder / "data"), std::vector<unsigned char>({ 'h', 'e', 'l', 'd' }));
    _close(held);
    store.Cancel();
}

TEST_F(ExtractionTest, RequestsThatStartNothing)
{
    install(sixteen_lessons());
    CResDecode store(&owner);
    ASSERT_TRUE(store.LoadIndex());
    // 16 is one past the last of sixteen lessons and -1 is below the first; both are refused
    // before any thread starts.
    for (int index : { 16, -1 }) {
        EXPECT_TRUE(store.Extract(index).IsEmpty()) << index;
        EXPECT_EQ(store.m_hThread.load(), nullptr);
    }

    platform::set_temp_path_for_testing(platform::TempPathMode::Failing);
    // The earlier value shows that Extract itself set the last error rather than leaving an old
    // one.
    SetLastError(1234);
    EXPECT_TRUE(store.Extract(0).IsEmpty()) << "the fallback folder C: is refused";
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND)
        << "the last error still tells why the folder was not found";

    // 300 characters, more than the path buffer takes.
    platform::set_temp_path_for_testing(platform::TempPathMode::Fixed, std::wstring(300, L'a'));
    EXPECT_TRUE(store.Extract(0).IsEmpty()) << "a folder longer than the buffer";

    // A plain file stands where a folder of the path must be, so blocker/sub cannot be created.
    std::ofstream(root / "blocker") << "x";
    platform::set_temp_path_for_testing(
        platform::TempPathMode::Fixed, CString::from_utf8((root / "blocker/sub/").string()).str());
    EXPECT_TRUE(store.Extract(0).IsEmpty()) << "the folder cannot be created";

    platform::set_temp_path_for_testing(
        platform::TempPathMode::Fixed, CString::from_utf8(temp_folder.string() + "/").str());
    // The folder is valid again, so the thread start is the only thing that can fail.
    platform::set_thread_start_failure_for_testing(true);
    EXPECT_TRUE(store.Extract(0).IsEmpty())
        << "a thread that cannot start is reported by an empty path";
    EXPECT_TRUE(store.m_strFilePath.IsEmpty());
    // No worker ran, so nothing was posted.
    EXPECT_FALSE(take_completion().posted);
}

TEST_F(ExtractionTest, WithoutAnOwnerWindowTheWorkerClosesTheDescriptor)
{
    install(sixteen_lessons());
    // The owner is destroyed before the store exists and the store gets a variable holding the
    // dead handle, so the worker's post has no window to reach and the worker must close the
    // descriptor itself.
    HWND gone = owner;
    DestroyWindow(owner);
    owner = nullptr;
    HWND stale = gone;
    CResDecode store(&stale);
    ASSERT_TRUE(store.LoadIndex());
    CString path = store.Extract(0);
    wait_for_worker(store);
    // DeleteFileW succeeds only when no descriptor holds the file, as the first test shows.
    EXPECT_TRUE(DeleteFileW(path)) << "no descriptor is left holding the file";
}

TEST_F(ExtractionTest, LessonBytesOutsideTheDataAreaAreNeverRead)
{
    auto store_bytes = build_store(sixteen_lessons());
    std::size_t directory = store_bytes.size() - 8580;
    // Entry 0 names LessonOne; point its offset into the directory, past the data area.
    put_u32(store_bytes, directory + 4 + 524, static_cast<std::uint32_t>(directory));
    // Installed directly rather than through install, so lessons_ stays empty and no lesson bytes
    // are compared.
    platform::ResourceTable::the().add_for_testing(L"RESDB", 5000, store_bytes);
    CResDecode store(&owner);
    ASSERT_TRUE(store.LoadIndex());
    store.Extract(0);
    wait_for_worker(store);
    Completion done = take_completion();
    ASSERT_TRUE(done.posted);
    // The read outside the data area is refused by reporting an incomplete extraction and leaving
    // no file.
    EXPECT_EQ(done.complete, 0u);
    EXPECT_EQ(done.fd, -1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp_folder / "data")));
    store.Cancel();
}

TEST_F(ExtractionTest, EnsureDirectoryCases)
{
    CResDecode store(&owner);
    // The bare drive is refused without touching the last error, which keeps 77.
    SetLastError(77);
    EXPECT_FALSE(store.EnsureDirectory(L"C:"));
    EXPECT_EQ(GetLastError(), 77u);
    EXPECT_TRUE(store.EnsureDirectory(L"abc:")) << "a name ending in a colon counts as a drive";

    CString nested = CString::from_utf8((root / "x/y/z").string());
    EXPECT_TRUE(store.EnsureDirectory(nested));
    EXPECT_TRUE(fs::is_directory(root / "x/y/z"));
    // Calling again on an existing folder still succeeds.
    EXPECT_TRUE(store.EnsureDirectory(nested)) << "an existing folder";

    // A trailing separator ends in a creation that fails with ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(store.EnsureDirectory(nested + L"/"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    // A relative name without a separator: the empty parent is tried, then the name is created.
    auto here = fs::current_path();
    // The working folder is changed so the relative name lands under root, and restored before the
    // check so later tests keep the original one.
    fs::current_path(root);
    EXPECT_TRUE(store.EnsureDirectory(L"plain"));
    fs::current_path(here);
    EXPECT_TRUE(fs::is_directory(root / "plain"));
}

TEST_F(ExtractionTest, DestroyingTheStoreJoinsARunningWorker)
{
    install(sixteen_lessons(2, 8 * CResDecode::kPieceSize));
    // writing tells the test the worker is inside its first piece; live lets the hook reach the
    // store's stop flag.
    std::atomic<bool> writing { false };
    std::atomic<CResDecode*> live { nullptr };
    platform::set_write_hook_for_testing([&](int, unsigned) -> std::optional<int> {
        writing = true;
        // Hold the first piece until the destructor has raised the stop flag.
        while (live.load()->m_bStop.load() == 0)
            std::this_thread::yield();
        return std::nullopt;
    });
    CString path;
    {
        CResDecode store(&owner);
        // Set before Extract starts the worker, so the hook never reads a null store.
        live = &store;
        ASSERT_TRUE(store.LoadIndex());
        path = store.Extract(2);
        while (!writing.load())
            std::this_thread::yield();
    } // the destructor stops and joins the worker before the fields go
    // The worker still posts once, reporting the lesson incomplete.
    Completion done = take_completion();
    ASSERT_TRUE(done.posted);
    EXPECT_EQ(done.complete, 0u);
    // Neither destructor nor worker is shown removing the file here, so the test closes the
    // descriptor and deletes the path itself.
    _close(done.fd);
    DeleteFileW(path);
}

TEST_F(ExtractionTest, RemoveStaleFileClearsThePathWithoutFollowingLinks)
{
    install(sixteen_lessons());
    const fs::path data = temp_folder / "data";
    const fs::path outside = root / "outside";
    struct Case {
        const char* name;
        std::function<void()> plant;
        const char* moved_to; // the name a folder was moved aside to, or null
    };
    // Each case plants something at the data name; a planted folder is moved aside to the first
    // free numbered name, data.1, or data.2 when data.1 exists.
    const Case cases[] = {
        { "nothing", [] {}, nullptr },
        { "a stale file", [&] { std::ofstream(data) << "stale"; }, nullptr },
        { "a link to a file elsewhere", [&] { fs::create_symlink(outside, data); }, nullptr },
        { "a pipe", [&] { ASSERT_EQ(mkfifo(data.c_str(), 0600), 0); }, nullptr },
        { "a folder", [&] { fs::create_directories(data / "kept"); }, "data.1" },
        { "a folder beside an earlier one",
            [&] {
                fs::create_directory(temp_folder / "data.1");
                fs::create_directory(data);
            },
            "data.2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is rebuilt and the outside file rewritten for each case, so the link case has
        // a real target to keep.
        fs::remove_all(temp_folder);
        fs::create_directories(temp_folder);
        std::ofstream(outside) << "not ours";
        c.plant();
        CResDecode store(&owner);
        ASSERT_TRUE(store.LoadIndex());

        // RemoveStaleFile succeeds in every case, including when nothing is there.
        EXPECT_TRUE(store.RemoveStaleFile());
        EXPECT_FALSE(fs::exists(fs::symlink_status(data)));
        EXPECT_TRUE(fs::exists(outside)) << "a link's target is never touched";
        if (c.moved_to) {
            EXPECT_TRUE(fs::is_directory(temp_folder / c.moved_to));
        }

        // The lesson plays again.
        store.Extract(7);
        wait_for_worker(store);
        Completion done = take_completion();
        EXPECT_EQ(done.complete, 1u);
        _close(done.fd);
        EXPECT_EQ(read_all(data), lessons_[7].bytes);
        store.Cancel();
    }
}

TEST_F(ExtractionTest, WhateverHoldsTheNameIsReplacedByANewFileNeverWrittenThrough)
{
    install(sixteen_lessons());
    const fs::path data = temp_folder / "data";
    const fs::path outside = root / "outside";
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    // A hard link shares the outside file's storage, so writing through it would change the user's
    // file.
    const Case cases[] = {
        { "a second name of a file elsewhere", [&] { fs::create_hard_link(outside, data); } },
        { "a link to a file elsewhere", [&] { fs::create_symlink(outside, data); } },
        { "a link to nothing", [&] { fs::create_symlink(root / "nowhere", data); } },
        { "an old file others may read",
            [&] {
                // The old file is longer than the new lesson's first piece and readable by others,
                // so leftover bytes or an inherited mode would show.
                std::ofstream(data) << "an old lesson, longer than the new one's first piece";
                chmod(data.c_str(), 0644);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(temp_folder);
        fs::create_directories(temp_folder);
        std::ofstream(outside) << "the user's own";
        c.plant();
        CResDecode store(&owner);
        ASSERT_TRUE(store.LoadIndex());

        store.Extract(7);
        wait_for_worker(store);
        Completion done = take_completion();
        EXPECT_EQ(done.complete, 1u) << store.m_strFailure.to_utf8();
        struct stat st { };
        ASSERT_EQ(lstat(data.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // One link proves a new file, not the outside file under a second name.
        EXPECT_EQ(st.st_nlink, 1u) << "a file of its own";
        // The new file is private to its owner whatever mode the old one had.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(read_all(data), lessons_[7].bytes);
        EXPECT_EQ(read_all(outside),
            std::vector<unsigned char>(
                { 't', 'h', 'e', ' ', 'u', 's', 'e', 'r', '\'', 's', ' ', 'o', 'w', 'n' }))
            << "what the name led to is untouched";
        // A dangling link's target is never created.
        EXPECT_FALSE(fs::exists(fs::symlink_status(root / "nowhere")));
        _close(done.fd);
        store.Cancel();
    }
}

TEST_F(ExtractionTest, AFailedWriteLeavesNoFileAndSaysWhy)
{
    install(sixteen_lessons(6, 3 * CResDecode::kPieceSize));
    struct Case {
        const char* name;
        int error;
        int failing_piece;
    };
    // failing_piece counts hook calls: 1 fails the very first write, 3 the third.
    const Case cases[] = {
        { "no room left", ENOSPC, 1 },
        { "no room left, later", ENOSPC, 2 },
        { "a device error", EIO, 2 },
        { "past the file-size limit", EFBIG, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> pieces { 0 };
        platform::set_write_hook_for_testing([&](int, unsigned) -> std::optional<int> {
            // With failing_piece 2, call 1 writes normally and call 2 sets errno and reports -1.
            if (++pieces < c.failing_piece)
                return std::nullopt;
            errno = c.error;
            return -1;
        });
        CResDecode store(&owner);
        ASSERT_TRUE(store.LoadIndex());
        ASSERT_FALSE(store.Extract(6).IsEmpty());
        wait_for_worker(store);
        // The hook is cleared after the worker is done and before the retry, so the retry writes
        // the lesson whole.
        platform::set_write_hook_for_testing({});

        Completion done = take_completion();
        ASSERT_TRUE(done.posted);
        EXPECT_EQ(done.complete, 0u);
        EXPECT_EQ(done.fd, -1);
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp_folder / "data")));
        // The failure text carries the system's message for the errno, e.g. the one for ENOSPC.
        EXPECT_NE(store.m_strFailure.to_utf8().find(std::strerror(c.error)), std::string::npos)
            << store.m_strFailure.to_utf8();

        // The next try writes the lesson whole.
        store.Extract(6);
        wait_for_worker(store);
        Completion again = take_completion();
        EXPECT_EQ(again.complete, 1u);
        EXPECT_EQ(read_all(temp_folder / "data"), lessons_[6].bytes);
        _close(again.fd);
        store.Cancel();
    }
}

TEST_F(ExtractionTest, AFileSizeLimitFailsTheExtractionInsteadOfEndingTheProgram)
{
    install(sixteen_lessons(9, 3 * CResDecode::kPieceSize));
    // The limit is set in a child process of its own: past it, a write must fail, not kill.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    auto extract_under_limit = [&] {
        rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        // The soft limit lets the first piece through and makes a later write cross it; the
        // expected text says that write fails with "File too large".
        limit.rlim_cur = CResDecode::kPieceSize + 100;
        setrlimit(RLIMIT_FSIZE, &limit);
        CResDecode store(&owner);
        store.LoadIndex();
        store.Extract(9);
        wait_for_worker(store);
        const Completion done = take_completion();
        const bool left = fs::exists(fs::symlink_status(temp_folder / "data"));
        std::fprintf(stderr, "posted %d complete %d fd %d left %d: %s\n", done.posted,
            static_cast<int>(done.complete), done.fd, left, store.m_strFailure.to_utf8().c_str());
        // The child removes the root itself and leaves through _Exit, skipping destructors and
        // exit handlers, so exit code 0 and the printed line are the whole result.
        fs::remove_all(root);
        std::_Exit(0);
    };
    EXPECT_EXIT(extract_under_limit(), testing::ExitedWithCode(0),
        "posted 1 complete 0 fd -1 left 0: writing .*/data failed: File too large");
}

TEST_F(ExtractionTest, TwoCopiesWithoutTheGuardNeverShareTheirLessonFile)
{
    install(sixteen_lessons(3, 2 * CResDecode::kPieceSize));
    // The lock's place in the lasting folder is taken by a folder.
    const fs::path runtime = root / "runtime";
    // The lasting folder is named after the effective user id.
    const fs::path lasting = runtime / ("tovanel-" + std::to_string(geteuid()));
    // A folder takes the lock's place, so the guard cannot be taken.
    fs::create_directories(lasting / "Guard.lock");
    // Both folders get owner-only permissions.
    chmod(runtime.c_str(), 0700);
    chmod(lasting.c_str(), 0700);
    ScopedEnvironment env({ { "XDG_RUNTIME_DIR", runtime.string() }, { "TMPDIR", root.string() } });
    platform::set_temp_path_for_testing(platform::TempPathMode::Private);

    // Each copy starts as the program does, then asks for its lesson; the first copy's file is
    // still waiting for its player when the second copy writes its own.
    struct Copy {
        int lesson;
        std::unique_ptr<CResDecode> store;
        Completion done;
    };
    Copy copies[] = { { 3, nullptr, {} }, { 12, nullptr, {} } };
    for (Copy& copy : copies) {
        // Forgetting the process folders makes each pass start like a fresh process.
        platform::forget_process_folders_for_testing();
        // A null mutex confirms this copy runs without the guard.
        ASSERT_EQ(CreateMutexW(nullptr, FALSE, L"Guard"), nullptr);
        copy.store = std::make_unique<CResDecode>(&owner);
        ASSERT_TRUE(copy.store->LoadIndex());
        ASSERT_FALSE(copy.store->Extract(copy.lesson).IsEmpty());
        wait_for_worker(*copy.store);
        copy.done = take_completion();
        ASSERT_EQ(copy.done.complete, 1u) << copy.store->m_strFailure.to_utf8();
    }
    const std::string first = copies[0].store->m_strFilePath.to_utf8();
    const std::string second = copies[1].store->m_strFilePath.to_utf8();
    EXPECT_NE(first, second);
    for (const Copy& copy : copies) {
        const fs::path path = copy.store->m_strFilePath.to_utf8();
        // Each file lies one folder below the runtime folder, in a folder other than the lasting
        // one.
        EXPECT_EQ(path.parent_path().parent_path(), runtime) << "a folder of the copy's own";
        EXPECT_NE(path.parent_path(), lasting);
        EXPECT_EQ(read_all(path), lessons_[static_cast<std::size_t>(copy.lesson)].bytes);
    }
    // Neither copy wrote its lesson into the shared lasting folder, and the blocking folder is
    // still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(lasting / "data")));
    EXPECT_TRUE(fs::is_directory(lasting / "Guard.lock"));
    for (Copy& copy : copies) {
        _close(copy.done.fd);
        copy.store->Cancel();
    }
    // Forgotten again so later tests do not reuse folders under a root that TearDown removes.
    platform::forget_process_folders_for_testing();
}
