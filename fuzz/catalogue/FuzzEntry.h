// The fuzz entry shared by the libFuzzer target and the corpus replay test.
#pragma once

#include <cstddef>
#include <cstdint>

namespace catalogue_fuzz {

// Takes `size` bytes as the lesson catalogue and builds both pages from it, the lesson grid and
// the knowledge-point page, at the home window's size: loads, lays out, draws, moves the
// selection and scrolls, draws again. Returns 0 always; any fault shows up as a crash or a
// sanitizer report. Leaves the catalogue resource set to the bytes.
int run_one_input(const std::uint8_t* data, std::size_t size);

} // namespace catalogue_fuzz
