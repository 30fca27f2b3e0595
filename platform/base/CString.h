// Wide text string with the class library's operations: formatting, comparison, trimming, search.
// [X] Format/AppendFormat: printf rules, where %s and %c take wide text (as the class library does)
// [X] ordinal comparison by code unit     [X] conversions from UTF-8 and UTF-16LE bytes, to UTF-8
// [X] LoadString from the string table    [ ] multi-byte code pages other than UTF-8
#pragma once

#include "platform/base/Types.h"

#include <cstdarg>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const wchar_t* text);
    CString(const wchar_t* text, int length);
    CString(std::wstring text)
        : m_text(std::move(text))
    {
    }
    CString(wchar_t ch, int repeat = 1);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    BOOL IsEmpty() const { return m_text.empty() ? TRUE : FALSE; }
    void Empty() { m_text.clear(); }
    const wchar_t* GetString() const { return m_text.c_str(); }
    operator const wchar_t*() const { return m_text.c_str(); }
    wchar_t GetAt(int index) const { return m_text.at(static_cast<std::size_t>(index)); }
    wchar_t operator[](int index) const { return GetAt(index); }
    void SetAt(int index, wchar_t ch) { m_text.at(static_cast<std::size_t>(index)) = ch; }

    void Format(const wchar_t* format, ...);
    void AppendFormat(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);

    CString& TrimRight(wchar_t ch);
    CString& TrimRight();
    CString& TrimLeft(wchar_t ch);
    CString& TrimLeft();
    CString& Trim();
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* sub, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    int Compare(const wchar_t* other) const;
    CString& MakeUpper();
    CString& MakeLower();

    // Loads text from the string table (resource type "STRING"). FALSE leaves the text unchanged.
    // Defined with the resources (kernel/Resource.cpp).
    BOOL LoadString(UINT id);

    CString& operator+=(const CString& other);
    CString& operator+=(const wchar_t* other);
    CString& operator+=(wchar_t ch);
    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const wchar_t* b);
    friend CString operator+(const wchar_t* a, const CString& b);
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.m_text == (b ? b : L""); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }

    const std::wstring& str() const { return m_text; }
    std::string to_utf8() const;
    static CString from_utf8(std::string_view utf8);
    // Converts little-endian UTF-16 code units (surrogate pairs joined); stops at the first NUL.
    static CString from_utf16le(const void* bytes, std::size_t code_units);

private:
    std::wstring m_text;
};

using CStringW = CString;

namespace platform {
std::wstring utf8_to_wide(std::string_view utf8);
std::string wide_to_utf8(std::wstring_view wide);
std::wstring format_wide(const wchar_t* format, va_list args);
} // namespace platform

// Code-page conversions. CP_THREAD_ACP and CP_ACP are UTF-8 here.
#define CP_ACP 0u
#define CP_THREAD_ACP 3u
#define CP_UTF8 65001u

int MultiByteToWideChar(
    UINT code_page, DWORD flags, const char* src, int src_length, wchar_t* dst, int dst_length);
int WideCharToMultiByte(UINT code_page, DWORD flags, const wchar_t* src, int src_length, char* dst,
    int dst_length, const char* default_char, BOOL* used_default);

// Runtime helpers on wide text.
int _wtoi(const wchar_t* text);
