// Replays the fuzz seed corpus (and any crash inputs added to it) through the fuzz entry, so
// every build checks them without clang.
#include "FuzzEntry.h"
#include "platform/flash/swf/Movie.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(SwfCorpus, EveryCorpusFileRunsThroughTheFuzzEntry)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SWF_CORPUS_DIR)) {
        if (!entry.is_regular_file())
            continue;
        auto bytes = platform::swf::read_whole_file(entry.path());
        ASSERT_TRUE(bytes.has_value()) << entry.path();
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(swf_fuzz::run_one_input(bytes.value().data(), bytes.value().size()), 0);
        ++files;
    }
    EXPECT_GE(files, 5);
}

TEST(SwfCorpus, SeedMoviesLoad)
{
    // The hand-made seeds are valid movies; inputs found by the fuzzer are named crash-* etc.
    for (const auto& entry : std::filesystem::directory_iterator(SWF_CORPUS_DIR)) {
        if (entry.path().extension() != ".swf")
            continue;
        auto movie = platform::swf::Movie::load_file(entry.path());
        EXPECT_TRUE(movie.has_value())
            << entry.path() << ": " << (movie ? "" : movie.error().detail);
    }
}
