// libFuzzer target over the lesson store's directory and the extraction of each lesson.
#include "FuzzEntry.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return store_fuzz::run_one_input(data, size);
}
