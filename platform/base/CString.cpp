/*
 * Implements a wide-character string class on a std::wstring, along with the conversions and
 * formatting it relies on. Constructors and operators treat a null pointer as an empty string, and
 * substring and search arguments are clamped or rejected rather than throwing. Printf-style
 * formatting walks the format string itself and hands each conversion to swprintf separately,
 * widening every argument to one fixed type. UTF-8 and UTF-16LE decoding feed CString::from_utf8
 * and from_utf16le. The same UTF-8 routines also back MultiByteToWideChar, WideCharToMultiByte and
 * _wtoi, which ignore code pages.
 */
#include "platform/base/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>

CString::CString(const wchar_t* text)
    : m_text(text ? text : L"")
{
}

// Only `length` characters are read, so `text` needs no terminator; a zero or negative length
// gives an empty string.
CString::CString(const wchar_t* text, int length)
{
    if (text && length > 0)
        m_text.assign(text, static_cast<std::size_t>(length));
}

CString::CString(wchar_t ch, int repeat)
{
    if (repeat > 0)
        m_text.assign(static_cast<std::size_t>(repeat), ch);
}

void CString::Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    // The formatted text is built in a temporary and then appended, so the existing contents are
    // never passed as an argument to the formatter.
    m_text += platform::format_wide(format, args);
    va_end(args);
}

void CString::FormatV(const wchar_t* format, va_list args)
{
    m_text = platform::format_wide(format, args);
}

CString& CString::TrimRight(wchar_t ch)
{
    while (!m_text.empty() && m_text.back() == ch)
        m_text.pop_back();
    return *this;
}

CString& CString::TrimRight()
{
    // Whitespace is judged by iswspace under the current C locale, one code unit at a time.
    while (!m_text.empty() && std::iswspace(static_cast<wint_t>(m_text.back())))
        m_text.pop_back();
    return *this;
}

CString& CString::TrimLeft(wchar_t ch)
{
    std::size_t n = 0;
    while (n < m_text.size() && m_text[n] == ch)
        ++n;
    m_text.erase(0, n);
    return *this;
}

CString& CString::TrimLeft()
{
    std::size_t n = 0;
    while (n < m_text.size() && std::iswspace(static_cast<wint_t>(m_text[n])))
        ++n;
    m_text.erase(0, n);
    return *this;
}

CString& CString::Trim()
{
    // Trims the right end first and then the left; an all-blank string ends up empty after the
    // first step.
    return TrimRight().TrimLeft();
}

CString CString::Left(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_text.substr(0, static_cast<std::size_t>(count)));
}

CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    // Count is clamped to 0..length, e.g. Right(3) on "abcdef" gives "def" and Right(99) gives the
    // whole string.
    return CString(m_text.substr(m_text.size() - static_cast<std::size_t>(count)));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // Both arguments are clamped, e.g. Mid(2, 10) on "abcdef" takes first 2 and count 4, giving
    // "cdef"; a negative first starts at 0.
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

