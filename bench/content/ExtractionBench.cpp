// Extraction of the largest lesson against a plain write loop of the same bytes into the same
// folder, and the time a cancel takes to return while the worker is writing.
#include "StoreFixture.h"
#include "content/ResDecode.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Resource.h"
#include "platform/kernel/Thread.h"
#include "platform/win/WinUser.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// A lesson as large as the largest this store format is made for (about 9.7 MB).
constexpr std::size_t kLargestLesson = 9'695'591;

struct Setup {
    Setup()
    {
        char pattern[] = "/tmp/extraction-bench-XXXXXX";
        folder = mkdtemp(pattern);
        platform::set_temp_path_for_testing(
            platform::TempPathMode::Fixed, CString::from_utf8(folder.string() + "/").str());
        lessons = sixteen_lessons(14, kLargestLesson);
        platform::ResourceTable::the().add_for_testing(L"RESDB", 5000, build_store(lessons));
        WNDCLASSW wc {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"BenchOwner";
        RegisterClassW(&wc);
        owner = CreateWindowExW(
            0, L"BenchOwner", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    }
    ~Setup() { std::filesystem::remove_all(folder); }

    // Runs one extraction to its completion message and closes the descriptor.
    double extract_seconds(CResDecode& store)
    {
        auto start = Clock::now();
        store.Extract(14);
        if (HANDLE thread = store.m_hThread.load())
            WaitForSingleObject(thread, INFINITE);
        MSG msg;
        while (PeekMessageW(&msg, owner, 0, 0, PM_REMOVE))
            _close(static_cast<int>(msg.lParam));
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        store.Cancel();
        return seconds;
    }

    double plain_seconds()
    {
        auto const& bytes = lessons[14].bytes;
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

void BM_ExtractLargestLessonAgainstPlainWrites(benchmark::State& state)
{
    CResDecode store(&setup().owner);
    store.LoadIndex();
    double extract_total = 0;
    double plain_total = 0;
    for (auto _ : state) {
        double plain = setup().plain_seconds();
        double extract = setup().extract_seconds(store);
        plain_total += plain;
        extract_total += extract;
        state.SetIterationTime(extract);
    }
    state.counters["plain_ms"] = 1000 * plain_total / static_cast<double>(state.iterations());
    state.counters["extract_ms"] = 1000 * extract_total / static_cast<double>(state.iterations());
    state.counters["ratio_plain_over_extract"] = plain_total / extract_total;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLargestLesson));
}
BENCHMARK(BM_ExtractLargestLessonAgainstPlainWrites)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_CancelWhileWriting(benchmark::State& state)
{
    CResDecode store(&setup().owner);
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
