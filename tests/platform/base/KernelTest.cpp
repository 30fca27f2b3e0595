// Files with emulated exclusive sharing, folders, the temporary folder, threads and the named
// mutex.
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
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct KernelTest : ::testing::Test {
    void SetUp() override
    {
        char pattern[] = "/tmp/kernel-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        platform::set_temp_path_for_testing(platform::TempPathMode::Private);
        platform::set_write_hook_for_testing({});
        fs::remove_all(root);
    }
    CString path(const char* name) const { return CString::from_utf8((root / name).string()); }
    fs::path root;
};

constexpr int kOpenFlags = _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT;

} // namespace

TEST_F(KernelTest, ExclusiveDescriptorBlocksOpeningAndDeletingUntilClosed)
{
    static_assert(kOpenFlags == 0x8382 && _SH_DENYRW == 0x10 && (_S_IREAD | _S_IWRITE) == 0x180);
    CString file = path("data");
    int fd = -1;
    ASSERT_EQ(_wsopen_s(&fd, file, kOpenFlags, _SH_DENYRW, _S_IREAD | _S_IWRITE), 0);
    ASSERT_EQ(_write(fd, "abc", 3), 3);

    int second = 123;
    EXPECT_NE(_wsopen_s(&second, file, kOpenFlags, _SH_DENYRW, _S_IREAD | _S_IWRITE), 0);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(fs::file_size(root / "data"), 3u) << "a refused open must not truncate";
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
    EXPECT_NE(_wsopen_s(&fd, path("link"), kOpenFlags, _SH_DENYRW, _S_IREAD | _S_IWRITE), 0);
    EXPECT_FALSE(fs::exists(root / "elsewhere"));

    ASSERT_EQ(_wsopen_s(&fd, path("plain"), kOpenFlags, _SH_DENYNO, _S_IREAD | _S_IWRITE), 0);
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    struct stat st { };
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    _close(fd);
}

