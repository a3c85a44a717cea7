// The launcher program: its one application object and the program entry.
#include "Launcher/LauncherApp.h"

namespace {

CLauncherApp theApp;

} // namespace

CLauncherApp* GetLauncherApp()
{
    return &theApp;
}

AFX_USE_PROGRAM_ENTRY();
