// Files with emulated exclusive sharing, folders, the temporary folder, threads and the named
// mutex.
#include "ScopedEnvironment.h"
#include "platform/base/CString.h"
#include "platform/base/WinError.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct KernelTest : ::testing::Test {
    // Each test works in its own folder made by mkdtemp.
    void SetUp() override
    {
        char pattern[] = "/tmp/kernel-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        // Puts the global test settings back before removing the folder: the temp path mode, the
        // write hook and the remembered process folders. A failing test thus leaves nothing set
        // for the next one.
        platform::set_temp_path_for_testing(platform::TempPathMode::Private);
        platform::set_write_hook_for_testing({});
        platform::forget_process_folders_for_testing();
        fs::remove_all(root);
    }
    CString path(const char* name) const { return CString::from_utf8((root / name).string()); }
    fs::path root;
};

// _O_TRUNC is included so that a refused second open would visibly truncate the file if it got
// that far.
constexpr int kOpenFlags = _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT;

} // namespace

TEST_F(KernelTest, ExclusiveDescriptorBlocksOpeningAndDeletingUntilClosed)
{
    // Pins the emulated constants to the values the runtime headers use.
    static_assert(kOpenFlags == 0x8382 && _SH_DENYRW == 0x10 && (_S_IREAD | _S_IWRITE) == 0x180);
    CString file = path("data");
    int fd = -1;
    ASSERT_EQ(_wsopen_s(&fd, file, kOpenFlags, _SH_DENYRW, _S_IREAD | _S_IWRITE), 0);
    ASSERT_EQ(_write(fd, "abc", 3), 3);

    int second = 123;
    // A refused open still overwrites the descriptor, with -1 in place of 123.
    EXPECT_NE(_wsopen_s(&second, file, kOpenFlags, _SH_DENYRW, _S_IREAD | _S_IWRITE), 0);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(fs::file_size(root / "data"), 3u) << "a refused open must not truncate";
    // While a deny-all descriptor is open, deleting fails with a sharing violation. After closing,
    // one delete succeeds, and a second delete or an empty path fails.
    EXPECT_FALSE(DeleteFileW(file));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);

    EXPECT_EQ(_close(fd), 0);
    EXPECT_TRUE(DeleteFileW(file));
    EXPECT_FALSE(fs::exists(root / "data"));
    EXPECT_FALSE(DeleteFileW(file));
    EXPECT_FALSE(DeleteFileW(L""));
}

TEST_F(KernelTest, OpenRefusesSymlinksAndMarksCloseOnExec)
{
    fs::create_symlink(root / "elsewhere", root / "link");
    int fd = -1;
    // Opening through a dangling link fails and does not create the link's target.
    EXPECT_NE(_wsopen_s(&fd, path("link"), kOpenFlags, _SH_DENYRW, _S_IREAD | _S_IWRITE), 0);
    EXPECT_FALSE(fs::exists(root / "elsewhere"));

    ASSERT_EQ(_wsopen_s(&fd, path("plain"), kOpenFlags, _SH_DENYNO, _S_IREAD | _S_IWRITE), 0);
    // _O_NOINHERIT shows up as close-on-exec. The new file gets no group or other permission bits.
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    struct stat st { };
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    _close(fd);
}