TEST_F(KernelTest, FoldersAndExistence)
{
    WIN32_FIND_DATAW data;
    HANDLE found = FindFirstFileW(CString::from_utf8(root.string()), &data);
    ASSERT_NE(found, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(FindClose(found));
    // A folder named with its trailing separator is not found, as on Windows.
    EXPECT_EQ(FindFirstFileW(CString::from_utf8(root.string() + "/"), &data), INVALID_HANDLE_VALUE);

    EXPECT_TRUE(CreateDirectoryW(path("a"), nullptr));
    EXPECT_FALSE(CreateDirectoryW(path("a"), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(CString::from_utf8(root.string() + "/a/"), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(path("missing/b"), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(KernelTest, TempPathModesAndBufferSize)
{
    WCHAR buffer[MAX_PATH];
    platform::set_temp_path_for_testing(platform::TempPathMode::Fixed, L"/some/where/");
    EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 12u);
    EXPECT_EQ(CString(buffer), L"/some/where/");
    buffer[0] = L'?';
    EXPECT_EQ(GetTempPathW(5, buffer), 13u) << "too small: the needed length, nothing written";
    EXPECT_EQ(buffer[0], L'?');

    platform::set_temp_path_for_testing(platform::TempPathMode::Failing);
    EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 0u);

    platform::set_temp_path_for_testing(platform::TempPathMode::Private);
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

// Sets XDG_RUNTIME_DIR and TMPDIR for one test and puts them back.
class TempEnvironment {
public:
    TempEnvironment(const char* runtime, const std::string& tmp)
    {
        for (const char* name : { "XDG_RUNTIME_DIR", "TMPDIR" }) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        if (runtime)
            setenv("XDG_RUNTIME_DIR", runtime, 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        setenv("TMPDIR", tmp.c_str(), 1);
    }
    ~TempEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    TempEnvironment(const TempEnvironment&) = delete;
    TempEnvironment& operator=(const TempEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

bool is_private_folder(const std::string& folder)
{
    struct stat st { };
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()
        && (st.st_mode & 077) == 0;
}

} // namespace

TEST_F(KernelTest, AFolderOthersCanReachIsRefusedForOneOfOurOwn)
{
    fs::create_directory(root / "tmp");
    fs::create_directory(root / "runtime", root);
    chmod((root / "runtime").c_str(), 0700);
    const std::string usual = (root / "tmp").string() + "/tovanel-" + std::to_string(geteuid());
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
    for (const Case& c : cases) {
        for (bool with_runtime : { false, true }) {
            SCOPED_TRACE(testing::Message() << c.name << ", runtime folder " << with_runtime);
            fs::remove_all(root / "tmp");
            fs::create_directory(root / "tmp");
            c.plant(usual, root);
            // A runtime folder is private, so its own usual folder is fine: make it refused too.
            const std::string runtime_usual
                = (root / "runtime").string() + "/tovanel-" + std::to_string(geteuid());
            fs::remove_all(runtime_usual);
            if (with_runtime)
                fs::create_directory_symlink(root, runtime_usual);
            TempEnvironment env(
                with_runtime ? (root / "runtime").c_str() : nullptr, (root / "tmp").string());

            WCHAR buffer[MAX_PATH];
            const DWORD n = GetTempPathW(MAX_PATH, buffer);
            ASSERT_GT(n, 0u) << "lessons still have a folder";
            std::string folder = CString(buffer).to_utf8();
            folder.pop_back();
            EXPECT_NE(folder, usual);
            EXPECT_TRUE(is_private_folder(folder));
            if (with_runtime) {
                EXPECT_EQ(folder, (root / "runtime").string());
            }
            EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), n) << "the same folder every time";

            // The single-instance lock lives only where every copy finds it.
            HANDLE first = CreateMutexW(nullptr, FALSE, L"KernelTestMutex");
            if (with_runtime) {
                ASSERT_NE(first, nullptr);
                EXPECT_TRUE(fs::exists(root / "runtime" / "KernelTestMutex.lock"));
                HANDLE second = CreateMutexW(nullptr, FALSE, L"KernelTestMutex");
                EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
                CloseHandle(second);
                CloseHandle(first);
            } else {
                EXPECT_EQ(first, nullptr);
                EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
            }
            EXPECT_FALSE(fs::exists(root / "KernelTestMutex.lock")) << "never through the link";
        }
    }
}

TEST_F(KernelTest, MoveFileNeverReplacesNorFollows)
{
    fs::create_directory(root / "folder");
    std::ofstream(root / "taken") << "x";
    EXPECT_FALSE(MoveFileW(path("folder"), path("taken")));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileW(path("folder"), path("moved")));
    EXPECT_TRUE(fs::is_directory(root / "moved"));
    fs::create_symlink(root / "taken", root / "link");
    EXPECT_TRUE(MoveFileW(path("link"), path("link2")));
    EXPECT_TRUE(fs::is_symlink(root / "link2"));
    EXPECT_FALSE(MoveFileW(path("missing"), path("other")));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(KernelTest, ThreadHandleCanBeWaitedOnRepeatedlyAndFailsOnceClosed)
{
    static std::atomic<int> runs { 0 };
    auto handle = reinterpret_cast<HANDLE>(_beginthreadex(
        nullptr, 0,
        [](void*) -> unsigned {
            ++runs;
            return 0;
        },
        nullptr, 0, nullptr));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(platform::running_thread_count(), 0u) << "an ended thread no longer counts";
    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(handle));

    platform::set_thread_start_failure_for_testing(true);
    EXPECT_EQ(_beginthreadex(
                  nullptr, 0, [](void*) -> unsigned { return 0; }, nullptr, 0, nullptr),
        0u);
    platform::set_thread_start_failure_for_testing(false);
}

TEST_F(KernelTest, NamedMutexReportsASecondInstance)
{
    platform::set_temp_path_for_testing(platform::TempPathMode::Private);
    SetLastError(0);
    HANDLE first = CreateMutexW(nullptr, FALSE, L"KernelTestMutex");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS);
    HANDLE second = CreateMutexW(nullptr, FALSE, L"KernelTestMutex");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(second);
    CloseHandle(first);
    HANDLE again = CreateMutexW(nullptr, FALSE, L"KernelTestMutex");
    EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS) << "closing the first releases the lock";
    CloseHandle(again);
}
