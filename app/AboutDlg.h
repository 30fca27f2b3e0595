// The About box: the course's picture, welcome and description lines, the maker's line with the
// version, a rights notice and a web link that opens the maker's web address.
#pragma once

#include "items/ResImage.h"
#include "items/Text.h"
#include "platform/mfc/Afx.h"

class CAboutDlg : public CDialogEx {
    DECLARE_DYNAMIC(CAboutDlg)

public:
    // No parent of its own: the application's main window becomes its owner.
    CAboutDlg();
    ~CAboutDlg() override;

    // The maker's web domain (the link's text) and the address the link opens.
    static const wchar_t* const kWebDomain;
    static const wchar_t* const kWebAddress;
    // The maker's company name, at the head of the maker's line.
    static const wchar_t* const kMakerName;
    // The rights notice; its run of 15 blanks lies under the link.
    static const wchar_t* const kRightsNotice;

    CResImage m_image; // "JPG" 154, drawn at (14, 14) 230 x 230
    CText m_link; // the web link, item IDC_WEB_LINK

protected:
    // Sets the link up (text, 10 points, blue, red on hover, underlined hand-cursor link at
    // (370, 152) 60 x 20) and loads the picture.
    BOOL OnInitDialog() override;

    afx_msg void OnPaint();
    // Each runs the default processing, then hands the link the event (no capture, no leave
    // tracking, no double clicks).
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    // The link was clicked: the shell opens the web address; the box stays open.
    afx_msg void OnOpenWebSite();
    DECLARE_MESSAGE_MAP()

private:
    void DrawTexts(Gdiplus::Graphics* g);
};
