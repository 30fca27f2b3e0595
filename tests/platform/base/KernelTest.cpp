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
#include <sys/stat.h>
#include <unistd.h>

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

TEST_F(KernelTest, PrivateTempFolderRefusesOneThatOthersCanReach)
{
    fs::create_directory(root / "tmp");
    std::string folder = (root / "tmp").string() + "/tovanel-" + std::to_string(geteuid());
    fs::create_directory(folder);
    chmod(folder.c_str(), 0777);
    const char* old_runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string saved_runtime = old_runtime ? old_runtime : "";
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    WCHAR buffer[MAX_PATH];
    EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 0u);
    fs::remove(folder);
    fs::create_directory_symlink(root, folder);
    EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 0u) << "a symlink is never the private folder";
    unsetenv("TMPDIR");
    if (old_runtime)
        setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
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
