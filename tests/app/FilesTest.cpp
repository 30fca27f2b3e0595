// The program's files where a neighbour or the system is hostile: odd runtime folders, planted
// names, a lock whose place is taken, limits and full disks, leftovers of killed runs. Whatever
// happens, nothing that is not the program's own is lost, changed or left, and the child is told
// when a lesson cannot be prepared.
#include "AppTestSupport.h"
#include "ScopedEnvironment.h"
#include "app/Resource.h"
#include "content/Messages.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Thread.h"
#include "platform/win/Windowing.h"
#include "player/CartoonPlayDlg.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sched.h>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using app_test::AppTest;
using app_test::lesson_frames;
using app_test::wait_for_workers;

namespace {

// "这一课现在打不开。"
const std::wstring kLessonCannotOpen = L"\u8FD9\u4E00\u8BFE\u73B0\u5728\u6253\u4E0D\u5F00\u3002";

std::string user_folder()
{
    return "tovanel-" + std::to_string(geteuid());
}

// Everything under `top`, name by name, never through a link: kind, permissions and bytes (or
// where a link points).
std::map<std::string, std::string> snapshot(const fs::path& top)
{
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& path = it->path();
        struct stat st { };
        lstat(path.c_str(), &st);
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " ";
        if (S_ISLNK(st.st_mode)) {
            what += fs::read_symlink(path).string();
        } else if (S_ISREG(st.st_mode)) {
            std::ifstream in(path, std::ios::binary);
            what += std::string(std::istreambuf_iterator<char>(in), {});
        }
        entries[path.lexically_relative(top).string()] = what;
    }
    return entries;
}

// `entries` without what lies in `folders` (relative to `top`).
std::map<std::string, std::string> without(std::map<std::string, std::string> entries,
    const fs::path& top, const std::set<std::string>& folders)
{
    for (const std::string& folder : folders) {
        const std::string name = fs::path(folder).lexically_relative(top).string();
        for (auto it = entries.begin(); it != entries.end();) {
            const bool inside
                = it->first == name || it->first.compare(0, name.size() + 1, name + "/") == 0;
            it = inside ? entries.erase(it) : std::next(it);
        }
    }
    return entries;
}

// The start time of this process, as its run folders record it.
std::string own_start_time()
{
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        fields >> field;
    return field;
}

// What a run folder records: "<pid> <start time> <pid namespace> <boot>", by default those of this
// process's namespace and boot.
std::string record(const std::string& pid, const std::string& start, std::string pid_space = {},
    std::string boot = {})
{
    if (pid_space.empty())
        pid_space = fs::read_symlink("/proc/self/ns/pid").string();
    if (boot.empty()) {
        std::ifstream in("/proc/sys/kernel/random/boot_id");
        std::getline(in, boot);
    }
    return pid + " " + start + " " + pid_space + " " + boot + "\n";
}

// A process number that belonged to a process that has ended.
pid_t ended_process()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// A run folder as a run of the program leaves it, recording `record`.
void plant_run_folder(const fs::path& folder, const std::string& record)
{
    fs::create_directories(folder / "sub");
    chmod(folder.c_str(), 0700);
    std::ofstream(folder / "data") << "a lesson of a run that was killed";
    std::ofstream(folder / "sub" / "kept") << "x";
    if (!record.empty())
        std::ofstream(folder / "run") << record;
}

// Every write fails with `error` until the returned function ends it.
std::function<void()> failing_writes(int error)
{
    platform::set_write_hook_for_testing([error](int, unsigned) -> std::optional<int> {
        errno = error;
        return -1;
    });
    return [] { platform::set_write_hook_for_testing(nullptr); };
}

struct Places {
    fs::path root;
    std::optional<fs::path> runtime; // XDG_RUNTIME_DIR, when set
    fs::path tmp; // TMPDIR
    fs::path lasting() const { return (runtime ? *runtime : tmp) / user_folder(); }
};

struct Row {
    const char* name;
    // What the neighbour or the system prepared before the program starts.
    std::function<void(Places&)> before_start;
    // What is planted once it runs, before the child's double click.
    std::function<void(const Places&)> after_start;
    // Trouble during the first double click; returns what ends it.
    std::function<std::function<void()>()> trouble;
    // Text standard error carries, or null for nothing at all.
    const char* said;
    // The first double click shows the box (and the second one plays).
    bool box;
    // The program's own leftovers it removes at start-up, relative to the root.
    std::vector<std::string> removed;
    // A second copy starts while the first plays, and plays a lesson of its own.
    bool second_copy;
    // The runtime folder is read-only once planted.
    bool read_only_runtime;
};

