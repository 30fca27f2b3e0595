// Replays a fuzz seed corpus (and any crash inputs added to it) through its fuzz entry, so every
// build checks them without clang.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace test_support {

using FuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Runs every regular file of `folder` through `entry`, each expected to return 0; the number of
// files run.
inline int replay_corpus(const std::filesystem::path& folder, FuzzEntry entry)
{
    int files = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (!file.is_regular_file())
            continue;
        SCOPED_TRACE(file.path().string());
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes { std::istreambuf_iterator<char>(in),
            std::istreambuf_iterator<char>() };
        EXPECT_EQ(entry(bytes.data(), bytes.size()), 0);
        ++files;
    }
    return files;
}

} // namespace test_support
