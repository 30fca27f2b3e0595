/*
 * The constructor copies the path, title and frame range; m_nLessonIndex keeps its default 0, and
 * SetFilePath replaces only the path.
 */
#include "content/MsgPlayData.h"

CMsgPlayData::CMsgPlayData(
    const CString& strFilePath, const CString& strTitle, int nStartFrame, int nEndFrame)
    : m_strFilePath(strFilePath)
    , m_strTitle(strTitle)
    , m_nStartFrame(nStartFrame)
    , m_nEndFrame(nEndFrame)
{
}

CMsgPlayData::~CMsgPlayData() = default;

void CMsgPlayData::SetFilePath(const CString& strFilePath)
{
    m_strFilePath = strFilePath;
}
