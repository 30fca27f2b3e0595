// Extraction of a lesson against a plain write loop of the same bytes into the same folder (the
// medians of both compared), for a synthetic lesson as large as the store format is made for and
// for the largest lesson of the shipped store; and the time a cancel takes to return while the
// worker is writing.
#include "StoreFixture.h"
#include "content/ResDecode.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Resource.h"
#include "platform/kernel/Thread.h"
#include "platform/win/WinUser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// A lesson as large as the largest this store format is made for (about 9.7 MB), in a synthetic
// store of its own; the shipped store keeps its own resource id.
constexpr std::size_t kLargestLesson = 9'695'591;
constexpr UINT kSyntheticStore = 5001;
constexpr UINT kShippedStore = 5000;

double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    std::size_t const middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

struct Setup {
    Setup()
    {
        char pattern[] = "/tmp/extraction-bench-XXXXXX";
        folder = mkdtemp(pattern);
        platform::set_temp_path_for_testing(
            platform::TempPathMode::Fixed, CString::from_utf8(folder.string() + "/").str());
        lessons = sixteen_lessons(14, kLargestLesson);
        platform::ResourceTable::the().add_for_testing(
            L"RESDB", kSyntheticStore, build_store(lessons));
        WNDCLASSW wc {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"BenchOwner";
        RegisterClassW(&wc);
        owner = CreateWindowExW(
            0, L"BenchOwner", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    }
    ~Setup() { std::filesystem::remove_all(folder); }

    // Runs one extraction of lesson `index` to its completion message and closes the descriptor.
    double extract_seconds(CResDecode& store, int index)
    {
        auto start = Clock::now();
        store.Extract(index);
        if (HANDLE thread = store.m_hThread.load())
            WaitForSingleObject(thread, INFINITE);
        MSG msg;
        while (PeekMessageW(&msg, owner, 0, 0, PM_REMOVE))
            _close(static_cast<int>(msg.lParam));
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        store.Cancel();
        return seconds;
    }

    double plain_seconds(const std::vector<unsigned char>& bytes)
    {
        std::string path = (folder / "plain").string();
        auto start = Clock::now();
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        for (std::size_t done = 0; done < bytes.size(); done += CResDecode::kPieceSize) {
            std::size_t n = std::min<std::size_t>(CResDecode::kPieceSize, bytes.size() - done);
            if (write(fd, bytes.data() + done, n) != static_cast<ssize_t>(n))
                break;
        }
        close(fd);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        unlink(path.c_str());
        return seconds;
    }

    std::filesystem::path folder;
    std::vector<FixtureLesson> lessons;
    HWND owner { nullptr };
};

Setup& setup()
{
    static Setup s;
    return s;
}

// Extracts lesson `index` of `store` and writes `bytes` plainly, in turn; the iteration time is
// the extraction's. Counters: the medians of both and their ratio.
void extract_against_plain_writes(
    benchmark::State& state, CResDecode& store, int index, const std::vector<unsigned char>& bytes)
{
    std::vector<double> extracts;
    std::vector<double> plains;
    for (auto _ : state) {
        plains.push_back(setup().plain_seconds(bytes));
        extracts.push_back(setup().extract_seconds(store, index));
        state.SetIterationTime(extracts.back());
    }
    double const plain = median(plains);
    double const extract = median(extracts);
    state.counters["plain_median_ms"] = 1000 * plain;
    state.counters["extract_median_ms"] = 1000 * extract;
    state.counters["ratio_plain_over_extract"] = extract > 0 ? plain / extract : 0;
    state.counters["lesson_kb"] = static_cast<double>(bytes.size()) / 1000.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_ExtractLargestLessonAgainstPlainWrites(benchmark::State& state)
{
    CResDecode store(&setup().owner);
    store.m_nResID = kSyntheticStore;
    store.LoadIndex();
    extract_against_plain_writes(state, store, 14, setup().lessons[14].bytes);
}
BENCHMARK(BM_ExtractLargestLessonAgainstPlainWrites)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The largest lesson of the shipped store (by its bytes).
void BM_ExtractShippedLargestLessonAgainstPlainWrites(benchmark::State& state)
{
    CResDecode store(&setup().owner);
    store.m_nResID = kShippedStore;
    HRSRC resource = FindResourceW(nullptr, L"#5000", L"RESDB");
    const auto* bytes = resource
        ? static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, resource)))
        : nullptr;
    if (!bytes || !store.LoadIndex()) {
        state.SkipWithError("no shipped lesson store");
        return;
    }
    int largest = -1;
    LessonStoreEntry entry {};
    for (int index = 0; index < 16; ++index) {
        CString name;
        CResDecode::LessonIndexToName(index, name);
        auto found = store.m_mapIndex.find(name);
        if (found != store.m_mapIndex.end() && found->second.dwLength > entry.dwLength) {
            largest = index;
            entry = found->second;
        }
    }
    std::vector<unsigned char> const lesson(
        bytes + entry.dwOffset, bytes + entry.dwOffset + entry.dwLength);
    state.counters["lesson"] = largest;
    extract_against_plain_writes(state, store, largest, lesson);
}
BENCHMARK(BM_ExtractShippedLargestLessonAgainstPlainWrites)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

void BM_CancelWhileWriting(benchmark::State& state)
{
    CResDecode store(&setup().owner);
    store.m_nResID = kSyntheticStore;
    store.LoadIndex();
    double worst = 0;
    for (auto _ : state) {
        std::atomic<int> pieces { 0 };
        platform::set_write_hook_for_testing([&](int, unsigned) -> std::optional<int> {
            ++pieces;
            return std::nullopt;
        });
        store.Extract(14);
        while (pieces.load() < 3)
            std::this_thread::yield();
        auto start = Clock::now();
        store.Cancel();
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
        platform::set_write_hook_for_testing({});
        MSG msg;
        while (PeekMessageW(&msg, setup().owner, 0, 0, PM_REMOVE))
            _close(static_cast<int>(msg.lParam));
        DeleteFileW(CString::from_utf8((setup().folder / "data").string()));
    }
    state.counters["worst_us"] = worst * 1e6;
}
BENCHMARK(BM_CancelWhileWriting)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