// Makes `folder` read-only: by its permissions, and for root, whom they do not stop, by a
// read-only mount of it over itself (in a mount namespace of the test's own).
void make_read_only(const fs::path& folder)
{
    chmod(folder.c_str(), 0500);
    if (geteuid() == 0) {
        ASSERT_EQ(mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr), 0);
        ASSERT_EQ(
            mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
    }
}

class FilesTest : public AppTest {
protected:
    void TearDown() override
    {
        close_second();
        AppTest::TearDown();
        platform::set_write_hook_for_testing(nullptr);
        platform::forget_process_folders_for_testing();
    }

    // Double-clicks lesson `index`'s tile on `dlg` and lets the extraction end.
    void double_click_lesson(CQuorvaneDlg& dlg, int index)
    {
        const Gdiplus::Rect& r = dlg.m_lessonCatalog.m_mapLessons.at(index)->m_rect;
        POINT pt { r.X + r.Width / 2, r.Y + r.Height / 2 };
        ClientToScreen(dlg.m_hWnd, &pt);
        desktop().advance(1000);
        desktop().double_click(pt);
        pump();
        wait_for_workers(dlg.m_resDecode);
        pump();
    }

    static bool plays(CQuorvaneDlg& dlg, int index)
    {
        return dlg.m_pPlayer && dlg.m_pPlayer->IsWindowVisible() && !dlg.IsWindowVisible()
            && dlg.m_pPlayer->m_playData.m_nEndFrame == lesson_frames(dlg.m_resDecode, index);
    }

    CQuorvaneDlg& open_second()
    {
        m_second = std::make_unique<CQuorvaneDlg>();
        EXPECT_TRUE(m_second->Create(IDD_QUORVANE_DIALOG, nullptr));
        pump();
        return *m_second;
    }

    void close_second()
    {
        if (m_second && ::IsWindow(m_second->m_hWnd))
            m_second->DestroyWindow();
        pump();
        m_second.reset();
    }

    void run(const Row& row);
    // Runs the row in a child process with a mount namespace of its own.
    void run_apart(const Row& row);

    std::unique_ptr<CQuorvaneDlg> m_second;
};

void FilesTest::run(const Row& row)
{
    char pattern[] = "/tmp/files-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Places places { pattern, fs::path(pattern) / "run", fs::path(pattern) / "tmp" };
    fs::create_directories(*places.runtime);
    fs::create_directories(places.tmp);
    chmod(places.runtime->c_str(), 0700);
    chmod(places.tmp.c_str(), 0700);
    row.before_start(places);
    if (row.read_only_runtime)
        make_read_only(*places.runtime);
    ScopedEnvironment env(
        { { "XDG_RUNTIME_DIR",
              places.runtime ? std::optional(places.runtime->string()) : std::nullopt },
            { "TMPDIR", places.tmp.string() } });
    platform::forget_process_folders_for_testing(); // a new process starts
    const auto before = snapshot(places.root);

    testing::internal::CaptureStderr();
    CQuorvaneDlg& dlg = open_main();
    const bool guarded = dlg.m_hInstanceMutex != nullptr;
    if (row.after_start)
        row.after_start(places);
    platform::clear_message_box_log();
    bool box_seen = false;
    if (row.box) {
        desktop().on_idle([&] {
            const auto log = platform::message_box_log();
            if (log.empty() || !log.back().window)
                return false;
            // Up over the main window, which waits for it.
            box_seen = IsWindowVisible(log.back().window) && log.back().owner == dlg.m_hWnd
                && !IsWindowEnabled(dlg.m_hWnd);
            desktop().key(VK_RETURN);
            return true;
        });
    }
    std::function<void()> end_trouble = row.trouble ? row.trouble() : nullptr;
    double_click_lesson(dlg, 1);
    if (end_trouble)
        end_trouble();

    std::set<std::string> own { platform::private_temp_folder().value_or("") };
    if (guarded)
        own.insert(places.lasting().string());
    const auto boxes = platform::message_box_log();
    if (row.box) {
        EXPECT_TRUE(box_seen);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, kLessonCannotOpen);
        EXPECT_EQ(boxes[0].answer, IDOK);
        // The main window is back as it was, and the next double click tries again.
        EXPECT_EQ(dlg.m_pPlayer, nullptr);
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_TRUE(IsWindowEnabled(dlg.m_hWnd));
        EXPECT_TRUE(dlg.m_lessonCatalog.m_bEnabled);
        EXPECT_FALSE(dlg.m_bPreparing);
        EXPECT_FALSE(
            platform::is_held_exclusively(std::wstring(app_test::temp_file_path().GetString())));
        EXPECT_FALSE(app_test::file_exists(app_test::temp_file_path())) << "nothing left behind";
        double_click_lesson(dlg, 1);
    } else {
        EXPECT_TRUE(boxes.empty()) << "nothing to tell";
    }
    EXPECT_TRUE(plays(dlg, 1));

    if (row.second_copy) {
        platform::forget_process_folders_for_testing(); // the second copy starts
        CQuorvaneDlg& second = open_second();
        EXPECT_EQ(second.m_hInstanceMutex, nullptr);
        double_click_lesson(second, 3);
        EXPECT_TRUE(plays(second, 3)) << "the second copy plays its own lesson";
        EXPECT_TRUE(plays(dlg, 1)) << "and the first copy still plays its own";
        EXPECT_NE(
            second.m_pPlayer->m_playData.m_strFilePath, dlg.m_pPlayer->m_playData.m_strFilePath);
        own.insert(platform::private_temp_folder().value_or(""));
        close_second();
    }
    close_main();
    const std::string said = testing::internal::GetCapturedStderr();
    if (row.said) {
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
    } else {
        EXPECT_EQ(said, "");
    }

    // Outside the program's own folders, everything is as it was, but the leftovers it cleared.
    auto expected = before;
    for (const std::string& gone : row.removed)
        expected = without(expected, places.root, { (places.root / gone).string() });
    EXPECT_EQ(
        without(snapshot(places.root), places.root, own), without(expected, places.root, own));
    for (const std::string& folder : own) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/data"))) << folder;
    }

    if (row.read_only_runtime && geteuid() == 0)
        umount2(places.runtime->c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::permissions(places.root, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto& entry : fs::recursive_directory_iterator(places.root, ignored)) {
        if (!entry.is_symlink() && entry.is_directory())
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(places.root, ignored);
}

void FilesTest::run_apart(const Row& row)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0
            || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(77);
        run(row);
        std::fflush(nullptr);
        _exit(HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        std::fprintf(stderr, "skipped, no mount namespace to be had: %s\n", row.name);
        return;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the row failed in its own process: its failures are printed above";
}

} // namespace

