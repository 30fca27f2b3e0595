// The application object: the process-wide services around the one modal main window.
#pragma once

#include "platform/mfc/Afx.h"

// InitInstance starts GDI+, the locale, the common controls, the class library's services and its
// registry key, runs the main window modally, then shuts the services down and returns FALSE, so
// the framework ends the process without a message loop of its own.
class CQuorvaneApp : public CWinApp {
public:
    // No application name; restart support only (no recovery, no autosave).
    CQuorvaneApp();
    ~CQuorvaneApp() override;

    BOOL InitInstance() override;

    // The token GdiplusStartup gave; GdiplusShutdown takes it back.
    ULONG_PTR m_gdiplusToken { 0 };

protected:
    DECLARE_MESSAGE_MAP()
};

// The one application object.
extern CQuorvaneApp theApp;
