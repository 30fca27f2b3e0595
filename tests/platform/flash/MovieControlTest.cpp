// The movie control as a hosted control: made from the template through the container, its
// dispatch table, loading whole files, the ready event (after the put, never inside it), bad files
// and the ready-event test switches.
#include "FlashTestSupport.h"
#include "platform/kernel/File.h"

#include <filesystem>

using namespace flash_test;
using platform::MovieReadyMode;
namespace dispid = platform::movie_dispid;

namespace {

class MovieControlTest : public FlashTest { };

} // namespace

TEST_F(MovieControlTest, TemplateItemMakesTheControlThroughTheContainer)
{
    open_dialog();
    // The cast succeeds only if the container made a MovieControl for the item whose class is the
    // CLSID.
    auto* movie = dynamic_cast<platform::MovieControl*>(m_dialog->GetDlgItem(k_flash_id));
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->GetDlgCtrlID(), static_cast<int>(k_flash_id));
    EXPECT_EQ(::GetParent(movie->m_hWnd), m_dialog->m_hWnd);
    EXPECT_TRUE(movie->IsWindowVisible());
    CRect rect;
    movie->GetWindowRect(&rect);
    m_dialog->ScreenToClient(&rect);
    // The item's (7, 8) dialog units map to (14, 16) px, the same two pixels per unit as its size.
    EXPECT_EQ(rect, CRect(14, 16, 14 + k_client_width, 16 + k_client_height));

    // No movie yet.
    EXPECT_FALSE(movie->has_movie());
    // Without a movie, reads give 0, Play, StopPlay and FrameNum puts change nothing, and no ready
    // event is raised.
    EXPECT_EQ(get_long(dispid::total_frames), 0);
    EXPECT_EQ(get_long(dispid::frame_num), 0);
    call(dispid::play);
    call(dispid::stop_play);
    put_long(dispid::frame_num, 10);
    desktop().advance(1000);
    EXPECT_EQ(get_long(dispid::frame_num), 0);
    EXPECT_TRUE(m_dialog->states.empty());

    // The HWND is saved first; destroying the dialog must take the child control's window with it.
    HWND window = movie->m_hWnd;
    m_dialog->DestroyWindow();
    EXPECT_FALSE(::IsWindow(window));
}

TEST_F(MovieControlTest, TemplatePropertiesAreReadWithTheirDefaults)
{
    using Props = platform::MovieControlProperties;
    Props defaults = Props::from_template({});
    EXPECT_EQ(defaults.wmode, L"Window");
    EXPECT_EQ(defaults.quality, L"High");
    EXPECT_EQ(defaults.scale_mode, L"ShowAll");
    EXPECT_TRUE(defaults.play);
    EXPECT_TRUE(defaults.loop);
    EXPECT_TRUE(defaults.menu);
    EXPECT_EQ(defaults.movie, L"");
    EXPECT_FALSE(defaults.embed_movie);
    EXPECT_EQ(defaults.allow_full_screen, L"false");
    EXPECT_EQ(defaults.allow_networking, L"all");

    struct Case {
        const wchar_t* value;
        bool on;
    };
    // "true" in any case, "-1" and "1" turn a flag on; "false", "0", empty and any other text turn
    // it off. The lower-case "loop" key shows that names match without regard to case.
    for (const Case& c : { Case { L"true", true }, Case { L"TRUE", true }, Case { L"-1", true },
             Case { L"1", true }, Case { L"false", false }, Case { L"0", false },
             Case { L"", false }, Case { L"maybe", false } }) {
        Props props = Props::from_template(
            { { L"Play", c.value }, { L"loop", c.value }, { L"EmbedMovie", c.value } });
        EXPECT_EQ(props.play, c.on) << platform::wide_to_utf8(c.value);
        EXPECT_EQ(props.loop, c.on) << platform::wide_to_utf8(c.value);
        EXPECT_EQ(props.embed_movie, c.on) << platform::wide_to_utf8(c.value);
    }
    // An unknown name such as "Unknown" is ignored and changes no field.
    Props named = Props::from_template({ { L"WMode", L"Opaque" }, { L"Menu", L"false" },
        { L"AllowNetworking", L"internal" }, { L"Unknown", L"x" } });
    EXPECT_EQ(named.wmode, L"Opaque");
    EXPECT_FALSE(named.menu);
    EXPECT_EQ(named.allow_networking, L"internal");

    open_dialog({ { L"Menu", L"false" }, { L"EmbedMovie", L"true" } });
    EXPECT_FALSE(control().menu());
    EXPECT_TRUE(control().embed_movie());
}

