// The movie control tests' fixture: dialog template, host dialog, test movies and scratch files.
#include "FlashTestSupport.h"

#include <fstream>
#include <random>

using namespace swf_test;

namespace flash_test {

// Routes event -609 from the control with id k_flash_id to OnReadyStateChange with one long
// argument, so every ready state the control raises lands in `states`, where the tests compare it
// with vectors such as {4}.
BEGIN_EVENTSINK_MAP(HostDialog, CDialogEx)
ON_EVENT(HostDialog, k_flash_id, -609, HostDialog::OnReadyStateChange, VTS_I4)
END_EVENTSINK_MAP()

Bytes build_movie(const MovieSpec& spec)
{
    MovieWriter writer;
    // The stage is given in twips, 20 to a pixel: 16000 x 12000 twips is the 800 x 600 px stage
    // that stage_px_to_client assumes.
    writer.stage = { 0, 16000, 0, 12000 };
    // The frame rate is 8.8 fixed point, so the default 12 << 8 = 3072 means 12.0 frames a second.
    writer.frame_rate_8_8 = spec.rate_8_8;
    writer.add(tag(69, { 0, 0, 0, 0 }));
    writer.background(rgb(250, 240, 220));
    // Character 1 is the square; frame 0 places it at depth 1 by this id.
    ShapeWriter square(1);
    square.set_styles(square.add_fill(rgb(255, 0, 0)), 0, 0);
    square.rectangle(0, 0, 4000, 4000);
    writer.add(square.tag_bytes());
    if (spec.start_button) {
        ShapeWriter face(2);
        face.set_styles(face.add_fill(rgb(0, 160, 0)), 0, 0);
        face.rectangle(0, 0, 4000, 2000);
        writer.add(face.tag_bytes());
        // Character 3 is the button drawn with shape 2 and carrying action_play; the stop action
        // added in frame 0 holds the movie until that action runs.
        writer.add(button2_tag(3, { { 0x0F, 2, 1 } }, { { 0x08, action_play() } }));
    }
    for (int frame = 0; frame < spec.frames; ++frame) {
        if (frame == 0) {
            // (4000, 2000) twips puts the square at (200, 100) px.
            writer.place(1, 1, translate(4000, 2000));
            if (spec.start_button) {
                // The button goes at depth 10 at (6000, 8000) twips, which is (300, 400) px.
                writer.place(10, 3, translate(6000, 8000));
                writer.actions(action_stop());
            }
        } else if (spec.move_every_frame || frame == spec.change_frame) {
            // Each move adds 20 twips, one pixel, per frame number: frame 5 puts the square at x =
            // 4100 twips. With move_every_frame off and change_frame left at -1, no frame after 0
            // changes.
            writer.move(1, translate(4000 + 20 * frame, 2000));
        }
        if (spec.stop_in_last_frame && frame == spec.frames - 1)
            writer.actions(action_stop());
        // Exactly one show_frame per loop pass, so the movie has spec.frames frames, which the
        // tests read back as TotalFrames.
        writer.show_frame();
    }
    return writer.bytes(spec.compressed);
}

POINT stage_px_to_client(double x, double y)
{
    // ShowAll keeps the aspect ratio: min(590 / 800, 324 / 600) = min(0.7375, 0.54), so the height
    // limits the scale.
    constexpr double scale = 324.0 / 600.0;
    // The 432 px wide stage is centred in 590 px: (590 - 432) / 2 = 79.
    constexpr double left = (590.0 - 800.0 * scale) / 2;
    // Casting truncates: stage (400, 450) gives client (79 + 216, 243) = (295, 243).
    return { static_cast<LONG>(left + x * scale), static_cast<LONG>(y * scale) };
}

void FlashTest::SetUp()
{
    desktop().reset();
    // Desktop failures become non-fatal gtest failures of the running test.
    desktop().set_failure_handler([](const std::string& message) { ADD_FAILURE() << message; });
    platform::reset_application_record();
    platform::set_movie_ready_mode(platform::MovieReadyMode::Posted);
    // Registering the control lets a dialog item whose class is its CLSID create it.
    platform::register_movie_control();
    std::random_device random;
    // Two random_device values name the scratch folder, so that separate runs do not share files.
    m_scratch = std::filesystem::temp_directory_path()
        / ("flash_tests_" + std::to_string(random()) + "_" + std::to_string(random()));
    std::filesystem::create_directories(m_scratch);
}

void FlashTest::TearDown()
{
    // Some tests destroy the dialog themselves, so DestroyWindow is only called while the window
    // still exists.
    if (m_dialog && m_dialog->m_hWnd)
        m_dialog->DestroyWindow();
    m_dialog.reset();
    platform::unregister_dialog_template(k_player_dialog);
    platform::unregister_activex_control(platform::k_movie_control_clsid);
    // Ready-mode tests change this global mode; it is restored so that the next test starts as
    // Posted.
    platform::set_movie_ready_mode(platform::MovieReadyMode::Posted);
    desktop().reset();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(m_scratch, ignored);
}

void FlashTest::open_dialog(const std::map<std::wstring, std::wstring>& properties)
{
    platform::DialogTemplate player;
    player.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME;
    player.cx = 309;
    player.cy = 177;
    player.caption = L"Dialog";
    platform::DialogItemTemplate item;
    item.class_name = platform::k_movie_control_clsid;
    item.id = k_flash_id;
    item.x = 7;
    item.y = 8;
    // 295 x 162 dialog units come out as the 590 x 324 px client in k_client_width and
    // k_client_height.
    item.cx = 295;
    item.cy = 162;
    item.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // These strings are what MovieControlProperties::from_template reads, e.g. Play, Loop or
    // Movie.
    item.properties = properties;
    player.items.push_back(item);
    platform::register_dialog_template(k_player_dialog, player);

    m_dialog = std::make_unique<HostDialog>();
    // A failed ASSERT here returns only from open_dialog, so the calling test still runs on.
    ASSERT_TRUE(m_dialog->Create(k_player_dialog, nullptr));
    ASSERT_NE(m_dialog->flash, nullptr);
    m_dialog->ShowWindow(SW_SHOW);
    // Pumping delivers the posted messages of creation, including the ready event of a template
    // Movie.
    pump();
}

platform::MovieControl& FlashTest::control()
{
    auto* movie = dynamic_cast<platform::MovieControl*>(m_dialog->flash);
    EXPECT_NE(movie, nullptr);
    return *movie;
}

std::wstring FlashTest::scratch_path(const std::string& name) const
{
    // An empty name gives the scratch folder itself.
    return platform::utf8_to_wide((m_scratch / name).string());
}

std::wstring FlashTest::write_file(const std::string& name, const Bytes& bytes)
{
    // Binary mode writes the bytes untranslated, and an existing file of the same name, such as
    // "data", is overwritten.
    std::ofstream out(m_scratch / name, std::ios::binary);
    out.write(
        reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return scratch_path(name);
}

void FlashTest::put_movie(const wchar_t* path)
{
    put_string(platform::movie_dispid::movie, path);
}

LONG FlashTest::get_long(DISPID dispid)
{
    // -12345 would remain only if nothing were written back; the dispatch test expects 0 for a
    // refused id, so a result is written even then.
    LONG value = -12345;
    m_dialog->flash->InvokeHelper(dispid, DISPATCH_PROPERTYGET, VT_I4, &value, nullptr);
    return value;
}

void FlashTest::put_long(DISPID dispid, LONG value)
{
    static BYTE params[] = VTS_I4;
    m_dialog->flash->InvokeHelper(dispid, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, value);
}

void FlashTest::put_bool(DISPID dispid, BOOL value)
{
    static BYTE params[] = VTS_BOOL;
    m_dialog->flash->InvokeHelper(dispid, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, value);
}

void FlashTest::put_string(DISPID dispid, const wchar_t* value)
{
    static BYTE params[] = VTS_BSTR;
    m_dialog->flash->InvokeHelper(dispid, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, value);
}

void FlashTest::call(DISPID dispid)
{
    m_dialog->flash->InvokeHelper(dispid, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

void FlashTest::load_and_stop(const MovieSpec& spec)
{
    // Every call reuses "data", replacing the previous movie file.
    std::wstring path = write_file("data", build_movie(spec));
    put_movie(path.c_str());
    pump();
    // Exactly one ready event with state 4 must arrive; callers that loop clear `states` before
    // each call.
    ASSERT_EQ(m_dialog->states, (std::vector<long> { 4 }));
    // Clock tests therefore start from a still frame 0.
    call(platform::movie_dispid::stop_play);
}

POINT FlashTest::to_screen(POINT client)
{
    ::ClientToScreen(m_dialog->flash->m_hWnd, &client);
    return client;
}

} // namespace flash_test
