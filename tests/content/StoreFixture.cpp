/*
 * Builds lesson stores byte by byte in the layout the store reader checks. A 24-byte header holds
 * the magic as the low bytes of UTF-16 characters in bytes 0 to 17, and the directory's offset in
 * bytes 20 to 23. The lessons' data follow back to back from byte 24. A directory closes the
 * store: a count, then one 536-byte entry per lesson. sixteen_lessons supplies names and distinct
 * byte patterns. put_u32 and get_u32 read and write the little-endian fields that the tests also
 * use to damage a store.
 */
#include "StoreFixture.h"

std::vector<std::string> lesson_names()
{
    return { "LessonOne", "LessonTwo", "LessonThree", "LessonFour", "LessonFive", "LessonSix",
        "LessonSeven", "LessonEight", "LessonNine", "LessonTen", "LessonEleven", "LessonTwelve",
        "LessonThirteen", "LessonFourteen", "LessonFifteen", "LessonSixteen" };
}

std::vector<unsigned char> lesson_pattern(int index, std::size_t length)
{
    std::vector<unsigned char> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(
            (i * 31 + static_cast<std::size_t>(index) * 7 + (i >> 9)) & 0xFF);
    return bytes;
}

void put_u32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t get_u32(const std::vector<unsigned char>& bytes, std::size_t at)
{
    // The top byte is widened before its shift; shifting an int-promoted byte of 0x80 or more left
    // by 24 would overflow int.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16)
        | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

std::vector<unsigned char> build_store(const std::vector<FixtureLesson>& lessons)
{
    std::size_t data = 0;
    for (auto const& lesson : lessons)
        data += lesson.bytes.size();
    std::size_t directory_size = 4 + lessons.size() * 536;
    // For sixteen lessons of 1000 + 37i bytes, the data take 20440 bytes and the store is 24 +
    // 20440 + 8580 = 29044 bytes. The directory then starts at byte 20464.
    std::vector<unsigned char> store(24 + data + directory_size, 0);
    const char magic[] = "DB_SWFRES";
    for (std::size_t i = 0; i < 9; ++i)
        store[2 * i] = static_cast<unsigned char>(magic[i]);
    std::size_t directory = store.size() - directory_size;
    put_u32(store, 20, static_cast<std::uint32_t>(directory));
    put_u32(store, directory, static_cast<std::uint32_t>(lessons.size()));
    std::size_t offset = 24;
    for (std::size_t k = 0; k < lessons.size(); ++k) {
        auto const& lesson = lessons[k];
        std::copy(lesson.bytes.begin(), lesson.bytes.end(),
            store.begin() + static_cast<std::ptrdiff_t>(offset));
        std::size_t entry = directory + 4 + k * 536;
        // A name is cut at 260 characters, and each character fills only the low byte of its
        // UTF-16 slot. This is enough for the ASCII names the tests use.
        for (std::size_t c = 0; c < lesson.name.size() && c < 260; ++c)
            store[entry + 2 * c] = static_cast<unsigned char>(lesson.name[c]);
        // Each entry holds the length at offset 520, the data offset at 524, and the third value
        // at 528, which starts out equal to the length.
        put_u32(store, entry + 520, static_cast<std::uint32_t>(lesson.bytes.size()));
        put_u32(store, entry + 524, static_cast<std::uint32_t>(offset));
        put_u32(store, entry + 528, static_cast<std::uint32_t>(lesson.bytes.size()));
        offset += lesson.bytes.size();
    }
    return store;
}

std::vector<FixtureLesson> sixteen_lessons(int big_index, std::size_t big_length)
{
    std::vector<FixtureLesson> lessons;
    auto names = lesson_names();
    for (int i = 0; i < 16; ++i) {
        // The default big_index of -1 matches no lesson, so all sixteen get small lengths.
        std::size_t length = i == big_index ? big_length : 1000 + static_cast<std::size_t>(i) * 37;
        lessons.push_back({ names[static_cast<std::size_t>(i)], lesson_pattern(i, length) });
    }
    return lessons;
}
