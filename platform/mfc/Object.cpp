// Run-time class records of the class library's root object.
#include "platform/mfc/Object.h"

// The root record: its null base pointer is what ends every IsDerivedFrom walk.
const CRuntimeClass CObject::classCObject
    = { "CObject", static_cast<int>(sizeof(CObject)), nullptr };

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // Compares record addresses, not names, starting with this class itself; e.g. CScrollBar
    // matches base CWnd on the second step.
    for (const CRuntimeClass* type = this; type; type = type->m_pBaseClass) {
        if (type == base)
            return TRUE;
    }
    return FALSE;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

BOOL CObject::IsKindOf(const CRuntimeClass* type) const
{
    return GetRuntimeClass()->IsDerivedFrom(type);
}
