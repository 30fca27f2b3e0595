// CDC, CGdiObject and CBitmap: thin wrappers that own (or borrow) GDI handles.
#include "platform/gdi/CDC.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/kernel/Resource.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Temporary wrappers handed out by FromHandle. Entries whose handle has died are dropped on the
// next lookup, so the table stays as small as the set of live handles.
template<typename Wrapper, typename Handle>
class TemporaryWrappers {
public:
    template<typename IsLive, typename Bind>
    Wrapper* get(Handle handle, IsLive is_live, Bind bind)
    {
        // One mutex guards the table, so lookups from several threads are serialized.
        std::lock_guard lock(m_mutex);
        for (auto it = m_wrappers.begin(); it != m_wrappers.end();) {
            // Every lookup sweeps the whole table. A wrapper is unbound before it is erased, so
            // its destructor finds no handle to free.
            if (!is_live(it->first)) {
                bind(*it->second, nullptr);
                it = m_wrappers.erase(it);
            } else {
                ++it;
            }
        }
        // Null or dead handles get no wrapper. Callers such as `CDC::SelectObject` therefore
        // receive nullptr for them.
        if (!handle || !is_live(handle))
            return nullptr;
        // A live handle keeps the same wrapper across calls until the sweep finds the handle dead.
        auto& slot = m_wrappers[handle];
        if (!slot) {
            slot = std::make_unique<Wrapper>();
            bind(*slot, handle);
        }
        return slot.get();
    }

private:
    std::mutex m_mutex;
    std::unordered_map<Handle, std::unique_ptr<Wrapper>> m_wrappers;
};

// Temporary wrappers never own their handle: they are unbound before they are destroyed.
TemporaryWrappers<CDC, HDC>& dc_wrappers()
{
    // Allocated once and never deleted, so the table and its wrappers are never destroyed at
    // program exit.
    static auto* wrappers = new TemporaryWrappers<CDC, HDC>();
    return *wrappers;
}

TemporaryWrappers<CBitmap, HBITMAP>& bitmap_wrappers()
{
    static auto* wrappers = new TemporaryWrappers<CBitmap, HBITMAP>();
    return *wrappers;
}

} // namespace

CGdiObject::~CGdiObject()
{
    // Frees only an owned handle. Borrowed wrappers have already been unbound, so this returns
    // FALSE for them.
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    // Refuses to overwrite a handle it already holds, so a second Attach never leaks the first
    // one.
    if (!object || m_hObject)
        return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    auto* object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // If the GDI delete fails, the handle stays attached and the failure is reported.
    if (!::DeleteObject(m_hObject))
        return FALSE;
    m_hObject = nullptr;
    return TRUE;
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap)
{
    return bitmap_wrappers().get(
        bitmap, [](HBITMAP h) { return platform::bitmap_surface(h) != nullptr; },
        [](CBitmap& wrapper, HBITMAP h) { wrapper.m_hObject = reinterpret_cast<HGDIOBJ>(h); });
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    // A wrapper holds one bitmap at a time. Loading into an occupied wrapper fails without
    // touching it.
    if (m_hObject)
        return FALSE;
    auto* bitmap = ::LoadBitmapW(nullptr, MAKEINTRESOURCEW(id));
    return Attach(reinterpret_cast<HGDIOBJ>(bitmap));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    if (m_hObject)
        return FALSE;
    auto* bitmap = ::CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : nullptr, width, height);
    return Attach(reinterpret_cast<HGDIOBJ>(bitmap));
}

int CBitmap::GetBitmap(BITMAP* out) const
{
    return ::GetObjectW(m_hObject, static_cast<int>(sizeof(BITMAP)), out);
}

CDC::~CDC()
{
    // An owned DC is deleted with the wrapper. A borrowed one from FromHandle has already had
    // `m_hDC` cleared.
    if (m_hDC)
        ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC dc)
{
    return dc_wrappers().get(
        dc, [](HDC h) { return platform::dc_target(h).has_value(); },
        [](CDC& wrapper, HDC h) { wrapper.m_hDC = h; });
}

BOOL CDC::Attach(HDC dc)
{
    if (!dc || m_hDC)
        return FALSE;
    m_hDC = dc;
    return TRUE;
}

HDC CDC::Detach()
{
    auto* dc = m_hDC;
    m_hDC = nullptr;
    return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    if (m_hDC)
        return FALSE;
    return Attach(::CreateCompatibleDC(dc ? dc->GetSafeHdc() : nullptr));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (!bitmap)
        return nullptr;
    // The previously selected object is wrapped as a temporary CBitmap. The result is nullptr when
    // that object is not a live bitmap.
    auto* previous = ::SelectObject(m_hDC, static_cast<HBITMAP>(*bitmap));
    return CBitmap::FromHandle(previous);
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    return ::SelectObject(m_hDC, object);
}

BOOL CDC::BitBlt(
    int x, int y, int width, int height, CDC* source, int source_x, int source_y, DWORD rop) const
{
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->GetSafeHdc() : nullptr, source_x,
        source_y, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int source_x, int source_y,
    int source_width, int source_height, DWORD rop) const
{
    return ::StretchBlt(m_hDC, x, y, width, height, source ? source->GetSafeHdc() : nullptr,
        source_x, source_y, source_width, source_height, rop);
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color)
{
    platform::fill_dc_rect(m_hDC, rect, color);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    // A null rectangle is ignored.
    if (rect)
        FillSolidRect(*rect, color);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color)
{
    FillSolidRect(RECT { x, y, x + width, y + height }, color);
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    return ::DrawIcon(m_hDC, x, y, icon);
}
