// Wide text: formatting with wide %s, trimming and search, conversions, _wtoi.
#include "platform/base/CString.h"

#include <gtest/gtest.h>

TEST(CString, FormatTakesWideTextForPercentS)
{
    CString path;
    path.Format(L"%s/%s", L"/tmp/x", L"data");
    EXPECT_EQ(path, L"/tmp/x/data");
    CString name;
    name.Format(L"#%u", 5000u);
    EXPECT_EQ(name, L"#5000");
    CString mixed;
    // 2.25 is exact in binary, so %.1f rounds the tie to even, giving 2.2, padded with zeros to
    // width 5. %-3s pads "a" on the right to three characters.
    mixed.Format(L"%d|%05.1f|%x|%c|%%|%-3s|", -7, 2.25, 255u, L'棋', L"a");
    EXPECT_EQ(mixed, L"-7|002.2|ff|棋|%|a  |");
}

TEST(CString, TrimLeftReverseFindAndCompare)
{
    CString folder(L"/tmp/tovanel//");
    folder.TrimRight(L'/');
    EXPECT_EQ(folder, L"/tmp/tovanel");
    // ReverseFind gives the index of the last '/', which Left then takes as a length. Left with a
    // count past the end returns the whole string.
    EXPECT_EQ(folder.ReverseFind(L'/'), 4);
    EXPECT_EQ(folder.Left(folder.ReverseFind(L'/')), L"/tmp");
    EXPECT_EQ(CString(L"abc").Left(10), L"abc");
    // Ordinal comparison: 'g' sorts before 'l', and upper case before lower.
    EXPECT_TRUE(CString(L"LessonEight") < CString(L"LessonEleven"));
    EXPECT_TRUE(CString(L"Lesson") < CString(L"lesson")); // ordinal, with case
}

TEST(CString, ConvertsUtf8AndUtf16le)
{
    const char* utf8 = "第十一课：常见死活（上）";
    CString wide = CString::from_utf8(utf8);
    // Each of the 12 characters is a single UTF-16 unit, and the conversion back restores the
    // bytes exactly.
    EXPECT_EQ(wide.GetLength(), 12);
    EXPECT_EQ(wide.to_utf8(), utf8);

    const unsigned char units[]
        = { 'L', 0, 'e', 0, 0x2D, 0x68, 0x3D, 0xD8, 0x00, 0xDE, 0, 0, 'x', 0 };
    CString decoded = CString::from_utf16le(units, 7);
    EXPECT_EQ(decoded, CString(L"Le\x682D\x1F600")); // stops at the NUL, joins the surrogate pair
    // A stray 0xFF byte becomes the replacement character U+FFFD.
    EXPECT_EQ(CString::from_utf8("\xFF"
                                 "a")
                  .GetAt(0),
        L'\xFFFD');
}

TEST(CString, WtoiFollowsTheRuntime)
{
    struct Case {
        const wchar_t* text;
        int value;
    } const cases[] = {
        { L"12", 12 },
        { L" 12a", 12 },
        { L"abc", 0 },
        { L"", 0 },
        { L"-636", -636 },
        { L"+7", 7 },
        { L"\t\n 42", 42 },
        { L"99999999999", 2147483647 },
        { L"-99999999999", -2147483647 - 1 },
    };
    // _wtoi skips leading whitespace, takes one sign, stops at the first non-digit, and clamps
    // overflow to INT_MAX or INT_MIN.
    for (auto const& c : cases)
        EXPECT_EQ(_wtoi(c.text), c.value) << CString(c.text).to_utf8();
}
