// Class-library wrappers over GDI handles: CDC (a device context), CGdiObject and CBitmap.
// [X] CDC: Attach/Detach, FromHandle (temporary wrappers), CreateCompatibleDC, SelectObject,
//     BitBlt, StretchBlt, FillSolidRect, DrawIcon, DeleteDC; a derived class may set m_hDC itself
// [X] CBitmap: LoadBitmap(UINT), CreateCompatibleBitmap, GetBitmap, DeleteObject, FromHandle
// [ ] pens, fonts, regions and text output through CDC
#pragma once

#include "platform/base/Types.h"
#include "platform/gdi/Gdi.h"

class CDC;

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // No conversion to HGDIOBJ: with GDI's typed overloads it would make CBitmap arguments
    // ambiguous. Derived classes convert to their own handle type.
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    // Deletes the attached object; FALSE when there is none or it cannot be deleted.
    BOOL DeleteObject();

    HGDIOBJ m_hObject { nullptr };
};

class CBitmap : public CGdiObject {
public:
    // A wrapper for `bitmap` that the caller does not own: it lives until the handle is deleted.
    static CBitmap* FromHandle(HBITMAP bitmap);

    operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }
    // Loads the "BITMAP" resource `id`; FALSE (and nothing attached) when it is missing or bad.
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmapW(UINT id) { return LoadBitmap(id); }
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    int GetBitmap(BITMAP* out) const;
};

class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A wrapper for `dc` that the caller does not own: it lives until the DC is deleted.
    static CDC* FromHandle(HDC dc);

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL Attach(HDC dc);
    HDC Detach();

    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    // Selects `bitmap` and returns a wrapper of the bitmap it replaces (null on failure).
    CBitmap* SelectObject(CBitmap* bitmap);
    HGDIOBJ SelectObject(HGDIOBJ object);

    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int source_x, int source_y,
        DWORD rop) const;
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int source_x, int source_y,
        int source_width, int source_height, DWORD rop) const;
    void FillSolidRect(const RECT& rect, COLORREF color);
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DrawIcon(POINT point, HICON icon) { return DrawIcon(point.x, point.y, icon); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

    HDC m_hDC { nullptr };
};
