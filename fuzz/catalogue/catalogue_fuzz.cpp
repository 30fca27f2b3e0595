// libFuzzer target over the catalogue reader and both catalogue pages built from it.
#include "FuzzEntry.h"

#include <cstddef>
#include <cstdint>

// The font libraries keep their caches for the whole process: not leaks of the code under test.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz.so\nleak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return catalogue_fuzz::run_one_input(data, size);
}
