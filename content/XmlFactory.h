// Reads the lesson catalogue, an XML document carried as a resource, and its attributes.
#pragma once

#include "platform/base/CString.h"

#include <cstddef>

class TiXmlDocument;
class TiXmlElement;

class CXmlFactory {
public:
    CXmlFactory();
    virtual ~CXmlFactory();
    CXmlFactory(const CXmlFactory&) = delete;
    CXmlFactory& operator=(const CXmlFactory&) = delete;

    // Parses resource (nType, nID). FALSE when it is missing; the document is then empty.
    BOOL LoadFromResource(UINT nID, const CString& strType);

    // The attribute's value as UTF-16 text; FALSE (output untouched) when the element lacks it.
    static BOOL GetAttribute(TiXmlElement* pElement, const CString& strName, CString& strValue);
    // The attribute's value as an integer: -1 when empty, _wtoi of the text otherwise.
    static BOOL GetIntAttribute(TiXmlElement* pElement, const CString& strName, int& nValue);

    TiXmlDocument* m_pDoc { nullptr };

    // Zero bytes after the catalogue's text when it is parsed: a NUL, and the other bytes of the
    // longest UTF-8 character, which the parser steps over whole even where the text ends inside
    // one.
    static constexpr std::size_t kParsePadding = 4;
};
