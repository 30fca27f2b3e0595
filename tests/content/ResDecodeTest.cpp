// The lesson store's header and directory checks, and the lesson names.
#include "content/ResDecode.h"

#include "StoreFixture.h"
#include "platform/kernel/Resource.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixture for the store tests. `install` puts a byte store in the resource table as "RESDB" 5000
// before a CResDecode is built. TearDown clears the table so that no store carries over into the
// next test.
struct ResDecodeTest : ::testing::Test {
    void TearDown() override { platform::ResourceTable::the().reset_for_testing(); }
    void install(std::vector<unsigned char> store)
    {
        platform::ResourceTable::the().add_for_testing(L"RESDB", 5000, std::move(store));
    }
    // Each CResDecode gets this handle's address; the handle itself stays null in every test here.
    HWND owner { nullptr };
};

std::size_t directory_of(const std::vector<unsigned char>& store)
{
    // A sixteen-entry store ends with its directory: a 4-byte count and sixteen 536-byte entries,
    // 4 + 16 × 536 = 8580 bytes. The offset is right only for stores of exactly sixteen entries.
    return store.size() - 8580;
}

} // namespace

TEST_F(ResDecodeTest, ValidStoreFillsTheDirectoryAndTheTotal)
{
    auto lessons = sixteen_lessons();
    auto bytes = build_store(lessons);
    // The total sums the entries' third values, which need not be the lengths.
    const std::size_t third = directory_of(bytes) + 4 + 9 * 536 + 528;
    // The third value sits 528 bytes into an entry, and 9 × 536 picks the tenth entry. Raising it
    // by 5000 while every length stays the same lets the total and the length check below tell the
    // two fields apart.
    put_u32(bytes, third, get_u32(bytes, third) + 5000);
    install(bytes);
    CResDecode store(&owner);
    ASSERT_TRUE(store.LoadIndex());
    EXPECT_EQ(store.m_mapIndex.size(), 16u);
    DWORD total = 5000;
    for (auto const& lesson : lessons)
        total += static_cast<DWORD>(lesson.bytes.size());
    EXPECT_EQ(store.m_dwStoreTotal, total);
    EXPECT_EQ(store.m_mapIndex.at(L"LessonSixteen").dwLength, lessons[15].bytes.size());
}

// Every check in the header is exact: the directory offset at byte 20 (one off either way fails),
// a count of sixteen, the magic's case, the NUL after it at byte 18, and a size of at least 24 +
// 8580 = 8604 bytes (8603 is one short). A refused store leaves no entries, a zero total, and an
// Extract that returns no path.
TEST_F(ResDecodeTest, DamagedStoresAreRefusedWithAnEmptyDirectory)
{
    using Damage = std::function<void(std::vector<unsigned char>&)>;
    struct Case {
        const char* what;
        Damage damage;
    } const cases[] = {
        { "offset one more", [](auto& s) { put_u32(s, 20, get_u32(s, 20) + 1); } },
        { "offset one less", [](auto& s) { put_u32(s, 20, get_u32(s, 20) - 1); } },
        { "count 15", [](auto& s) { put_u32(s, directory_of(s), 15); } },
        { "count 17", [](auto& s) { put_u32(s, directory_of(s), 17); } },
        { "magic without its NUL", [](auto& s) { s[18] = 'X'; } },
        { "magic in another case", [](auto& s) { s[0] = 'd'; } },
        { "shorter than header and directory", [](auto& s) { s.resize(8603); } },
        { "empty", [](auto& s) { s.clear(); } },
    };
    for (auto const& c : cases) {
        auto bytes = build_store(sixteen_lessons());
        c.damage(bytes);
        install(bytes);
        CResDecode store(&owner);
        EXPECT_FALSE(store.LoadIndex()) << c.what;
        EXPECT_TRUE(store.m_mapIndex.empty()) << c.what;
        EXPECT_EQ(store.m_dwStoreTotal, 0u) << c.what;
        EXPECT_TRUE(store.Extract(0).IsEmpty()) << c.what;
    }
    // With no "RESDB" resource at all, LoadIndex fails too.
    platform::ResourceTable::the().remove_for_testing(L"RESDB", 5000);
    CResDecode missing(&owner);
    EXPECT_FALSE(missing.LoadIndex());
}