TEST_F(FilesTest, NothingButTheProgramsOwnIsTouchedAndEveryFailureIsTold)
{
    const std::string uid = std::to_string(geteuid());
    const Row rows[] = {
        { "a runtime folder as the user keeps it",
            [](Places& p) { std::ofstream(*p.runtime / "notes") << "the user's"; }, nullptr,
            nullptr, nullptr, false, {}, false, false },
        { "files named data beside a folder others can reach",
            [](Places& p) {
                fs::create_directory(p.lasting());
                chmod(p.lasting().c_str(), 0755);
                std::ofstream(p.lasting() / "data") << "not the program's";
                std::ofstream(*p.runtime / "data") << "the user's own data";
                fs::create_directories(*p.runtime / "data.1" / "inside");
                std::ofstream(p.tmp / "data") << "more of the user's";
            },
            nullptr, nullptr, "not this user's alone", false, {}, false, false },
        { "a second name of the user's file at data",
            [](Places& p) { std::ofstream(p.root / "drawing") << "the child's drawing"; },
            [](const Places& p) { fs::create_hard_link(p.root / "drawing", p.lasting() / "data"); },
            nullptr, nullptr, false, {}, false, false },
        { "a link to the user's file at data",
            [](Places& p) { std::ofstream(p.root / "drawing") << "the child's drawing"; },
            [](const Places& p) { fs::create_symlink(p.root / "drawing", p.lasting() / "data"); },
            nullptr, nullptr, false, {}, false, false },
        { "a folder at the lock's place",
            [](Places& p) {
                fs::create_directories(p.lasting() / "07A0D7454F964DF195AA129E5D6A9E24.lock");
                chmod(p.lasting().c_str(), 0700);
                std::ofstream(p.lasting() / "07A0D7454F964DF195AA129E5D6A9E24.lock" / "kept")
                    << "x";
            },
            nullptr, nullptr, "is a folder, not the lock file", false, {}, true, false },
        { "a link at the lock's place",
            [](Places& p) {
                std::ofstream(p.root / "precious") << "the user's";
                fs::create_directory(p.lasting());
                chmod(p.lasting().c_str(), 0700);
                fs::create_symlink(
                    p.root / "precious", p.lasting() / "07A0D7454F964DF195AA129E5D6A9E24.lock");
            },
            nullptr, nullptr, "is a link, not the lock file", false, {}, true, false },
        { "a small file-size limit", [](Places&) {}, nullptr,
            [] {
                rlimit limit {};
                getrlimit(RLIMIT_FSIZE, &limit);
                const rlim_t old = limit.rlim_cur;
                limit.rlim_cur = 16 * 1024;
                setrlimit(RLIMIT_FSIZE, &limit);
                return std::function<void()>([old] {
                    rlimit back {};
                    getrlimit(RLIMIT_FSIZE, &back);
                    back.rlim_cur = old;
                    setrlimit(RLIMIT_FSIZE, &back);
                });
            },
            "File too large", true, {}, false, false },
        { "a full disk", [](Places&) {}, nullptr, [] { return failing_writes(ENOSPC); },
            "No space left on device", true, {}, false, false },
        { "a failing disk", [](Places&) {}, nullptr, [] { return failing_writes(EIO); },
            "Input/output error", true, {}, false, false },
        { "leftovers of killed runs beside runs still going",
            [uid](Places& p) {
                const std::string prefix = "tovanel-" + uid + "-";
                const std::string self = std::to_string(getpid());
                const std::string ended = std::to_string(ended_process());
                plant_run_folder(*p.runtime / (prefix + "ended1"), record(ended, "12345"));
                plant_run_folder(p.tmp / (prefix + "ended2"), record(ended, "0"));
                // Our number, but a process started at another time: the run is over.
                plant_run_folder(p.tmp / (prefix + "reused"), record(self, "1"));
                // Our number and start time, but before the system last started.
                plant_run_folder(p.tmp / (prefix + "booted"),
                    record(self, own_start_time(), {}, "00000000-0000-0000-0000-000000000000"));
                fs::create_symlink(p.root / "precious", p.tmp / (prefix + "ended2") / "link");
                std::ofstream(p.root / "precious") << "the user's";
                plant_run_folder(p.tmp / (prefix + "going"), record(self, own_start_time()));
                // A number of another pid namespace says nothing here.
                plant_run_folder(p.tmp / (prefix + "apart1"), record(ended, "1", "pid:[1]"));
                plant_run_folder(p.tmp / (prefix + "norec1"), "");
                std::string partly = record(ended, "1");
                partly.pop_back();
                plant_run_folder(p.tmp / (prefix + "partly"), partly);
                plant_run_folder(p.tmp / (prefix + "shared"), record(ended, "1"));
                chmod((p.tmp / (prefix + "shared")).c_str(), 0755);
                plant_run_folder(p.root / "elsewhere", record(ended, "1"));
                fs::create_directory_symlink(p.root / "elsewhere", p.tmp / (prefix + "linked"));
                fs::create_directory_symlink(
                    p.root / "elsewhere", p.tmp / (prefix + "ended2") / "sub" / "folder-link");
                plant_run_folder(p.tmp / "tovanel-99999-ended3", record(ended, "1"));
                plant_run_folder(p.tmp / (prefix + "long-name"), record(ended, "1"));
                std::ofstream(p.tmp / (prefix + "a-file")) << record(ended, "1");
            },
            nullptr, nullptr, nullptr, false,
            { "run/tovanel-" + uid + "-ended1", "tmp/tovanel-" + uid + "-ended2",
                "tmp/tovanel-" + uid + "-reused", "tmp/tovanel-" + uid + "-booted" },
            false, false },
        { "a read-only runtime folder",
            [](Places& p) { std::ofstream(*p.runtime / "notes") << "the user's"; }, nullptr,
            nullptr, "running without the single-instance guard: cannot make", false, {}, false,
            true },
        { "a runtime folder that is gone, a temporary folder with a long path",
            [](Places& p) {
                p.runtime.reset();
                p.tmp = p.root / std::string(150, 'a') / std::string(150, 'b');
                fs::create_directories(p.tmp);
                chmod(p.tmp.c_str(), 0700);
            },
            nullptr, nullptr, "is too long for the lesson file", false, {}, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.read_only_runtime && geteuid() == 0)
            run_apart(row);
        else
            run(row);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(FilesTest, TheBoxComesBackAtEveryFailedTryAndTheNextTryPlays)
{
    CQuorvaneDlg& dlg = open_main();
    const std::function<void()> end_trouble = failing_writes(ENOSPC);
    testing::internal::CaptureStderr();
    for (int attempt = 0; attempt < 3; ++attempt) {
        platform::script_message_box_answer(IDOK);
        double_click_lesson(dlg, 2);
        EXPECT_EQ(dlg.m_pPlayer, nullptr) << attempt;
        EXPECT_TRUE(dlg.m_lessonCatalog.m_bEnabled) << attempt;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(platform::message_box_log().size(), 3u);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 3) << said;
    EXPECT_NE(said.find("the lesson with index 2 cannot be prepared: writing"), std::string::npos)
        << said;
    end_trouble();
    double_click_lesson(dlg, 2);
    EXPECT_TRUE(plays(dlg, 2));
}
