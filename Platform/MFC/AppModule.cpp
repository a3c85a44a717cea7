// The program entry of an application built on this library: the program defines one static
// object derived from CWinApp, and this WinMain runs it. Nothing else in the library refers to
// this file, so a program with its own entry point does not pull it in; a program that wants it
// says AFX_USE_PROGRAM_ENTRY() once (see WinApp.h).
#include "Platform/MFC/WinApp.h"

// Referred to by AFX_USE_PROGRAM_ENTRY() in the program, which links this file in.
int AfxProgramEntryAnchor = 0;

extern "C" int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int nCmdShow)
{
    // The wide command line of the process, after the program name, as wWinMain receives it.
    LPWSTR cmd = ::GetCommandLineW();
    bool quoted = false;
    while (*cmd && (quoted || (*cmd != L' ' && *cmd != L'\t'))) {
        if (*cmd == L'"')
            quoted = !quoted;
        ++cmd;
    }
    while (*cmd == L' ' || *cmd == L'\t')
        ++cmd;
    return wWinMain(hInstance, hPrevInstance, cmd, nCmdShow);
}
