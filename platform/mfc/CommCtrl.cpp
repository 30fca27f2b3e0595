// Common controls start-up: recorded only.
#include "platform/mfc/CommCtrl.h"

#include "platform/mfc/WinApp.h"

// Classes from successive calls accumulate by OR; a null record or one of the wrong size changes
// nothing and gives FALSE.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce)
{
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    platform::application_record().common_control_classes |= picce->dwICC;
    return TRUE;
}
