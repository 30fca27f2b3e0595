// The lesson store's fuzz corpus, replayed through the fuzz entry.
#include "CorpusReplay.h"
#include "FuzzEntry.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Resource.h"

#include <gtest/gtest.h>

TEST(StoreCorpus, EveryCorpusFileRunsThroughTheFuzzEntry)
{
    EXPECT_GE(test_support::replay_corpus(STORE_CORPUS_DIR, &store_fuzz::run_one_input), 4);
    platform::ResourceTable::the().reset_for_testing();
    platform::set_temp_path_for_testing(platform::TempPathMode::Private);
}
