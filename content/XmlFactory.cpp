/*
 * Parses a catalogue resource into a document the object owns, and reads attributes from its
 * elements. Each LoadFromResource call replaces the document, so it must run before m_pDoc is
 * walked. The static readers need only an element: they look up the attribute name in the thread's
 * ANSI code page and decode the value from UTF-8.
 */
#include "content/XmlFactory.h"

#include "platform/kernel/Resource.h"

#include <tinyxml.h>

#include <algorithm>
#include <vector>

CXmlFactory::CXmlFactory() = default;

CXmlFactory::~CXmlFactory()
{
    delete m_pDoc;
    m_pDoc = nullptr;
}

BOOL CXmlFactory::LoadFromResource(UINT nID, const CString& strType)
{
    // The old document goes first, so a failed lookup leaves a new empty document rather than the
    // last catalogue.
    delete m_pDoc;
    m_pDoc = new TiXmlDocument();

    CString strName;
    // An ID of 5000 becomes the name "#5000", the form that asks for an integer resource ID.
    strName.Format(L"#%u", nID);
    HRSRC hRes = FindResourceW(nullptr, strName, strType);
    if (!hRes)
        return FALSE;
    HGLOBAL hData = LoadResource(nullptr, hRes);
    if (!hData)
        return FALSE;
    auto const* pBytes = static_cast<const char*>(LockResource(hData));
    if (!pBytes)
        return FALSE;

    // The parser reads NUL-terminated text; the resource carries none of its own. Text that ends
    // inside a UTF-8 character would be read past its end without the further zeros.
    DWORD nSize = SizeofResource(nullptr, hRes);
    // A 10-byte resource gives a 14-byte buffer whose last four bytes stay zero.
    std::vector<char> text(nSize + kParsePadding, '\0');
    std::copy(pBytes, pBytes + nSize, text.begin());
    m_pDoc->Parse(text.data(), nullptr, TIXML_ENCODING_UNKNOWN);
    return TRUE;
}

BOOL CXmlFactory::GetAttribute(TiXmlElement* pElement, const CString& strName, CString& strValue)
{
    if (!pElement)
        return FALSE;
    int nLength = WideCharToMultiByte(CP_THREAD_ACP, 0, strName, -1, nullptr, 0, nullptr, nullptr);
    std::vector<char> name(static_cast<std::size_t>(nLength > 0 ? nLength : 1), '\0');
    WideCharToMultiByte(CP_THREAD_ACP, 0, strName, -1, name.data(), nLength, nullptr, nullptr);

    const char* pValue = pElement->Attribute(name.data());
    if (!pValue)
        return FALSE;
    strValue.Empty();
    if (*pValue)
        strValue = CString::from_utf8(pValue);
    return TRUE;
}

BOOL CXmlFactory::GetIntAttribute(TiXmlElement* pElement, const CString& strName, int& nValue)
{
    CString strText;
    if (!GetAttribute(pElement, strName, strText))
        return FALSE;
    // _wtoi reads only leading digits: "12px" gives 12 and "abc" gives 0.
    nValue = strText.IsEmpty() ? -1 : _wtoi(strText);
    return TRUE;
}