int CString::Find(wchar_t ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    auto at = m_text.find(ch, static_cast<std::size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const wchar_t* sub, int start) const
{
    // Unlike the character search, a start equal to the length is allowed, so Find(L"", 6) on a
    // 6-character string returns 6.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    auto at = m_text.find(sub, static_cast<std::size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(wchar_t ch) const
{
    auto at = m_text.rfind(ch);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Compare(const wchar_t* other) const
{
    // Compares code unit values with wcscmp, not by locale; a null argument compares as empty.
    return std::wcscmp(m_text.c_str(), other ? other : L"");
}

CString& CString::MakeUpper()
{
    // Converts each code unit on its own with towupper under the current C locale.
    for (auto& ch : m_text)
        ch = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
    return *this;
}

CString& CString::MakeLower()
{
    for (auto& ch : m_text)
        ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    return *this;
}

CString& CString::operator+=(const CString& other)
{
    m_text += other.m_text;
    return *this;
}

CString& CString::operator+=(const wchar_t* other)
{
    if (other)
        m_text += other;
    return *this;
}

CString& CString::operator+=(wchar_t ch)
{
    m_text += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    return CString(a.m_text + b.m_text);
}
CString operator+(const CString& a, const wchar_t* b)
{
    return CString(a.m_text + (b ? b : L""));
}
CString operator+(const wchar_t* a, const CString& b)
{
    return CString((a ? a : L"") + b.m_text);
}

std::string CString::to_utf8() const
{
    return platform::wide_to_utf8(m_text);
}

CString CString::from_utf8(std::string_view utf8)
{
    return CString(platform::utf8_to_wide(utf8));
}

CString CString::from_utf16le(const void* bytes, std::size_t code_units)
{
    auto const* p = static_cast<const unsigned char*>(bytes);
    std::wstring out;
    for (std::size_t i = 0; i < code_units; ++i) {
        // Reads one little-endian unit from two bytes; the first zero unit ends the string even if
        // more units follow.
        char32_t unit = p[2 * i] | (p[2 * i + 1] << 8);
        if (unit == 0)
            break;
        // A high surrogate followed by a low one becomes one code point, e.g. D83D DE00 gives 0x3D
        // << 10 = 0xF400, plus 0x10000 and 0x200, making 0x1F600; an unpaired surrogate is copied
        // as it is.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < code_units) {
            char32_t low = p[2 * i + 2] | (p[2 * i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        out += static_cast<wchar_t>(unit);
    }
    return CString(std::move(out));
}

namespace platform {

std::wstring utf8_to_wide(std::string_view utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Takes the continuation count from the lead byte: 0xxxxxxx gives 0, 110xxxxx gives 1,
        // 1110xxxx gives 2 and 11110xxx gives 3; a stray continuation byte or a byte from 0xF8 up
        // gives -1.
        int extra = c < 0x80   ? 0
            : (c >> 5) == 0x6  ? 1
            : (c >> 4) == 0xE  ? 2
            : (c >> 3) == 0x1E ? 3
                               : -1;
        // A bad lead byte, or a sequence that runs past the end of the input, yields U+FFFD and
        // advances a single byte, so the following bytes are tried again as lead bytes.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= utf8.size()) {
            out += L'\xFFFD';
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte, e.g. C3 A9: 0xC3 & 0x1F = 3, and (3 <<
        // 6) | 0x29 = 0xE9.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out += L'\xFFFD';
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string wide_to_utf8(std::wstring_view wide)
{
    std::string out;
    out.reserve(wide.size());
    for (wchar_t w : wide) {
        auto cp = static_cast<char32_t>(w);
        // Each wchar_t is encoded as one code point, e.g. U+00E9 becomes C3 A9 and U+20AC becomes
        // E2 82 AC.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

namespace {

    // Formats one conversion with the C library, after the caller has taken its argument.
    template<typename T>
    std::wstring format_one(const std::wstring& spec, T value)
    {
        // Starts at 64 characters and grows fourfold whenever swprintf reports a negative count or
        // fills the buffer; after a failed try at 4194304 characters it returns empty.
        std::vector<wchar_t> buffer(64);
        for (;;) {
            int n = std::swprintf(buffer.data(), buffer.size(), spec.c_str(), value);
            if (n >= 0 && static_cast<std::size_t>(n) < buffer.size())
                return std::wstring(buffer.data(), static_cast<std::size_t>(n));
            if (buffer.size() > (1u << 20))
                return {};
            buffer.resize(buffer.size() * 4);
        }
    }

} // namespace

std::wstring format_wide(const wchar_t* format, va_list args)
{
    std::wstring out;
    if (!format)
        return out;
    va_list ap;
    // Works on a copy so the caller's va_list stays unconsumed; the copy is closed before
    // returning.
    va_copy(ap, args);
    for (const wchar_t* p = format; *p;) {
        if (*p != L'%') {
            out += *p++;
            continue;
        }
        if (p[1] == L'%') {
            out += L'%';
            p += 2;
            continue;
        }
        std::wstring spec = L"%";
        ++p;
        // Flags, a width and a precision are copied into the spec; each star is replaced by the
        // next int argument written as digits.
        while (*p && std::wcschr(L"-+ #0", *p))
            spec += *p++;
        if (*p == L'*') {
            spec += std::to_wstring(va_arg(ap, int));
            ++p;
        }
        while (*p >= L'0' && *p <= L'9')
            spec += *p++;
        if (*p == L'.') {
            spec += *p++;
            if (*p == L'*') {
                spec += std::to_wstring(va_arg(ap, int));
                ++p;
            }
            while (*p >= L'0' && *p <= L'9')
                spec += *p++;
        }
        // Length modifiers are dropped from the spec; only the count of 'l' and the I64 form
        // decide the argument type read next.
        int longs = 0;
        bool wide_arg = false;
        while (*p && std::wcschr(L"hlLzjtw", *p)) {
            if (*p == L'l')
                ++longs;
            if (*p == L'w')
                wide_arg = true;
            ++p;
        }
        if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            longs = 2;
            p += 3;
        }
        // A format that ends right after '%' gives conv '\0', so only the spec text is appended
        // and the loop then stops at the terminator.
        wchar_t conv = *p ? *p++ : L'\0';
        switch (conv) {
        case L'd':
        case L'i':
            // Every signed argument is widened to long long and printed with "lld", e.g. "%5ld"
            // becomes "%5lld", so the spec always matches the value passed.
            spec += L"lld";
            out += format_one(spec,
                longs >= 2       ? va_arg(ap, long long)
                    : longs == 1 ? static_cast<long long>(va_arg(ap, long))
                                 : static_cast<long long>(va_arg(ap, int)));
            break;
        case L'u':
        case L'x':
        case L'X':
        case L'o':
            // Unsigned arguments are widened the same way, e.g. "%08x" becomes "%08llx".
            spec += L"ll";
            spec += conv;
            out += format_one(spec,
                longs >= 2       ? va_arg(ap, unsigned long long)
                    : longs == 1 ? static_cast<unsigned long long>(va_arg(ap, unsigned long))
                                 : static_cast<unsigned long long>(va_arg(ap, unsigned int)));
            break;
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
            spec += conv;
            // Float conversions always read a double, since variadic floats arrive promoted.
            out += format_one(spec, va_arg(ap, double));
            break;
        case L'c':
        case L'C':
            spec += L"lc";
            // The character arrives promoted to int and is printed as a wide character with "lc".
            out += format_one(spec, static_cast<wint_t>(va_arg(ap, int)));
            break;
        case L's':
        case L'S': {
            (void)wide_arg;
            // Every string argument is read as wide, whatever s, S, h or w says; a null pointer
            // prints as "(null)".
            const wchar_t* text = va_arg(ap, const wchar_t*);
            spec += L"ls";
            out += format_one(spec, text ? text : L"(null)");
            break;
        }
        case L'p':
            spec += L'p';
            out += format_one(spec, va_arg(ap, void*));
            break;
        default:
            // An unknown conversion is copied out as text and consumes no argument, e.g. "%5q"
            // stays "%5q".
            out += spec;
            if (conv)
                out += conv;
            break;
        }
    }
    va_end(ap);
    return out;
}

} // namespace platform

int MultiByteToWideChar(UINT, DWORD, const char* src, int src_length, wchar_t* dst, int dst_length)
{
    if (!src)
        return 0;
    // Code page and flags are ignored and the input is always read as UTF-8; a negative length
    // counts the terminator, which is then converted as well.
    std::size_t n = src_length < 0 ? std::strlen(src) + 1 : static_cast<std::size_t>(src_length);
    std::wstring wide = platform::utf8_to_wide(std::string_view(src, n));
    if (dst_length == 0)
        return static_cast<int>(wide.size());
    // A zero dst_length asks for the needed size; a buffer that is too small gets nothing written
    // and 0 is returned.
    if (static_cast<int>(wide.size()) > dst_length)
        return 0;
    std::copy(wide.begin(), wide.end(), dst);
    return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT, DWORD, const wchar_t* src, int src_length, char* dst, int dst_length,
    const char*, BOOL* used_default)
{
    // No default character is ever used, because the output is always UTF-8.
    if (used_default)
        *used_default = FALSE;
    if (!src)
        return 0;
    std::size_t n = src_length < 0 ? std::wcslen(src) + 1 : static_cast<std::size_t>(src_length);
    std::string narrow = platform::wide_to_utf8(std::wstring_view(src, n));
    if (dst_length == 0)
        return static_cast<int>(narrow.size());
    if (static_cast<int>(narrow.size()) > dst_length)
        return 0;
    std::copy(narrow.begin(), narrow.end(), dst);
    return static_cast<int>(narrow.size());
}

int _wtoi(const wchar_t* text)
{
    if (!text)
        return 0;
    // Skips spaces and \t through \r, then a single optional sign.
    while (*text == L' ' || (*text >= L'\t' && *text <= L'\r'))
        ++text;
    bool negative = false;
    if (*text == L'+' || *text == L'-')
        negative = *text++ == L'-';
    long long value = 0;
    while (*text >= L'0' && *text <= L'9') {
        value = value * 10 + (*text++ - L'0');
        // The magnitude is capped at 2^31 so that "-99999999999" gives exactly -2147483648, while
        // "3000000000" is then held at 2147483647.
        if (value > 0x80000000LL)
            value = 0x80000000LL;
    }
    value = negative ? -value : value;
    if (value > 0x7FFFFFFFLL)
        value = 0x7FFFFFFFLL;
    return static_cast<int>(value);
}
