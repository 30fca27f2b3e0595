// A play request: what the user asked to play, a whole lesson or one knowledge point.
#pragma once

#include "platform/base/CString.h"

class CMsgPlayData {
public:
    CMsgPlayData(
        const CString& strFilePath, const CString& strTitle, int nStartFrame, int nEndFrame);
    CMsgPlayData(const CMsgPlayData&) = default;
    CMsgPlayData& operator=(const CMsgPlayData&) = default;
    virtual ~CMsgPlayData();

    void SetFilePath(const CString& strFilePath);

    int m_nLessonIndex { 0 };
    CString m_strFilePath;
    CString m_strTitle;
    int m_nStartFrame { 0 };
    // 0 means to the end of the cartoon.
    int m_nEndFrame { 0 };
};
