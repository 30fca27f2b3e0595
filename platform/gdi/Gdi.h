// GDI device contexts and bitmaps: memory DCs, compatible bitmaps, block transfers, solid fills,
// bitmaps and icons from resources.
// [X] CreateCompatibleDC/DeleteDC, CreateCompatibleBitmap/DeleteObject, SelectObject
// [X] BitBlt SRCCOPY (exact copy, clipped), BLACKNESS, WHITENESS
// [X] StretchBlt SRCCOPY: nearest neighbour; a negative width or height mirrors; 0 draws nothing
// [X] GetObject for BITMAP   [X] LoadBitmap: 24/32-bit uncompressed .bmp in a "BITMAP" resource
// [X] LoadIcon/DrawIcon/DestroyIcon: PNG data in an "ICON" resource; IDI_APPLICATION is a stock
// icon [X] CreateSolidBrush/FillRect, GetDeviceCaps (96 DPI) [ ] raster operations other than
// SRCCOPY, BLACKNESS and WHITENESS; palettes; mapping modes
#pragma once

#include "platform/base/Types.h"

#define SRCCOPY 0x00CC0020u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

#define OBJ_BITMAP 7

#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12

#ifndef IDI_APPLICATION
#define IDI_APPLICATION (reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(32512)))
#endif

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
using PBITMAP = BITMAP*;
using LPBITMAP = BITMAP*;

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

// Returns the object that was selected before, or null when the DC or object is unknown (or the
// bitmap is selected into another DC).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
HBRUSH SelectObject(HDC dc, HBRUSH brush);
// FALSE for an unknown handle and for a bitmap still selected into a DC.
BOOL DeleteObject(HGDIOBJ object);
BOOL DeleteObject(HBITMAP bitmap);
BOOL DeleteObject(HBRUSH brush);
// Fills `out` (BITMAP for bitmaps) and returns the bytes written; 0 on failure. Null `out` asks
// for the size.
int GetObjectW(HANDLE object, int size, LPVOID out);
inline int GetObject(HANDLE object, int size, LPVOID out)
{
    return GetObjectW(object, size, out);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
    DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x,
    int source_y, int source_width, int source_height, DWORD rop);

HBRUSH CreateSolidBrush(COLORREF color);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int GetDeviceCaps(HDC dc, int index);

// `name` is MAKEINTRESOURCEW(id); the module handle is ignored (one program, one resource table).
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
inline HBITMAP LoadBitmap(HINSTANCE instance, LPCWSTR name)
{
    return LoadBitmapW(instance, name);
}
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
inline HICON LoadIcon(HINSTANCE instance, LPCWSTR name)
{
    return LoadIconW(instance, name);
}
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DestroyIcon(HICON icon);
