// The catalogue's fuzz corpus, replayed through the fuzz entry (both pages built from each file).
#include "CorpusReplay.h"
#include "FuzzEntry.h"
#include "platform/kernel/Resource.h"

#include <gtest/gtest.h>

TEST(CatalogueCorpus, EveryCorpusFileRunsThroughTheFuzzEntry)
{
    EXPECT_GE(test_support::replay_corpus(CATALOGUE_CORPUS_DIR, &catalogue_fuzz::run_one_input), 4);
    platform::ResourceTable::the().reset_for_testing();
}
