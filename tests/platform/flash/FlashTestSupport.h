// Shared fixture of the movie control tests: the player's dialog template with the control, a host
// dialog that records ReadyStateChange, small test movies written to a scratch folder, and the
// automation calls the way a host makes them.
#pragma once

#include "SwfWriter.h"
#include "platform/flash/control/MovieControl.h"
#include "platform/mfc/Afx.h"
#include "platform/win/testing/TestDesktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace flash_test {

constexpr UINT k_player_dialog = 129;
constexpr UINT k_flash_id = 1004;
// The control's client size from the template: 295 x 162 dialog units.
constexpr int k_client_width = 590;
constexpr int k_client_height = 324;

// The hosting dialog: finds the control and records every ready state it reports.
class HostDialog : public CDialogEx {
public:
    HostDialog()
        : CDialogEx(k_player_dialog)
    {
    }
    CWnd* flash { nullptr };
    std::vector<long> states;

    BOOL OnInitDialog() override
    {
        CDialogEx::OnInitDialog();
        flash = GetDlgItem(k_flash_id);
        return TRUE;
    }

protected:
    void OnReadyStateChange(long state) { states.push_back(state); }
    DECLARE_EVENTSINK_MAP()
};

// What a test movie holds. Stage 800 x 600 px (16000 x 12000 twips), cream background; a red
// 200 x 200 px square placed at (200, 100) px in frame 0.
struct MovieSpec {
    int frames { 24 };
    std::uint16_t rate_8_8 { 12 << 8 };
    // The square moves 1 px right on every frame after 0; otherwise only in `change_frame`.
    bool move_every_frame { true };
    int change_frame { -1 };
    bool stop_in_last_frame { false };
    // A "start" button (hit area 200 x 100 px at (300, 400) px), frame 0 stopped, release plays.
    bool start_button { false };
    bool compressed { true };
};

swf_test::Bytes build_movie(const MovieSpec& spec);

// Where things of a test movie land in the control's client area (ShowAll of 800 x 600 into
// 590 x 324: scale 0.54, stage from x = 79).
POINT stage_px_to_client(double x, double y);

class FlashTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static platform::TestDesktop& desktop() { return platform::TestDesktop::the(); }
    static void pump() { platform::pump_until_idle(); }

    // Registers the player's template (with `properties` for the control) and makes the visible
    // host dialog; the control is its item k_flash_id.
    void open_dialog(const std::map<std::wstring, std::wstring>& properties = {});
    platform::MovieControl& control();

    // Writes a file in the scratch folder and returns its path.
    std::wstring write_file(const std::string& name, const swf_test::Bytes& bytes);
    std::wstring scratch_path(const std::string& name) const;

    // Automation through InvokeHelper, as the player calls it.
    void put_movie(const wchar_t* path);
    LONG get_long(DISPID dispid);
    void put_long(DISPID dispid, LONG value);
    void put_bool(DISPID dispid, BOOL value);
    void put_string(DISPID dispid, const wchar_t* value);
    void call(DISPID dispid);

    // Puts a movie built from `spec`, pumps until its ready event, and stops it as the player
    // does on ready.
    void load_and_stop(const MovieSpec& spec);

    POINT to_screen(POINT client);

    std::unique_ptr<HostDialog> m_dialog;
    std::filesystem::path m_scratch;
};

} // namespace flash_test
