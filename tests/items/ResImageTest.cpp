// The resource image holder: loading, the failures that leave it empty, reloading and release.
#include "items/ResImage.h"

#include "Fixtures.h"
#include "platform/kernel/Resource.h"

#include <gtest/gtest.h>

namespace {

// Registers bytes under a type and id in the resource table, where LoadFromResource and
// resource_bytes look them up.
void add_resource(const wchar_t* type, unsigned id, std::vector<BYTE> bytes)
{
    platform::ResourceTable::the().add_for_testing(type, id, std::move(bytes));
}

void add_picture(unsigned id, int width, int height)
{
    add_resource(
        L"PNG", id, items_test::make_png(width, height, [](int, int) { return 0xFF102030u; }));
}

// A good load keeps both the decoded image and a global block whose size equals the resource's
// byte count.
TEST(CResImage, LoadsAPictureResourceAndKeepsItsBlock)
{
    add_picture(7001, 12, 5);
    CResImage holder;
    ASSERT_TRUE(holder.LoadFromResource(L"PNG", 7001));
    ASSERT_NE(holder.m_pImage, nullptr);
    EXPECT_EQ(holder.m_pImage->GetWidth(), 12u);
    EXPECT_EQ(holder.m_pImage->GetHeight(), 5u);
    ASSERT_NE(holder.m_hGlobal, nullptr);
    EXPECT_EQ(GlobalSize(holder.m_hGlobal), platform::resource_bytes(L"PNG", 7001)->size());
    EXPECT_TRUE(holder.IsLoaded());
}

// Each case first loads a good picture, then fails. This shows that a failure releases what was
// held rather than merely leaving an empty holder empty. The failures cover a missing id, a wrong
// type, non-picture bytes, an empty resource, and a picture cut to half its bytes.
TEST(CResImage, FailuresLeaveTheHolderEmpty)
{
    struct Case {
        const char* what;
        const wchar_t* type;
        unsigned id;
    };
    add_resource(L"PNG", 7101, { 'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c' });
    add_resource(L"PNG", 7102, {});
    auto truncated = items_test::make_png(8, 8, [](int, int) { return 0xFFFFFFFFu; });
    truncated.resize(truncated.size() / 2);
    add_resource(L"PNG", 7103, truncated);
    add_picture(7104, 4, 4);
    const Case cases[] = {
        { "missing id", L"PNG", 7199 },
        { "missing type", L"JPG", 7104 },
        { "bytes that are not a picture", L"PNG", 7101 },
        { "empty resource", L"PNG", 7102 },
        { "truncated picture", L"PNG", 7103 },
    };
    for (const auto& c : cases) {
        CResImage holder;
        ASSERT_TRUE(holder.LoadFromResource(L"PNG", 7104));
        // The id is narrowed to WORD; all ids here fit in 16 bits.
        EXPECT_FALSE(holder.LoadFromResource(c.type, static_cast<WORD>(c.id))) << c.what;
        EXPECT_EQ(holder.m_pImage, nullptr) << c.what;
        EXPECT_EQ(holder.m_hGlobal, nullptr) << c.what;
        EXPECT_FALSE(holder.IsLoaded()) << c.what;
    }
}

// A failed load frees the block held from before: GlobalSize on the old handle reads 0. A second
// successful load replaces the first image, so the 6 x 9 picture is what remains.
TEST(CResImage, ReloadingReleasesTheFirstImageAndBlock)
{
    add_picture(7201, 16, 4);
    add_picture(7202, 6, 9);
    CResImage holder;
    ASSERT_TRUE(holder.LoadFromResource(L"PNG", 7201));
    HGLOBAL first = holder.m_hGlobal;
    EXPECT_FALSE(holder.LoadFromResource(L"PNG", 7299)); // a missing resource allocates nothing
    EXPECT_EQ(GlobalSize(first), 0u);

    ASSERT_TRUE(holder.LoadFromResource(L"PNG", 7201));
    ASSERT_TRUE(holder.LoadFromResource(L"PNG", 7202));
    EXPECT_EQ(holder.m_pImage->GetWidth(), 6u);
    EXPECT_EQ(holder.m_pImage->GetHeight(), 9u);
}

TEST(CResImage, EmptyHolderIsNotLoaded)
{
    CResImage holder;
    EXPECT_FALSE(holder.IsLoaded());
}

// The block's handle is kept past the holder's scope, so GlobalSize can show the destructor freed
// it.
TEST(CResImage, DestructionFreesTheBlock)
{
    add_picture(7301, 3, 3);
    HGLOBAL block = nullptr;
    {
        CResImage holder;
        ASSERT_TRUE(holder.LoadFromResource(L"PNG", 7301));
        block = holder.m_hGlobal;
        ASSERT_NE(GlobalSize(block), 0u);
    }
    EXPECT_EQ(GlobalSize(block), 0u);
}

} // namespace
