// Shared fixture of the class-library tests: a fresh test desktop and application record per test,
// a pump that runs the class library's PreTranslateMessage walk, and a window class for probes.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/win/Windowing.h"
#include "platform/win/testing/TestDesktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mfc_test {

class MfcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop().reset();
        desktop().set_failure_handler([](const std::string& message) { ADD_FAILURE() << message; });
        platform::reset_application_record();
    }
    void TearDown() override { desktop().reset(); }

    static platform::TestDesktop& desktop() { return platform::TestDesktop::the(); }

    // Dispatches everything queued the way the class library's loops do.
    static void pump() { platform::pump_until_idle(); }

    // A visible top-level window (no frame) at (100, 100), 200 x 100.
    static bool create_popup(CWnd& wnd, CWnd* owner = nullptr)
    {
        return wnd.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"probe", WS_POPUP | WS_VISIBLE,
                   CRect(100, 100, 300, 200), owner, 0)
            == TRUE;
    }
};

} // namespace mfc_test