TEST_F(MovieControlTest, MoviePutLoadsAtOnceAndReportsReadyOnlyWhenTheQueueIsPumped)
{
    open_dialog();
    for (bool compressed : { false, true }) {
        SCOPED_TRACE(compressed ? "CWS" : "FWS");
        m_dialog->states.clear();
        MovieSpec spec;
        // 30 and 31 frames, so that the second iteration's count shows the later put replaced the
        // earlier movie.
        spec.frames = 30 + compressed;
        spec.compressed = compressed;
        std::wstring path = write_file("data", build_movie(spec));
        put_movie(path.c_str());
        // The movie is parsed during the put, because TotalFrames is right at once, while the
        // ready event waits for the queue.
        EXPECT_TRUE(m_dialog->states.empty()) << "raised inside the put";
        EXPECT_EQ(get_long(dispid::total_frames), spec.frames);
        EXPECT_EQ(get_long(dispid::frame_num), 0);
        pump();
        EXPECT_EQ(m_dialog->states, (std::vector<long> { 4 }));
        EXPECT_FALSE(control().load_error().has_value());
    }
}

TEST_F(MovieControlTest, TheFileMayBeDeletedRightAfterThePut)
{
    open_dialog();
    MovieSpec spec;
    spec.frames = 48;
    std::wstring path = write_file("data", build_movie(spec));
    put_movie(path.c_str());
    // Removing the file after the put shows the whole file was read inside the put.
    ASSERT_TRUE(std::filesystem::remove(m_scratch / "data"));
    pump();
    EXPECT_EQ(m_dialog->states, (std::vector<long> { 4 }));
    EXPECT_EQ(get_long(dispid::total_frames), 48);
    put_long(dispid::frame_num, 40);
    EXPECT_EQ(get_long(dispid::frame_num), 40);
    call(dispid::play);
    desktop().advance(500);
    // Seeking to 40, then 500 ms at 12 frames a second gives six frames: 46.
    EXPECT_EQ(get_long(dispid::frame_num), 46);
}

TEST_F(MovieControlTest, TheTemplateMovieIsLoadedWhenTheControlIsMade)
{
    MovieSpec spec;
    spec.frames = 7;
    std::wstring path = write_file("start.swf", build_movie(spec));
    open_dialog({ { L"Movie", path } });
    // The template's Movie loads while the control is made, and open_dialog's pump has already
    // delivered its event.
    EXPECT_EQ(m_dialog->states, (std::vector<long> { 4 }));
    EXPECT_EQ(get_long(dispid::total_frames), 7);
}

namespace {

// Shortens or zero-pads the copy to exactly `length` bytes.
swf_test::Bytes with_length(swf_test::Bytes bytes, std::size_t length)
{
    bytes.resize(length);
    return bytes;
}

} // namespace

TEST_F(MovieControlTest, BadFilesReportFailureAsynchronouslyAndLeaveNoMovie)
{
    using platform::swf::ErrorCode;
    MovieSpec plain_spec;
    plain_spec.compressed = false;
    const swf_test::Bytes plain = build_movie(plain_spec);
    const swf_test::Bytes packed = build_movie(MovieSpec {});
    swf_test::Bytes bad_signature = plain;
    bad_signature[0] = 'X';
    // Keeps the compressed movie's first 8 bytes and follows them with 64 generated bytes, which
    // the case list expects to fail as a zlib stream.
    swf_test::Bytes bad_zlib = with_length(packed, 8);
    for (int i = 0; i < 64; ++i)
        bad_zlib.push_back(static_cast<std::uint8_t>(0xA5 ^ i));

    struct Case {
        const char* name;
        std::optional<swf_test::Bytes> bytes; // nothing: no such file
        ErrorCode code;
    };
    // An empty file fails as BadSignature rather than TruncatedHeader, 6 bytes as TruncatedHeader,
    // half of an FWS as LengthMismatch, and half of a CWS as BadZlibStream.
    const Case cases[] = {
        { "missing", std::nullopt, ErrorCode::FileUnreadable },
        { "empty", swf_test::Bytes {}, ErrorCode::BadSignature },
        { "bad signature", bad_signature, ErrorCode::BadSignature },
        { "header only", with_length(plain, 6), ErrorCode::TruncatedHeader },
        { "truncated FWS", with_length(plain, plain.size() / 2), ErrorCode::LengthMismatch },
        { "truncated CWS", with_length(packed, packed.size() / 2), ErrorCode::BadZlibStream },
        { "bad zlib", bad_zlib, ErrorCode::BadZlibStream },
    };
    open_dialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialog->states.clear();
        // A case without bytes uses the path without writing it, so that no file exists there.
        std::wstring path = c.bytes ? write_file(c.name, *c.bytes) : scratch_path(c.name);
        put_movie(path.c_str());
        EXPECT_TRUE(m_dialog->states.empty()) << "raised inside the put";
        pump();
        // A failure raises one event with k_ready_state_failed, which the replacement test shows
        // as 0.
        EXPECT_EQ(m_dialog->states, (std::vector<long> { platform::k_ready_state_failed }));
        EXPECT_FALSE(control().has_movie());
        ASSERT_TRUE(control().load_error().has_value());
        EXPECT_EQ(control().load_error()->code, c.code)
            << platform::swf::to_string(control().load_error()->code);
        EXPECT_EQ(get_long(dispid::total_frames), 0);
        // Play with no movie loaded leaves FrameNum at 0 even after a second.
        call(dispid::play);
        desktop().advance(1000);
        EXPECT_EQ(get_long(dispid::frame_num), 0);
    }
}

