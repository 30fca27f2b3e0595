// The program's entry: picks the display, registers the movie control and the dialog templates,
// and hands over to the class library, which runs theApp.
#include "app/QuorvaneApp.h"
#include "app/Resource.h"
#include "platform/flash/control/MovieControl.h"
#include "platform/win/ShellApi.h"
#include "platform/win/Windowing.h"
#include "player/PlayerResource.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    // The display: the desktop (SDL) unless TOVANEL_BACKEND names another ("headless").
    std::string backend = "sdl";
    if (const char* chosen = std::getenv("TOVANEL_BACKEND"); chosen && *chosen)
        backend = chosen;
    platform::set_display_backend(platform::make_display_backend(backend));
    // An interactive run really opens the About box's web link.
    platform::set_shell_execute_launches(backend == "sdl");

    platform::register_movie_control();
    RegisterPlayerTemplates();
    RegisterAppTemplates();

    // The application object lives in the app library; naming it here links it into the program.
    if (AfxGetApp() != &theApp)
        return EXIT_FAILURE;
    // The program takes no command line: InitInstance examines none.
    return platform::run_application(argc, argv);
}