TEST_F(KernelTest, FoldersAndExistence)
{
    WIN32_FIND_DATAW data;
    // Searching for a folder's own path returns that folder's entry.
    HANDLE found = FindFirstFileW(CString::from_utf8(root.string()), &data);
    ASSERT_NE(found, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(FindClose(found));
    // A folder named with its trailing separator is not found, as on Windows.
    EXPECT_EQ(FindFirstFileW(CString::from_utf8(root.string() + "/"), &data), INVALID_HANDLE_VALUE);

    EXPECT_TRUE(CreateDirectoryW(path("a"), nullptr));
    EXPECT_FALSE(CreateDirectoryW(path("a"), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // A trailing separator still finds the existing folder. Missing parents are not created, so
    // the call reports a missing path.
    EXPECT_FALSE(CreateDirectoryW(CString::from_utf8(root.string() + "/a/"), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(path("missing/b"), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(KernelTest, TempPathModesAndBufferSize)
{
    WCHAR buffer[MAX_PATH];
    platform::set_temp_path_for_testing(platform::TempPathMode::Fixed, L"/some/where/");
    // The return value is the length without the terminating NUL, 12 here. With a buffer of 5 it
    // returns 13, the length plus the NUL, and writes nothing.
    EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 12u);
    EXPECT_EQ(CString(buffer), L"/some/where/");
    buffer[0] = L'?';
    EXPECT_EQ(GetTempPathW(5, buffer), 13u) << "too small: the needed length, nothing written";
    EXPECT_EQ(buffer[0], L'?');

    platform::set_temp_path_for_testing(platform::TempPathMode::Failing);
    EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 0u);

    platform::set_temp_path_for_testing(platform::TempPathMode::Private);
    // Private mode yields a real folder (lstat does not follow links). It ends in '/', is
    // owner-only and belongs to the effective user.
    DWORD n = GetTempPathW(MAX_PATH, buffer);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(buffer[n - 1], L'/');
    struct stat st { };
    ASSERT_EQ(lstat(CString(buffer).to_utf8().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, geteuid());
}

namespace {

// The private runtime folder (or none) and TMPDIR of one test.
class TempEnvironment : public ScopedEnvironment {
public:
    // A null runtime folder becomes nullopt, which leaves XDG_RUNTIME_DIR unset for the test.
    TempEnvironment(const char* runtime, const std::string& tmp)
        : ScopedEnvironment(
            { { "XDG_RUNTIME_DIR", runtime ? std::optional<std::string>(runtime) : std::nullopt },
                { "TMPDIR", tmp } })
    {
    }
};

// The folder GetTempPathW reports, without its trailing '/'.
std::string reported_folder()
{
    WCHAR buffer[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, buffer);
    // 0 means failure. A value of MAX_PATH or more means the path did not fit in the buffer.
    if (n == 0 || n >= MAX_PATH)
        return {};
    std::string folder = CString(buffer).to_utf8();
    folder.pop_back();
    return folder;
}

std::string user_folder_name()
{
    return "tovanel-" + std::to_string(geteuid());
}

// Whether `folder` is a folder of this run's own in `base`: "tovanel-<uid>-XXXXXX", private,
// recording this process.
bool is_run_folder_in(const std::string& folder, const fs::path& base)
{
    const std::string prefix = (base / user_folder_name()).string() + "-";
    // The six characters after the prefix are the random part of the folder name. The folder must
    // also pass is_private_folder and hold a run file that names this process.
    if (folder.size() != prefix.size() + 6 || folder.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::ifstream record(folder + "/run");
    long pid = 0;
    return platform::is_private_folder(folder) && (record >> pid) && pid == getpid();
}

} // namespace

TEST_F(KernelTest, TheFolderCheckAcceptsOnlyAFolderOfTheUserThatNobodyElseCanReach)
{
    struct Case {
        const char* name;
        mode_t mode;
        bool accepted;
    };
    // One row for each permission another user could use, and some together.
    const Case cases[] = {
        { "owner only", 0700, true },
        { "owner read and search only", 0500, true },
        { "group read", 0740, false },
        { "group write", 0720, false },
        { "group search", 0710, false },
        { "others read", 0704, false },
        { "others write", 0702, false },
        { "others search", 0701, false },
        { "others everything", 0707, false },
        { "group everything", 0770, false },
        { "group read and search", 0750, false },
        { "everybody", 0777, false },
        { "sticky and shared", 01777, false },
    };
    const fs::path folder = root / "folder";
    fs::create_directory(folder);
    // Only 0700 and 0500 pass, and every group or other bit fails. For every mode, naming a
    // different uid as owner fails too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        EXPECT_EQ(platform::is_private_folder(folder.string()), c.accepted);
        EXPECT_FALSE(platform::is_private_folder(folder.string(), geteuid() + 1))
            << "a folder of another user is never accepted";
    }
    chmod(folder.c_str(), 0700);

    // Another owner for real, where this test may give a folder away.
    const fs::path foreign = root / "foreign";
    fs::create_directory(foreign);
    chmod(foreign.c_str(), 0700);
    // Handing a folder to another owner needs root, so this part runs only where chown succeeds.
    if (geteuid() == 0 && chown(foreign.c_str(), 12345, 12345) == 0) {
        EXPECT_FALSE(platform::is_private_folder(foreign.string()));
        EXPECT_TRUE(platform::is_private_folder(foreign.string(), 12345));
    }

    // A link to an accepted folder, a plain file and a missing path are all refused.
    fs::create_directory_symlink(folder, root / "link");
    EXPECT_FALSE(platform::is_private_folder((root / "link").string())) << "a link to one";
    std::ofstream(root / "file") << "x";
    chmod((root / "file").c_str(), 0600);
    EXPECT_FALSE(platform::is_private_folder((root / "file").string())) << "a file";
    EXPECT_FALSE(platform::is_private_folder((root / "missing").string()));
}

TEST_F(KernelTest, AFolderOthersCanReachIsRefusedForOneOfOurOwn)
{
    fs::create_directory(root / "tmp");
    fs::create_directory(root / "runtime", root);
    chmod((root / "runtime").c_str(), 0700);
    const std::string usual = (root / "tmp" / user_folder_name()).string();
    struct Case {
        const char* name;
        void (*plant)(const std::string& usual, const fs::path& root);
    };
    const Case cases[] = {
        { "world access",
            [](const std::string& u, const fs::path&) {
                fs::create_directory(u);
                chmod(u.c_str(), 0777);
            } },
        { "group access",
            [](const std::string& u, const fs::path&) {
                fs::create_directory(u);
                chmod(u.c_str(), 0750);
            } },
        { "a link",
            [](const std::string& u, const fs::path& r) { fs::create_directory_symlink(r, u); } },
    };
    // Each pass plants an unusable usual folder in tmp: world access, group access, or a link to
    // root. With a runtime folder, the runtime's usual folder is made a link to root too.
    for (const Case& c : cases) {
        for (bool with_runtime : { false, true }) {
            SCOPED_TRACE(testing::Message() << c.name << ", runtime folder " << with_runtime);
            // Forgetting the process folders makes each pass choose its folder afresh.
            platform::forget_process_folders_for_testing();
            fs::remove_all(root / "tmp");
            fs::create_directory(root / "tmp");
            c.plant(usual, root);
            // A runtime folder is private, so its own usual folder is fine: make it refused too.
            const std::string runtime_usual = (root / "runtime" / user_folder_name()).string();
            fs::remove_all(runtime_usual);
            if (with_runtime)
                fs::create_directory_symlink(root, runtime_usual);
            std::ofstream(root / "runtime" / "data") << "the user's own";
            TempEnvironment env(
                with_runtime ? (root / "runtime").c_str() : nullptr, (root / "tmp").string());

            const std::string folder = reported_folder();
            ASSERT_FALSE(folder.empty()) << "lessons still have a folder";
            EXPECT_TRUE(is_run_folder_in(folder, with_runtime ? root / "runtime" : root / "tmp"))
                << folder << ": a fresh folder of the run's own, never the shared one itself";
            // A second query returns the first answer, so the choice holds for the whole process.
            EXPECT_EQ(reported_folder(), folder) << "the same folder every time";

            // The single-instance lock lives only where every copy finds it: there is no such
            // place, and no shared folder stands in for it.
            HANDLE first = CreateMutexW(nullptr, FALSE, L"KernelTestMutex");
            EXPECT_EQ(first, nullptr);
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
            EXPECT_NE(platform::lock_problem().find("not this user's alone"), std::string::npos)
                << platform::lock_problem();
            // The mutex is refused with access denied. No lock file appears at either link target,
            // and the user's data file keeps its contents.
            EXPECT_FALSE(fs::exists(root / "KernelTestMutex.lock")) << "never through the link";
            EXPECT_FALSE(fs::exists(root / "runtime" / "KernelTestMutex.lock"));
            std::ifstream kept(root / "runtime" / "data");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own");
        }
    }
}

TEST_F(KernelTest, ACopyWhoseLockHasNoPlaceUsesAFolderOfItsOwnAndSaysWhy)
{
    fs::create_directory(root / "runtime");
    chmod((root / "runtime").c_str(), 0700);
    // The lasting folder is the usual private folder in the runtime folder. Each case occupies its
    // lock path with a folder, a link or a pipe.
    const fs::path lasting = root / "runtime" / user_folder_name();
    const fs::path lock = lasting / "KernelTestMutex.lock";
    std::ofstream(root / "precious") << "the user's";
    struct Case {
        const char* name;
        std::function<void()> plant;
        const char* said;
    };
    const Case cases[] = {
        { "a folder",
            [&] {
                fs::create_directories(lock);
                std::ofstream(lock / "inside") << "kept";
            },
            "is a folder" },
        { "a link", [&] { fs::create_symlink(root / "precious", lock); }, "is a link" },
        { "a pipe", [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); }, "not a plain file" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(lasting);
        fs::create_directory(lasting);
        chmod(lasting.c_str(), 0700);
        c.plant();
        TempEnvironment env((root / "runtime").c_str(), (root / "tmp").string());

        // Two copies, one after the other in this process, each as it starts.
        std::vector<std::string> folders;
        // Forgetting the process folders stands for a new copy starting. The lasting folder is
        // reported until the mutex is refused. After that, a fresh run folder is reported, with a
        // message naming the case.
        for (int copy = 0; copy < 2; ++copy) {
            platform::forget_process_folders_for_testing();
            EXPECT_EQ(reported_folder(), lasting.string()) << "before the guard is asked for";
            EXPECT_EQ(CreateMutexW(nullptr, FALSE, L"KernelTestMutex"), nullptr);
            EXPECT_NE(platform::lock_problem().find(c.said), std::string::npos)
                << platform::lock_problem();
            folders.push_back(reported_folder());
            EXPECT_TRUE(is_run_folder_in(folders.back(), root / "runtime")) << folders.back();
        }
        // The file behind the link keeps its contents, and a folder at the lock path keeps what it
        // holds.
        EXPECT_NE(folders[0], folders[1]) << "no two copies share their lesson file";
        std::ifstream precious(root / "precious");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(precious), {}), "the user's");
        if (fs::is_directory(fs::symlink_status(lock))) {
            EXPECT_TRUE(fs::exists(lock / "inside"));
        }
    }
}

TEST_F(KernelTest, MoveFileNeverReplacesNorFollows)
{
    fs::create_directory(root / "folder");
    std::ofstream(root / "taken") << "x";
    // A move never replaces an existing destination, even a file standing in the way of a folder.
    EXPECT_FALSE(MoveFileW(path("folder"), path("taken")));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileW(path("folder"), path("moved")));
    EXPECT_TRUE(fs::is_directory(root / "moved"));
    fs::create_symlink(root / "taken", root / "link");
    // A link is moved as a link, not the file it points to.
    EXPECT_TRUE(MoveFileW(path("link"), path("link2")));
    EXPECT_TRUE(fs::is_symlink(root / "link2"));
    EXPECT_FALSE(MoveFileW(path("missing"), path("other")));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(KernelTest, ThreadHandleCanBeWaitedOnRepeatedlyAndFailsOnceClosed)
{
    // Static, because the thread function is a captureless lambda converted to a plain function
    // pointer.
    static std::atomic<int> runs { 0 };
    auto handle = reinterpret_cast<HANDLE>(_beginthreadex(
        nullptr, 0,
        [](void*) -> unsigned {
            ++runs;
            return 0;
        },
        nullptr, 0, nullptr));
    ASSERT_NE(handle, nullptr);
    // An ended thread's handle stays signalled, so every wait succeeds until the handle is closed.
    // After that, waits fail and a second close fails.
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(platform::running_thread_count(), 0u) << "an ended thread no longer counts";
    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(handle));

    // The test hook makes _beginthreadex return 0, its failure value.
    platform::set_thread_start_failure_for_testing(true);
    EXPECT_EQ(_beginthreadex(
                  nullptr, 0, [](void*) -> unsigned { return 0; }, nullptr, 0, nullptr),
        0u);
    platform::set_thread_start_failure_for_testing(false);
}

TEST_F(KernelTest, NamedMutexReportsASecondInstance)
{
    platform::set_temp_path_for_testing(platform::TempPathMode::Private);
    // Clearing the last error first means a stale ERROR_ALREADY_EXISTS cannot decide the next
    // check.
    SetLastError(0);
    HANDLE first = CreateMutexW(nullptr, FALSE, L"KernelTestMutex");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS);
    // A second create in the same process still returns a handle, but reports
    // ERROR_ALREADY_EXISTS.
    HANDLE second = CreateMutexW(nullptr, FALSE, L"KernelTestMutex");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(second);
    CloseHandle(first);
    // Once both handles are closed, creating the mutex again no longer reports an existing one.
    HANDLE again = CreateMutexW(nullptr, FALSE, L"KernelTestMutex");
    EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS) << "closing the first releases the lock";
    CloseHandle(again);
}
