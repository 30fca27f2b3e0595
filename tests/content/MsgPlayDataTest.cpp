// The play request: construction, copying and the path the receiver fills in.
#include "content/MsgPlayData.h"

#include <gtest/gtest.h>

#include <memory>

TEST(CMsgPlayData, CopiesMemberByMemberAndTakesItsPathLater)
{
    auto request = std::make_unique<CMsgPlayData>(CString(), CString(L"《棋盘歌》"), 2640, 3000);
    request->m_nLessonIndex = 0;
    EXPECT_TRUE(request->m_strFilePath.IsEmpty());
    request->SetFilePath(L"/tmp/tovanel-1/data");

    CMsgPlayData copy(*request);
    request.reset(); // the receiver frees the posted request; the player's copy lives on
    EXPECT_EQ(copy.m_strFilePath, L"/tmp/tovanel-1/data");
    EXPECT_EQ(copy.m_strTitle, L"《棋盘歌》");
    EXPECT_EQ(copy.m_nStartFrame, 2640);
    EXPECT_EQ(copy.m_nEndFrame, 3000);

    CMsgPlayData whole(CString(), CString(L"第一课：什么是围棋"), 0, 0);
    EXPECT_EQ(whole.m_nLessonIndex, 0);
    EXPECT_EQ(whole.m_nEndFrame, 0) << "0 means to the end of the cartoon";
}