TEST_F(MovieControlTest, PathsThatAreNotFilesReportFailure)
{
    open_dialog();
    std::wstring folder = scratch_path("");
    struct Case {
        const char* name;
        const wchar_t* path;
    };
    for (const Case& c :
        { Case { "folder", folder.c_str() }, Case { "empty", L"" }, Case { "null", nullptr } }) {
        SCOPED_TRACE(c.name);
        m_dialog->states.clear();
        put_movie(c.path);
        pump();
        EXPECT_EQ(m_dialog->states, (std::vector<long> { platform::k_ready_state_failed }));
        EXPECT_EQ(get_long(dispid::total_frames), 0);
    }
}

TEST_F(MovieControlTest, AFileHeldOpenExclusivelyIsNotRead)
{
    open_dialog();
    std::wstring path = write_file("data", build_movie(MovieSpec {}));
    int fd = -1;
    // _SH_DENYRW denies all sharing, so the control cannot open the file while this handle lives.
    ASSERT_EQ(_wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYRW, 0), 0);
    put_movie(path.c_str());
    pump();
    EXPECT_EQ(m_dialog->states, (std::vector<long> { platform::k_ready_state_failed }));

    // Once the handle is closed, the same path loads with MovieSpec's default 24 frames.
    _close(fd);
    m_dialog->states.clear();
    put_movie(path.c_str());
    pump();
    EXPECT_EQ(m_dialog->states, (std::vector<long> { 4 }));
    EXPECT_EQ(get_long(dispid::total_frames), 24);
}

TEST_F(MovieControlTest, AGoodMovieReplacesAFailureAndAFailureUnloadsTheMovie)
{
    open_dialog();
    std::wstring good = write_file("good", build_movie(MovieSpec {}));
    std::wstring bad = write_file("bad", { 'F', 'W', 'S' });
    put_movie(good.c_str());
    pump();
    put_movie(bad.c_str());
    pump();
    put_movie(good.c_str());
    pump();
    // The failed put in the middle raises state 0 and unloads, and the next good put loads again.
    EXPECT_EQ(m_dialog->states, (std::vector<long> { 4, 0, 4 }));
    EXPECT_EQ(get_long(dispid::total_frames), 24);

    // Two puts before the queue is pumped: only the later one is reported.
    m_dialog->states.clear();
    put_movie(good.c_str());
    put_movie(bad.c_str());
    pump();
    // Only the later put is reported; it failed, so the good movie put before it is not left
    // loaded.
    EXPECT_EQ(m_dialog->states, (std::vector<long> { 0 }));
    EXPECT_FALSE(control().has_movie());
}

