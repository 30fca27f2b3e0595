// The user's private folders: the lasting one that holds the single-instance lock (and the lesson
// file of the copy holding it), the folders of a run's own, and the removal of those whose run is
// over. Nothing here ever follows a link while it removes, nor removes anything but such folders.
#include "platform/base/Types.h"
#include "platform/kernel/File.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

    // The name that records a run's process in a folder of the run's own.
    constexpr const char* kRunRecord = "run";
    // Bytes read of a record; a longer one is not a record of ours.
    constexpr std::size_t kMaxRecordSize = 256;
    // Folders deeper than this inside an ended run's folder are left alone.
    constexpr int kMaxRemovalDepth = 8;

    std::string user_prefix()
    {
        return "tovanel-" + std::to_string(geteuid());
    }

    // A folder "<folder>/data" fits a MAX_PATH buffer as "<folder>/" and leaves room for the name.
    bool fits_path_buffer(const std::string& folder)
    {
        return folder.size() + sizeof("/data") <= MAX_PATH;
    }

    std::string trimmed(std::string path)
    {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }

    // The user's runtime folder when it is private, else nothing.
    std::optional<std::string> private_runtime_folder()
    {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || *runtime != '/' || !is_private_folder(runtime))
            return std::nullopt;
        return trimmed(runtime);
    }

    // Where the private folders may be made, in order: the user's runtime folder when it is
    // private, TMPDIR, /tmp; without trailing '/'.
    std::vector<std::string> folder_bases()
    {
        std::vector<std::string> bases;
        auto add = [&](const std::string& base) {
            for (const std::string& known : bases) {
                if (known == base)
                    return;
            }
            bases.push_back(base);
        };
        if (auto runtime = private_runtime_folder())
            add(*runtime);
        if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/')
            add(trimmed(tmp));
        add("/tmp");
        return bases;
    }

    // ---- The record of a run ----------------------------------------------------------------

    // The start time of a process in clock ticks after boot (field 22 of /proc/<pid>/stat), or
    // nothing when it cannot be read.
    std::optional<unsigned long long> process_start_time(pid_t pid)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos)
            return std::nullopt;
        std::istringstream fields(text.substr(close + 1));
        std::string field;
        // After the name come the state (field 3) and eighteen more before the start time.
        for (int i = 3; i < 22; ++i)
            fields >> field;
        unsigned long long start = 0;
        if (!(fields >> start))
            return std::nullopt;
        return start;
    }

    // The first line of a file of the system, or "-" when it cannot be read.
    std::string system_line(const char* path)
    {
        std::ifstream in(path);
        std::string line;
        return std::getline(in, line) && !line.empty() ? line : std::string("-");
    }

    // This process's pid namespace ("pid:[<inode>]"), or "-" when it cannot be told.
    std::string pid_namespace()
    {
        char buffer[64];
        const ssize_t n = readlink("/proc/self/ns/pid", buffer, sizeof buffer - 1);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("-");
    }

    // A run as its folder records it: its process, that process's start time, the pid namespace
    // its number belongs to and the boot it ran in.
    struct RunRecord {
        pid_t pid { 0 };
        unsigned long long start { 0 }; // 0: unknown
        std::string pid_space { "-" };
        std::string boot { "-" };
    };

    RunRecord this_run()
    {
        return { getpid(), process_start_time(getpid()).value_or(0), pid_namespace(),
            system_line("/proc/sys/kernel/random/boot_id") };
    }

    std::string record_text(const RunRecord& record)
    {
        return std::to_string(record.pid) + " " + std::to_string(record.start) + " "
            + record.pid_space + " " + record.boot + "\n";
    }

    std::optional<RunRecord> parse_record(const std::string& text)
    {
        std::istringstream in(text);
        long long pid = 0;
        RunRecord record;
        std::string rest;
        if (!(in >> pid >> record.start >> record.pid_space >> record.boot) || pid <= 0
            || pid > 0x3FFFFFFF || (in >> rest))
            return std::nullopt;
        if (text.back() != '\n')
            return std::nullopt; // still being written
        record.pid = static_cast<pid_t>(pid);
        return record;
    }

    // True when the run's process is gone: the system booted since (`self` is this run), or no
    // process has its number, or another process, started later, has it now. A run whose number
    // belongs to another pid namespace cannot be judged from here, and is not over.
    bool run_is_over(const RunRecord& record, const RunRecord& self)
    {
        if (record.boot != "-" && self.boot != "-" && record.boot != self.boot)
            return true;
        if (record.pid_space != self.pid_space)
            return false;
        if (auto start = process_start_time(record.pid))
            return record.start != 0 && *start != record.start;
        return kill(record.pid, 0) != 0 && errno == ESRCH;
    }

    bool write_record(int folder_fd)
    {
        ignore_file_size_signal();
        const std::string text = record_text(this_run());
        const int fd = openat(
            folder_fd, kRunRecord, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const bool written
            = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        if (!written)
            unlinkat(folder_fd, kRunRecord, 0);
        return written;
    }

    std::optional<RunRecord> read_record(int folder_fd)
    {
        const int fd
            = openat(folder_fd, kRunRecord, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return std::nullopt;
        struct stat st { };
        char buffer[kMaxRecordSize];
        ssize_t n = -1;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            n = read(fd, buffer, sizeof buffer);
        close(fd);
        if (n <= 0)
            return std::nullopt;
        return parse_record(std::string(buffer, static_cast<std::size_t>(n)));
    }

    // ---- Removal that never follows a link --------------------------------------------------

    // Removes what the folder open as `folder_fd` holds; a name that turns into a link or a
    // folder under our feet is unlinked as it stands or left alone, never followed.
    void remove_contents(int folder_fd, int depth)
    {
        const int list_fd = dup(folder_fd);
        if (list_fd < 0)
            return;
        DIR* dir = fdopendir(list_fd);
        if (!dir) {
            close(list_fd);
            return;
        }
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
        closedir(dir);
        for (const std::string& name : names) {
            struct stat st { };
            if (fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (!S_ISDIR(st.st_mode)) {
                unlinkat(folder_fd, name.c_str(), 0);
                continue;
            }
            if (depth >= kMaxRemovalDepth)
                continue;
            const int sub
                = openat(folder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0)
                continue;
            remove_contents(sub, depth + 1);
            close(sub);
            unlinkat(folder_fd, name.c_str(), AT_REMOVEDIR);
        }
    }

    // Opens `name` in `base_fd` when it is a folder of ours alone (never through a link).
    int open_own_folder(int base_fd, const char* name)
    {
        const int fd = openat(base_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat st { };
        if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // Removes the folder `name` in `base_fd` with what it holds.
    void remove_folder(int base_fd, const char* name)
    {
        const int fd = open_own_folder(base_fd, name);
        if (fd < 0)
            return;
        remove_contents(fd, 0);
        close(fd);
        unlinkat(base_fd, name, AT_REMOVEDIR);
    }

    void remove_folder(const std::string& path)
    {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return;
        const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
        const int base_fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (base_fd < 0)
            return;
        remove_folder(base_fd, path.c_str() + slash + 1);
        close(base_fd);
    }

    bool is_run_folder_name(const std::string& name, const std::string& prefix)
    {
        if (name.size() != prefix.size() + 7 || name.compare(0, prefix.size(), prefix) != 0
            || name[prefix.size()] != '-')
            return false;
        for (std::size_t i = prefix.size() + 1; i < name.size(); ++i) {
            if (!std::isalnum(static_cast<unsigned char>(name[i])))
                return false;
        }
        return true;
    }

    // ---- This process's folders -------------------------------------------------------------

    struct ProcessFolders {
        std::mutex lock;
        std::string run_folder; // made for this run, or empty
        std::vector<std::string> made; // every run folder this process made, removed at exit
        pid_t maker { 0 };
        bool without_lasting { false };
        std::string lock_problem;
        std::string folder_problem;
    };

    ProcessFolders& process_folders()
    {
        static ProcessFolders s;
        return s;
    }

    void remove_made_folders()
    {
        auto& folders = process_folders();
        std::lock_guard guard(folders.lock);
        // A child that was forked and ends normally does not take its parent's folders along.
        if (folders.maker != getpid())
            return;
        for (const std::string& folder : folders.made)
            remove_folder(folder);
    }

    // A folder made for this run in the first place that takes one; caller holds the lock.
    std::optional<std::string> make_run_folder(ProcessFolders& folders)
    {
        if (!folders.run_folder.empty() && is_private_folder(folders.run_folder))
            return folders.run_folder;
        for (const std::string& base : folder_bases()) {
            std::string pattern = base + "/" + user_prefix() + "-XXXXXX";
            if (!fits_path_buffer(pattern) || !mkdtemp(pattern.data()))
                continue;
            const int fd = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const bool recorded = fd >= 0 && write_record(fd);
            if (fd >= 0)
                close(fd);
            if (!recorded) {
                rmdir(pattern.c_str());
                continue;
            }
            static const bool s_registered = std::atexit(remove_made_folders) == 0;
            (void)s_registered;
            folders.maker = getpid();
            folders.made.push_back(pattern);
            folders.run_folder = pattern;
            return pattern;
        }
        return std::nullopt;
    }

} // namespace

bool is_private_folder(const std::string& folder, std::optional<uid_t> owner)
{
    struct stat st { };
    if (lstat(folder.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == owner.value_or(geteuid()) && (st.st_mode & 077) == 0;
}

std::optional<std::string> lasting_private_folder(std::string* why)
{
    const std::string folder = folder_bases().front() + "/" + user_prefix();
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (why)
            *why = "cannot make " + folder + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // Whoever made it, it must be ours alone: a folder another user prepared could redirect "data".
    if (!is_private_folder(folder)) {
        if (why)
            *why = folder
                + " is not this user's alone (a link, another owner, or group or world access)";
        return std::nullopt;
    }
    return folder;
}

std::optional<std::string> private_temp_folder()
{
    auto& folders = process_folders();
    std::lock_guard guard(folders.lock);
    if (!folders.without_lasting) {
        std::string why;
        auto lasting = lasting_private_folder(&why);
        if (lasting && !fits_path_buffer(*lasting))
            why = "the path of " + *lasting + " is too long for the lesson file";
        else if (lasting && access(lasting->c_str(), W_OK | X_OK) != 0)
            why = "cannot write in " + *lasting + ": " + std::strerror(errno);
        if (lasting && why.empty()) {
            folders.folder_problem.clear();
            return lasting;
        }
        folders.folder_problem = why;
    }
    return make_run_folder(folders);
}

void run_without_lasting_folder(const std::string& why)
{
    auto& folders = process_folders();
    std::lock_guard guard(folders.lock);
    folders.without_lasting = true;
    folders.lock_problem = why;
    folders.folder_problem = why;
}

std::string lock_problem()
{
    auto& folders = process_folders();
    std::lock_guard guard(folders.lock);
    return folders.lock_problem;
}

std::string temp_folder_problem()
{
    auto& folders = process_folders();
    std::lock_guard guard(folders.lock);
    return folders.folder_problem;
}

void remove_folders_of_ended_runs()
{
    const std::string prefix = user_prefix();
    const RunRecord self = this_run();
    for (const std::string& base : folder_bases()) {
        const int base_fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (base_fd < 0)
            continue;
        std::vector<std::string> names;
        if (DIR* dir = fdopendir(dup(base_fd))) {
            while (dirent* entry = readdir(dir)) {
                if (is_run_folder_name(entry->d_name, prefix))
                    names.emplace_back(entry->d_name);
            }
            closedir(dir);
        }
        for (const std::string& name : names) {
            const int fd = open_own_folder(base_fd, name.c_str());
            if (fd < 0)
                continue;
            // A folder without a whole record is one being made, or not ours to judge.
            const auto record = read_record(fd);
            close(fd);
            if (record && run_is_over(*record, self))
                remove_folder(base_fd, name.c_str());
        }
        close(base_fd);
    }
}

void ignore_file_size_signal()
{
    // Past a file-size limit a write then fails with EFBIG instead of ending the program. A
    // handler the program installed itself stays.
    static const bool s_done = [] {
        struct sigaction current { };
        if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)s_done;
}

void forget_process_folders_for_testing()
{
    auto& folders = process_folders();
    std::lock_guard guard(folders.lock);
    folders.run_folder.clear();
    folders.without_lasting = false;
    folders.lock_problem.clear();
    folders.folder_problem.clear();
}

} // namespace platform
