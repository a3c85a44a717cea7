// The program entry of an application built on this library: the program defines one static
// object derived from CWinApp, and this WinMain runs it. Nothing else in the library refers to
// this file, so a program with its own entry point does not pull it in.
#include "Platform/MFC/WinApp.h"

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
