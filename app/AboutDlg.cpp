// The About box: fixed-pixel drawing with GDI+ into a back buffer, and the web link item.
#include "app/AboutDlg.h"

#include "app/Resource.h"
#include "items/InterfaceFont.h"
#include "platform/win/ShellApi.h"

#include <string>

// The link's displayed text, set on the link in OnInitDialog; kWebAddress below is what
// OnOpenWebSite hands to the shell when the link is clicked.
const wchar_t* const CAboutDlg::kWebDomain = L"qz.test";
const wchar_t* const CAboutDlg::kWebAddress = L"https://qz.test/";
// 晨星棋趣工作室
const wchar_t* const CAboutDlg::kMakerName = L"\u6668\u661F\u68CB\u8DA3\u5DE5\u4F5C\u5BA4";
// "版权所有  官方网址：" + 15 blanks (under the link) + "© 2024 晨星棋趣工作室"
const wchar_t* const CAboutDlg::kRightsNotice
    = L"\u7248\u6743\u6240\u6709  \u5B98\u65B9\u7F51\u5740\uFF1A"
      L"               "
      L"\u00A9 2024 \u6668\u661F\u68CB\u8DA3\u5DE5\u4F5C\u5BA4";

namespace {

// One fixed line of the About box: the text, its font size in points, its ARGB colour and its top
// in client pixels; every line starts at kTextLeft.
struct TextLine {
    const wchar_t* text;
    Gdiplus::REAL size;
    ARGB colour;
    int top;
};

// The fixed lines; the maker's line and the rights notice are drawn after them.
constexpr TextLine kLines[] = {
    // 您好，欢迎加入Tovanel少儿围棋俱乐部！
    { L"\u60A8\u597D\uFF0C\u6B22\u8FCE\u52A0\u5165Tovanel\u5C11\u513F\u56F4\u68CB\u4FF1\u4E50"
      L"\u90E8\uFF01",
        11.0f, 0xFF000000, 14 },
    // Tovanel围棋致力于探索围棋教育的新思维、新
    { L"Tovanel\u56F4\u68CB\u81F4\u529B\u4E8E\u63A2\u7D22\u56F4\u68CB\u6559\u80B2\u7684\u65B0"
      L"\u601D\u7EF4\u3001\u65B0",
        11.0f, 0xFF000000, 44 },
    // 理念、新形式，把国学思想和数学常识融合
    { L"\u7406\u5FF5\u3001\u65B0\u5F62\u5F0F\uFF0C\u628A\u56FD\u5B66\u601D\u60F3\u548C\u6570"
      L"\u5B66\u5E38\u8BC6\u878D\u5408",
        11.0f, 0xFF000000, 64 },
    // 于围棋动画教学中，让孩子从围棋学习中收
    { L"\u4E8E\u56F4\u68CB\u52A8\u753B\u6559\u5B66\u4E2D\uFF0C\u8BA9\u5B69\u5B50\u4ECE\u56F4"
      L"\u68CB\u5B66\u4E60\u4E2D\u6536",
        11.0f, 0xFF000000, 84 },
    // 获与众不同的成长体验。
    { L"\u83B7\u4E0E\u4F17\u4E0D\u540C\u7684\u6210\u957F\u4F53\u9A8C\u3002", 11.0f, 0xFF000000,
        104 },
};

// The text column starts at x = 254, just right of the picture drawn at x = 14 with width 230
// (ending at 244). Each line gets a 20-pixel-high layout box, and the tops run 14, 44, 64, 84,
// 104, then 134 for the maker's line and 152 for the rights notice.
constexpr int kTextLeft = 254;
constexpr int kTextWidth = 320;
constexpr int kTextHeight = 20;
constexpr int kMakerTop = 134;
constexpr int kRightsTop = 152;
constexpr ARGB kMakerColour = 0xFF303030;

// Creates a new font on every call. When CreateInterfaceFont gives nothing, the line is skipped
// without any error. The length -1 tells GDI+ the text is null-terminated.
void draw_line(Gdiplus::Graphics* g, const wchar_t* text, Gdiplus::REAL size, ARGB colour, int top)
{
    auto font = CreateInterfaceFont(size);
    if (!font)
        return;
    Gdiplus::StringFormat format(0, LANG_NEUTRAL);
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetTrimming(Gdiplus::StringTrimmingNone);
    Gdiplus::SolidBrush brush { Gdiplus::Color(colour) };
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(kTextLeft),
        static_cast<Gdiplus::REAL>(top), static_cast<Gdiplus::REAL>(kTextWidth),
        static_cast<Gdiplus::REAL>(kTextHeight));
    g->DrawString(text, -1, font.get(), layout, &format, &brush);
}

} // namespace

