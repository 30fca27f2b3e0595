// The class library's root object and its run-time class records (class names and bases only).
// [X] CObject, CRuntimeClass (name, size, base), IsKindOf, IsDerivedFrom
// [X] DECLARE_DYNAMIC / IMPLEMENT_DYNAMIC / RUNTIME_CLASS
// [ ] dynamic creation, serialisation, diagnostics dumps
#pragma once

#include "platform/base/Types.h"

class CObject;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    const CRuntimeClass* m_pBaseClass;

    // TRUE when this class is `base` or derives from it.
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
public:
    static const CRuntimeClass classCObject;

    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* type) const;

protected:
    CObject() = default;
};

#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static const CRuntimeClass class##class_name;                                                  \
    CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    const CRuntimeClass class_name::class##class_name                                              \
        = { #class_name, static_cast<int>(sizeof(class_name)), RUNTIME_CLASS(base_class_name) };   \
    CRuntimeClass* class_name::GetRuntimeClass() const                                             \
    {                                                                                              \
        return RUNTIME_CLASS(class_name);                                                          \
    }

// The wizard's markers on handler declarations; they carry no meaning here.
#ifndef afx_msg
#define afx_msg
#endif
