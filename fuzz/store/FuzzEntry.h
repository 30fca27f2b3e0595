// The fuzz entry shared by the libFuzzer target and the corpus replay test.
#pragma once

#include <cstddef>
#include <cstdint>

namespace store_fuzz {

// Takes `size` bytes as the lesson store, reads its directory and writes every lesson it lists
// into a scratch file, then checks the file: exactly the lesson's bytes from the data area, or
// nothing. Returns 0; a wrong file traps, any other fault shows up as a crash or a sanitizer
// report. Leaves the store resource and the temporary folder set for the scratch folder.
int run_one_input(const std::uint8_t* data, std::size_t size);

} // namespace store_fuzz
