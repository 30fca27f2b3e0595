// Packs the sixteen lesson cartoons into the lesson store the program carries.
//
//   storepack OUTPUT LessonOne.swf LessonTwo.swf ... LessonSixteen.swf
//
// Layout (all integers little-endian u32, names UTF-16LE):
//   0      magic "DB_SWFRES" and one NUL code unit (20 bytes)
//   20     directory offset = size - 8,580
//   24     lesson data: the cartoons one after the other, in directory order, no gaps
//   size - 8,580   entry count (16), then sixteen 536-byte entries:
//          name (260 code units, NUL-padded), length, offset of the first byte from the start of
//          the store, bytes stored (= length), reserved (0)
// The entries stand in ascending ordinal order of their names.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const kNames[16]
    = { "LessonOne", "LessonTwo", "LessonThree", "LessonFour", "LessonFive", "LessonSix",
          "LessonSeven", "LessonEight", "LessonNine", "LessonTen", "LessonEleven", "LessonTwelve",
          "LessonThirteen", "LessonFourteen", "LessonFifteen", "LessonSixteen" };

constexpr std::size_t kEntrySize = 536;
constexpr std::size_t kDirectorySize = 4 + 16 * kEntrySize;

void put_u32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

bool read_file(const char* path, std::vector<unsigned char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 18) {
        std::fprintf(stderr, "usage: storepack OUTPUT LESSON1.swf ... LESSON16.swf\n");
        return 2;
    }
    std::vector<std::vector<unsigned char>> lessons(16);
    for (int i = 0; i < 16; ++i) {
        if (!read_file(argv[i + 2], lessons[static_cast<std::size_t>(i)])) {
            std::fprintf(stderr, "storepack: cannot read %s\n", argv[i + 2]);
            return 1;
        }
    }

    std::vector<int> order(16);
    for (int i = 0; i < 16; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::sort(order.begin(), order.end(),
        [](int a, int b) { return std::string(kNames[a]) < std::string(kNames[b]); });

    std::size_t data_size = 0;
    for (auto const& lesson : lessons)
        data_size += lesson.size();
    std::size_t total = 24 + data_size + kDirectorySize;
    if (total > 0xFFFFFFFFu) {
        std::fprintf(stderr, "storepack: the lessons do not fit a 32-bit store\n");
        return 1;
    }

    std::vector<unsigned char> store(total, 0);
    const char magic[] = "DB_SWFRES";
    for (std::size_t i = 0; i < 9; ++i)
        store[2 * i] = static_cast<unsigned char>(magic[i]);
    std::size_t directory = total - kDirectorySize;
    put_u32(store, 20, static_cast<std::uint32_t>(directory));
    put_u32(store, directory, 16);

    std::size_t offset = 24;
    for (std::size_t slot = 0; slot < 16; ++slot) {
        int index = order[slot];
        auto const& lesson = lessons[static_cast<std::size_t>(index)];
        std::copy(
            lesson.begin(), lesson.end(), store.begin() + static_cast<std::ptrdiff_t>(offset));
        std::size_t entry = directory + 4 + slot * kEntrySize;
        for (std::size_t c = 0; kNames[index][c]; ++c)
            store[entry + 2 * c] = static_cast<unsigned char>(kNames[index][c]);
        put_u32(store, entry + 520, static_cast<std::uint32_t>(lesson.size()));
        put_u32(store, entry + 524, static_cast<std::uint32_t>(offset));
        put_u32(store, entry + 528, static_cast<std::uint32_t>(lesson.size()));
        put_u32(store, entry + 532, 0);
        offset += lesson.size();
    }

    std::string temp = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(store.data()),
            static_cast<std::streamsize>(store.size()));
        if (!out) {
            std::remove(temp.c_str());
            std::fprintf(stderr, "storepack: cannot write %s\n", argv[1]);
            return 1;
        }
    }
    if (std::rename(temp.c_str(), argv[1]) != 0) {
        std::remove(temp.c_str());
        std::fprintf(stderr, "storepack: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
