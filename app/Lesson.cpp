// The lesson tile: thumbnail, frame and title drawing, hover and selection states, and the play
// request for the whole lesson.
#include "app/Lesson.h"

#include "content/Messages.h"
#include "content/MsgPlayData.h"
#include "items/InterfaceFont.h"
#include "platform/win/WinUser.h"

#include <limits>

namespace {

constexpr ARGB kBlackBox = 0xFF000000;
constexpr ARGB kTitleColour = 0xFF404040;
constexpr Gdiplus::REAL kTitleSize = 11.0f;

void set_hand_cursor()
{
    // A null instance handle loads the system's predefined hand cursor.
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
}

} // namespace

CLesson::CLesson(HWND* phOwner, CResImage* pFrame)
    : CItem(phOwner)
    , m_pFrameImage(pFrame)
{
}

CLesson::~CLesson() = default;

BOOL CLesson::Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip)
{
    if (!meets_clip(clip) || !m_bVisible)
        return FALSE;
    const int x = m_rect.X;
    const int y = m_rect.Y;
    const int w = m_rect.Width;
    const int h = m_rect.Height;
    // Inset 1 pixel on the left, top and right, leaving 24 at the bottom: a 204 x 296 tile gets a
    // 202 x 272 picture.
    const Gdiplus::Rect picture(x + 1, y + 1, w - 2, h - 24);
    if (m_imgThumb.IsLoaded()) {
        g->DrawImage(m_imgThumb.m_pImage, picture);
        // Drawn only over a loaded thumbnail: 4 pixels outside the rect on the left, top and
        // right, ending at y + h - 18, which is 5 pixels below the picture.
        DrawFrame(g, Gdiplus::Rect(x - 4, y - 4, w + 8, h - 14));
    } else {
        Gdiplus::SolidBrush black { Gdiplus::Color(kBlackBox) };
        g->FillRectangle(&black, picture);
    }

    auto font = CreateInterfaceFont(kTitleSize, Gdiplus::FontStyleRegular);
    // Without a font the picture still counts as drawn; only the title is left out.
    if (!font)
        return TRUE;
    // The title box starts 13 pixels above the tile's bottom and is 20 tall, so it reaches 7
    // pixels below the rect.
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(x + 1),
        static_cast<Gdiplus::REAL>(y + h - 13), static_cast<Gdiplus::REAL>(w - 2), 20.0f);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    Gdiplus::SolidBrush brush { Gdiplus::Color(kTitleColour) };
    g->DrawString(
        m_strTitle.GetString(), m_strTitle.GetLength(), font.get(), layout, &format, &brush);
    return TRUE;
}

void CLesson::DrawFrame(Gdiplus::Graphics* g, const Gdiplus::Rect& dst)
{
    if (m_nState == 0 || !m_pFrameImage || !m_pFrameImage->IsLoaded())
        return;
    Gdiplus::Image* strip = m_pFrameImage->m_pImage;
    // Integer halves: a 401-pixel strip gives halves of 200 starting at x 0 and x 200. State 1
    // takes the left half, and any other non-zero state takes the right.
    const INT half = static_cast<INT>(strip->GetWidth() / 2);
    const INT height = static_cast<INT>(strip->GetHeight());
    const INT source_x = m_nState == 1 ? 0 : half;
    g->DrawImage(strip, dst, source_x, 0, half, height, Gdiplus::UnitPixel);
}

BOOL CLesson::OnMouseEvent(int nEvent, UINT, const POINT* pt, int)
{
    if (g_pCapturedItem != this) {
        const bool reaches
            = m_bVisible && m_bEnabled && (nEvent == ITEM_MOUSEWHEEL || (pt && hit_test(*pt)));
        // A missed event ends a hover (1 goes back to 0) but never a selection, and the tile
        // declines it.
        if (!reaches) {
            if (m_nState == 1)
                m_nState = 0;
            return FALSE;
        }
    }
    switch (nEvent) {
    case ITEM_MOUSEMOVE:
        // A move over the selected tile keeps it selected.
        if (m_nState != 2)
            m_nState = 1;
        set_hand_cursor();
        return TRUE;
    case ITEM_LBUTTONDOWN:
        m_nState = 2;
        set_hand_cursor();
        return TRUE;
    case ITEM_LBUTTONDBLCLK:
        Play();
        return TRUE;
    default:
        return TRUE;
    }
}

BOOL CLesson::OnKey(UINT key)
{
    // Any other key flips the selection, so moving it takes one call on the old tile and one on
    // the new.
    if (key == VK_RETURN)
        Play();
    else
        m_nState = m_nState == 2 ? 0 : 2;
    return TRUE;
}

CResImage* CLesson::LoadThumbnail(UINT id)
{
    // Resource numbers are 16 bits: a larger one names no picture, like 0.
    if (id == 0 || id > std::numeric_limits<WORD>::max())
        return &m_imgThumb;
    m_imgThumb.LoadFromResource(L"PNG", static_cast<WORD>(id));
    return &m_imgThumb;
}

void CLesson::InvalidateScrolled(int pos)
{
    const HWND owner = owner_window();
    if (!owner)
        return;
    // Shifted up by the scroll position into client coordinates: at position 300, a tile at
    // content y 400 invalidates from client y 94.
    const RECT area { m_rect.X - 6, m_rect.Y - pos - 6, m_rect.X + m_rect.Width + 12,
        m_rect.Y + m_rect.Height - pos + 12 };
    InvalidateRect(owner, &area, TRUE);
}

void CLesson::Play()
{
    // The file path starts empty for the owner's handler to fill. Once posted, the request belongs
    // to the WM_PLAY_LESSON handler.
    auto* request = new CMsgPlayData(CString(), m_strTitle, 0, 0);
    request->m_nLessonIndex = m_nIndex;
    const HWND owner = owner_window();
    // A request that cannot be posted has no receiver to free it.
    if (!owner || !PostMessageW(owner, WM_PLAY_LESSON, reinterpret_cast<WPARAM>(request), 0))
        delete request;
}