TEST_F(MovieControlTest, DispatchTableAnswersKnownIdsAndCallKindsOnly)
{
    open_dialog();
    // A loaded 24-frame movie makes the FrameNum put of 3 a valid frame.
    load_and_stop(MovieSpec {});
    using platform::Variant;
    struct Case {
        DISPID id;
        WORD flags;
        std::vector<Variant> args;
        bool handled;
    };
    // Puts need exactly one argument, TotalFrames is read-only, methods take no arguments, Movie
    // cannot be read, and -609 is the event id of the sink map.
    const Case cases[] = {
        { dispid::frame_num, DISPATCH_PROPERTYGET, {}, true },
        { dispid::frame_num, DISPATCH_PROPERTYPUT, { Variant::from_long(3) }, true },
        { dispid::frame_num, DISPATCH_PROPERTYPUT, {}, false },
        { dispid::total_frames, DISPATCH_PROPERTYGET, {}, true },
        { dispid::total_frames, DISPATCH_PROPERTYPUT, { Variant::from_long(3) }, false },
        { dispid::play, DISPATCH_METHOD, {}, true },
        { dispid::play, DISPATCH_PROPERTYGET, {}, false },
        { dispid::stop_play, DISPATCH_METHOD, {}, true },
        { dispid::stop_play, DISPATCH_METHOD, { Variant::from_long(1) }, false },
        { dispid::menu, DISPATCH_PROPERTYPUT, { Variant::from_bool(false) }, true },
        { dispid::menu, DISPATCH_METHOD, {}, false },
        { dispid::embed_movie, DISPATCH_PROPERTYPUT, { Variant::from_bool(true) }, true },
        { dispid::bg_color, DISPATCH_PROPERTYPUT, { Variant::from_string(nullptr) }, true },
        { dispid::bg_color, DISPATCH_PROPERTYGET, {}, true },
        { dispid::movie, DISPATCH_PROPERTYGET, {}, false },
        { 0x6A, DISPATCH_PROPERTYGET, {}, false }, // not offered
        { 0x99, DISPATCH_METHOD, {}, false },
        { -609, DISPATCH_METHOD, {}, false }, // an event, not a method
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Variant result;
        std::vector<Variant> args = c.args;
        // invoke is called directly so that its handled flag can be checked, which InvokeHelper
        // does not return.
        EXPECT_EQ(control().invoke(c.id, c.flags, result, args), c.handled);
    }
    EXPECT_EQ(get_long(dispid::frame_num), 3);
    // Unlike the -12345 sentinel, a refused get through InvokeHelper reads as 0.
    EXPECT_EQ(get_long(0x99), 0); // a refused get leaves a zero result
}

TEST_F(MovieControlTest, MenuEmbedMovieAndBackgroundColourAreRecorded)
{
    open_dialog();
    EXPECT_TRUE(control().menu());
    EXPECT_FALSE(control().embed_movie());
    put_bool(dispid::menu, FALSE);
    put_bool(dispid::embed_movie, TRUE);
    EXPECT_FALSE(control().menu());
    EXPECT_TRUE(control().embed_movie());

    // A null string clears the colour; an empty string clears it too, as the end of the test
    // shows.
    put_string(dispid::bg_color, nullptr);
    EXPECT_FALSE(control().bg_color().has_value());
    put_string(dispid::bg_color, L"#0000FF");
    ASSERT_TRUE(control().bg_color().has_value());
    EXPECT_EQ(*control().bg_color(), L"#0000FF");
    CString text;
    // The get returns the stored text unchanged as a BSTR.
    m_dialog->flash->InvokeHelper(dispid::bg_color, DISPATCH_PROPERTYGET, VT_BSTR, &text, nullptr);
    EXPECT_EQ(text.to_utf8(), "#0000FF");
    put_string(dispid::bg_color, L"");
    EXPECT_FALSE(control().bg_color().has_value());
}

TEST_F(MovieControlTest, ReadyModesDecideWhenAndHowOftenTheEventComes)
{
    struct Case {
        const char* name;
        MovieReadyMode mode;
        std::vector<long> inside_put; // raised before the put returned
        std::vector<long> after_pump;
    };
    // Synchronous raises inside the put, and after the pump `states` still holds that one event;
    // Twice raises two events after the pump, and Never raises none.
    const Case cases[] = {
        { "posted", MovieReadyMode::Posted, {}, { 4 } },
        { "synchronous", MovieReadyMode::Synchronous, { 4 }, { 4 } },
        { "never", MovieReadyMode::Never, {}, {} },
        { "twice", MovieReadyMode::Twice, {}, { 4, 4 } },
    };
    open_dialog();
    std::wstring good = write_file("good", build_movie(MovieSpec {}));
    std::wstring missing = scratch_path("missing");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode is process-wide; TearDown sets it back to Posted.
        platform::set_movie_ready_mode(c.mode);
        m_dialog->states.clear();
        put_movie(good.c_str());
        EXPECT_EQ(m_dialog->states, c.inside_put);
        pump();
        // Advancing virtual time gives any later-timed event a chance to arrive before the check.
        desktop().advance(2000);
        EXPECT_EQ(m_dialog->states, c.after_pump);
        EXPECT_EQ(get_long(dispid::total_frames), 24); // loaded whatever the event does

        // A failure follows the same mode with state 0.
        m_dialog->states.clear();
        put_movie(missing.c_str());
        pump();
        // Failures follow the same count per mode: none for Never, two zeros for Twice.
        std::vector<long> failures(c.after_pump.size(), platform::k_ready_state_failed);
        EXPECT_EQ(m_dialog->states, failures);
    }
}
