// The picture decoders' fuzz corpus, replayed through the fuzz entry.
#include "CorpusReplay.h"
#include "FuzzEntry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

TEST(PictureCorpus, EveryCorpusFileRunsThroughTheFuzzEntry)
{
    EXPECT_GE(test_support::replay_corpus(PICTURE_CORPUS_DIR, &picture_fuzz::run_one_input), 10);
}

TEST(PictureCorpus, SeedPicturesDecodeWithEveryFrame)
{
    // The hand-made seeds are pictures of each kind, drawn with every frame; a palette BMP is a
    // kind the reader refuses. Inputs the fuzzer finds are named crash-* and the like.
    const std::map<std::string, unsigned> frames { { "animated.gif", 3 }, { "palette.bmp", 0 } };
    int seeds = 0;
    for (const auto& file : std::filesystem::directory_iterator(PICTURE_CORPUS_DIR)) {
        const std::string name = file.path().filename().string();
        const std::string kind = file.path().extension().string();
        if (kind != ".png" && kind != ".jpg" && kind != ".gif" && kind != ".bmp")
            continue;
        SCOPED_TRACE(name);
        const auto bytes = test_support::read_bytes(file.path());
        auto expected = frames.find(name);
        EXPECT_EQ(picture_fuzz::draw_picture(bytes.data(), bytes.size()),
            expected == frames.end() ? 1u : expected->second);
        ++seeds;
    }
    EXPECT_GE(seeds, 10);
}