IMPLEMENT_DYNAMIC(CAboutDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CAboutDlg, CDialogEx)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
ON_BN_CLICKED(IDC_WEB_LINK, &CAboutDlg::OnOpenWebSite)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg()
    : CDialogEx(IDD_ABOUTBOX, nullptr)
    , m_link(&m_hWnd)
{
}

CAboutDlg::~CAboutDlg() = default;

// The base class runs first so the dialog window exists. m_link only holds the address of m_hWnd
// (see the constructor) and reads it at each use. The link's rect shares the rights notice's top
// (152), so it lands on the notice's run of blanks. If the picture fails to load, OnPaint draws
// the box without it.
BOOL CAboutDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_link.m_nID = IDC_WEB_LINK;
    m_link.SetText(kWebDomain);
    m_link.m_fFontSize = 10.0f;
    m_link.SetTextColor(0xFF0000FF);
    m_link.SetHoverColor(0xFFFF0000);
    m_link.SetStyle(TEXT_STYLE_LINK | TEXT_STYLE_UNDERLINE);
    m_link.SetRect(Gdiplus::Rect(370, 152, 60, 20));
    m_image.LoadFromResource(L"JPG", IDB_ABOUT);
    return TRUE;
}

// Draws the whole client area into a memory bitmap, then copies only the invalid rectangle to the
// screen. Because OnEraseBkgnd skips erasing, nothing flickers between the erase and the copy.
void CAboutDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    const RECT& rcPaint = dc.m_ps.rcPaint;
    const Gdiplus::Rect clip(
        rcPaint.left, rcPaint.top, rcPaint.right - rcPaint.left, rcPaint.bottom - rcPaint.top);

    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, rcClient.Width(), rcClient.Height());
    CDC memDC;
    memDC.CreateCompatibleDC(&dc);
    CBitmap* pOldBitmap = memDC.SelectObject(&bitmap);
    {
        Gdiplus::Graphics graphics(memDC.GetSafeHdc());
        Gdiplus::SolidBrush background { Gdiplus::Color(0xFFF0F0F0) };
        graphics.FillRectangle(&background, 0, 0, rcClient.Width(), rcClient.Height());
        if (m_image.IsLoaded())
            graphics.DrawImage(m_image.m_pImage, 14, 14, 230, 230);
        DrawTexts(&graphics);
        // The paint rectangle is passed on so the link can skip drawing when it lies outside it.
        m_link.Draw(&graphics, clip);
    }
    dc.BitBlt(clip.X, clip.Y, clip.Width, clip.Height, &memDC, clip.X, clip.Y, SRCCOPY);
    // Puts back the DC's original bitmap so `bitmap` is no longer selected into a DC when it is
    // destroyed.
    memDC.SelectObject(pOldBitmap);
}

// Draws the kLines table in order, then the maker's line with the fixed version suffix, then the
// rights notice; the last two are 10 points in kMakerColour.
void CAboutDlg::DrawTexts(Gdiplus::Graphics* g)
{
    for (const TextLine& line : kLines)
        draw_line(g, line.text, line.size, line.colour, line.top);

    // "<maker>荣誉出品 v1.0.2"
    std::wstring maker = kMakerName;
    maker += L"\u8363\u8A89\u51FA\u54C1 v1.0.2";
    draw_line(g, maker.c_str(), 10.0f, kMakerColour, kMakerTop);
    draw_line(g, kRightsNotice, 10.0f, kMakerColour, kRightsTop);
}

void CAboutDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    // Default processing runs first. The point is in client coordinates, the same space as the
    // link's rect, so the link can hit-test it directly.
    Default();
    POINT pt = point;
    m_link.OnMouseEvent(ITEM_MOUSEMOVE, nFlags, &pt, 0);
}

void CAboutDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    Default();
    POINT pt = point;
    m_link.OnMouseEvent(ITEM_LBUTTONDOWN, nFlags, &pt, 0);
}

void CAboutDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    Default();
    POINT pt = point;
    m_link.OnMouseEvent(ITEM_LBUTTONUP, nFlags, &pt, 0);
}

// Returning TRUE reports the background as erased; OnPaint fills every client pixel itself.
BOOL CAboutDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CAboutDlg::OnOpenWebSite()
{
    // The shell opens the address with its default handler; the dialog stays open.
    ShellExecuteW(nullptr, L"open", kWebAddress, nullptr, nullptr, SW_SHOW);
}
