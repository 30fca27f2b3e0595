// Resources by (type, id): "#n" names, integer ids, type names without case, test fixtures.
#include "platform/kernel/Resource.h"

#include "platform/base/CString.h"

#include <gtest/gtest.h>

namespace {
// Emptying the shared table after every test keeps entries added by one test from being found by
// the next.
struct ResourceTest : ::testing::Test {
    void TearDown() override { platform::ResourceTable::the().reset_for_testing(); }
};
} // namespace

TEST_F(ResourceTest, FindsByHashNameOrIntegerIdAndTypeWithoutCase)
{
    // The entry is added under the upper-case type name with three bytes, so the size check below
    // expects 3 and the third byte expects 3.
    platform::ResourceTable::the().add_for_testing(L"RESDB", 5000, { 1, 2, 3 });
    HRSRC byName = FindResourceW(nullptr, L"#5000", L"resdb");
    // The integer-id form and the real module handle must lead to the very same handle as the
    // "#5000" name with a lower-case type.
    HRSRC byId = FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(5000), L"RESDB");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName, byId);
    EXPECT_EQ(SizeofResource(nullptr, byName), 3u);
    auto const* bytes
        = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, byName)));
    EXPECT_EQ(bytes[2], 3);
}

TEST_F(ResourceTest, MissingOrMalformedNamesFindNothing)
{
    platform::ResourceTable::the().add_for_testing(L"XML", 5000, { 'x' });
    // Each name must miss: a different id, a decimal string without '#', a bare '#', a non-digit
    // among digits, and a number above any 16-bit id.
    for (const wchar_t* name : { L"#5001", L"5000", L"#", L"#50a0", L"#99999999" })
        EXPECT_EQ(FindResourceW(nullptr, name, L"XML"), nullptr) << CString(name).to_utf8();
    EXPECT_EQ(FindResourceW(nullptr, L"#5000", L"PNG"), nullptr);
    // A null resource handle must pass through LoadResource and LockResource and still come out
    // null.
    EXPECT_EQ(LockResource(LoadResource(nullptr, nullptr)), nullptr);
}

TEST_F(ResourceTest, IntegerTypesMapToTheirNames)
{
    platform::ResourceTable::the().add_for_testing(L"BITMAP", 133, { 'B', 'M' });
    // RT_BITMAP is an integer type, yet it finds the entry added under the name "BITMAP";
    // resource_bytes below accepts the lower-case name too.
    EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(133), RT_BITMAP), nullptr);
    auto bytes = platform::resource_bytes(L"bitmap", 133);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 2u);
    // Once the entry is removed, asking by the integer type gives an empty result rather than
    // stale bytes.
    platform::ResourceTable::the().remove_for_testing(L"BITMAP", 133);
    EXPECT_FALSE(platform::resource_bytes(RT_BITMAP, 133));
}
