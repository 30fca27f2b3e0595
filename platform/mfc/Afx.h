// The class library in one include, for the system's windows, dialogs and application.
// [X] everything under platform/mfc/, platform/gdi/CDC.h and the Win32 windowing API
#pragma once

#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "platform/gdi/CDC.h"
#include "platform/mfc/CommCtrl.h"
#include "platform/mfc/ControlHost.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/DialogTemplate.h"
#include "platform/mfc/Dispatch.h"
#include "platform/mfc/Geometry.h"
#include "platform/mfc/MessageMap.h"
#include "platform/mfc/Object.h"
#include "platform/mfc/PaintDC.h"
#include "platform/mfc/Time.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/WinUser.h"
