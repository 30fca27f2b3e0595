// Fuzz entry: the lesson store's directory and the extraction of each lesson it lists.
#include "FuzzEntry.h"

#include "content/ResDecode.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Resource.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace store_fuzz {

namespace {

    constexpr std::size_t k_header_size = 24;
    constexpr std::size_t k_directory_size = 8580;

    // A scratch folder for this process, made once.
    const std::string& scratch_folder()
    {
        static const std::string s_folder = [] {
            const char* tmp = std::getenv("TMPDIR");
            std::string pattern
                = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/store-fuzz-XXXXXX";
            return mkdtemp(pattern.data()) ? pattern : std::string();
        }();
        return s_folder;
    }

    std::vector<std::uint8_t> read_file(const std::string& path)
    {
        std::vector<std::uint8_t> bytes;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return bytes;
        std::uint8_t buffer[65536];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        close(fd);
        return bytes;
    }

    // The worker runs on this thread: the fuzzer sees one input at a time, with no thread start.
    void check_extraction(CResDecode& store, const CString& name, const LessonStoreEntry& entry,
        const std::uint8_t* data, std::size_t size, const std::string& path)
    {
        store.m_strLessonName = name;
        store.m_strFilePath = CString::from_utf8(path);
        store.m_bStop = 0;
        CResDecode::ExtractThread(&store);

        const std::vector<std::uint8_t> written = read_file(path);
        unlink(path.c_str());
        if (written.empty())
            return;
        // Whatever is written is the whole lesson, from inside the data area, byte for byte.
        const std::uint64_t end = static_cast<std::uint64_t>(entry.dwOffset) + entry.dwLength;
        if (entry.dwOffset < k_header_size || end > size - k_directory_size
            || written.size() != entry.dwLength
            || std::memcmp(written.data(), data + entry.dwOffset, entry.dwLength) != 0)
            __builtin_trap();
    }

} // namespace

int run_one_input(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = scratch_folder();
    if (folder.empty())
        return 0;
    platform::set_temp_path_for_testing(
        platform::TempPathMode::Fixed, CString::from_utf8(folder + "/").str());
    // The previous input's store is gone with its CResDecode: nothing points into its bytes.
    platform::ResourceTable::the().release_for_testing();
    platform::ResourceTable::the().add_for_testing(
        L"RESDB", 5000, std::vector<unsigned char>(data, data + size));

    CResDecode store(nullptr);
    if (!store.LoadIndex()) {
        if (!store.m_mapIndex.empty() || store.m_dwStoreTotal != 0)
            __builtin_trap(); // a refused store leaves the directory empty
        return 0;
    }
    if (store.m_mapIndex.size() > 16)
        __builtin_trap();
    for (int index = 0; index < 16; ++index) {
        CString name;
        CResDecode::LessonIndexToName(index, name);
        auto it = store.m_mapIndex.find(name);
        if (it != store.m_mapIndex.end())
            check_extraction(store, name, it->second, data, size, folder + "/data");
    }
    return 0;
}

} // namespace store_fuzz