TEST_F(ResDecodeTest, NamesAreReadToTheirNulAndLaterDuplicatesWin)
{
    auto lessons = sixteen_lessons();
    lessons[3].name = "LessonTwo"; // LessonFour goes missing; the later LessonTwo wins
    lessons[5].name = "lessonsix"; // another case: kept, but no index names it
    auto bytes = build_store(lessons);
    // This is the eighth entry, LessonEight: eleven UTF-16 characters and then a NUL at character
    // 11. "Teen" goes into characters 12 to 15, so a reader that went past the NUL would get a
    // different name than the one expected.
    std::size_t entry7 = directory_of(bytes) + 4 + 7 * 536;
    const char remnant[] = "Teen"; // remnants after the NUL mean nothing
    for (std::size_t c = 0; c < 4; ++c)
        bytes[entry7 + 2 * (12 + c)] = static_cast<unsigned char>(remnant[c]);
    install(bytes);

    CResDecode store(&owner);
    ASSERT_TRUE(store.LoadIndex());
    // Sixteen entries with one name used twice give fifteen keys.
    EXPECT_EQ(store.m_mapIndex.size(), 15u);
    EXPECT_EQ(store.m_mapIndex.count(L"LessonFour"), 0u);
    EXPECT_EQ(store.m_mapIndex.at(L"LessonTwo").dwLength, lessons[3].bytes.size());
    EXPECT_EQ(store.m_mapIndex.count(L"lessonsix"), 1u);
    EXPECT_EQ(store.m_mapIndex.count(L"LessonEight"), 1u);
    // Index 3 names LessonFour, which no entry carries any more. Index 5 names LessonSix, which
    // only matches "lessonsix" with a different case. So both extractions give no path.
    EXPECT_TRUE(store.Extract(3).IsEmpty());
    EXPECT_TRUE(store.Extract(5).IsEmpty());
}

TEST_F(ResDecodeTest, LoadingTwiceRebuildsTheDirectory)
{
    install(build_store(sixteen_lessons()));
    CResDecode store(&owner);
    ASSERT_TRUE(store.LoadIndex());
    DWORD first = store.m_dwStoreTotal;
    ASSERT_TRUE(store.LoadIndex());
    EXPECT_EQ(store.m_dwStoreTotal, first);
    EXPECT_EQ(store.m_mapIndex.size(), 16u);

    auto damaged = build_store(sixteen_lessons());
    put_u32(damaged, directory_of(damaged), 15);
    install(damaged);
    // A reload that fails clears the whole directory and the total. Nothing from the earlier
    // successful load is kept.
    EXPECT_FALSE(store.LoadIndex());
    EXPECT_TRUE(store.m_mapIndex.empty()) << "a failed reload keeps nothing of the old directory";
    EXPECT_EQ(store.m_dwStoreTotal, 0u);
}

TEST(CResDecodeNames, IndicesZeroToFifteenNameTheLessons)
{
    struct Case {
        int index;
        const wchar_t* name;
    } const cases[] = { { 0, L"LessonOne" }, { 7, L"LessonEight" }, { 12, L"LessonThirteen" },
        { 15, L"LessonSixteen" }, { 16, nullptr }, { -1, nullptr }, { -2147483647 - 1, nullptr } };
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    // Any index outside 0 to 15 returns FALSE and leaves `name` as it was.
    for (auto const& c : cases) {
        CString name(L"untouched");
        EXPECT_EQ(CResDecode::LessonIndexToName(c.index, name), c.name ? TRUE : FALSE) << c.index;
        EXPECT_EQ(name, c.name ? c.name : L"untouched") << c.index;
    }
}
