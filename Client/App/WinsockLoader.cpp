/*
 * Loads a Windows Sockets library at run time, resolves a fixed set of functions and starts
 * version 1.1, counting the uses. The first use does the work and the last one undoes it. All
 * state sits in one static table, and each failure after loading frees the library again.
 */
#include "Client/App/WinsockLoader.h"

#include <winsock2.h>
#include <windows.h>

namespace {

// The module-wide table of the library and the functions the start-up and clean-up resolve.
struct S_WINSOCK_TABLE {
    HMODULE hLibrary;
    LONG nUseCount;
    FARPROC apfn[24];
};
S_WINSOCK_TABLE s_Winsock = {};

const char* const kFunctionNames[24] = {
    "WSAStartup", "WSACleanup", "socket", "shutdown", "closesocket", "getsockname",
    "inet_addr", "inet_ntoa", "gethostbyname", "connect", "bind", "listen",
    "accept", "recv", "send", "recvfrom", "sendto", "select",
    "htons", "ntohs", "WSAAsyncSelect", "WSAGetLastError", "WSASetLastError", "__WSAFDIsSet",
};
// Positions in kFunctionNames, and therefore in apfn; reordering the names means changing these
// too.
constexpr int kStartup = 0;
constexpr int kCleanup = 1;

using PFN_WSASTARTUP = int(WINAPI*)(WORD, LPWSADATA);
using PFN_WSACLEANUP = int(WINAPI*)();

// Also gives back one use, so callers must not decrement the count themselves.
void Unload()
{
    if (s_Winsock.hLibrary)
        FreeLibrary(s_Winsock.hLibrary);
    s_Winsock.hLibrary = nullptr;
    for (FARPROC& p : s_Winsock.apfn)
        p = nullptr;
    InterlockedDecrement(&s_Winsock.nUseCount);
}

} // namespace

int LoadWinsockFrom(const char* libraryName, WSAData* data)
{
    if (InterlockedIncrement(&s_Winsock.nUseCount) > 1)
        return s_Winsock.hLibrary ? 0 : kWinsockErrorLibrary;

    s_Winsock.hLibrary = LoadLibraryA(libraryName);
    if (!s_Winsock.hLibrary) {
        // The use is given back so a later attempt may try again.
        InterlockedDecrement(&s_Winsock.nUseCount);
        return kWinsockErrorLibrary;
    }
    for (int i = 0; i < 24; ++i) {
        s_Winsock.apfn[i] = GetProcAddress(s_Winsock.hLibrary, kFunctionNames[i]);
        // One missing function fails the whole load, even though only the start-up and clean-up
        // entries are called here.
        if (!s_Winsock.apfn[i]) {
            Unload();
            return kWinsockErrorLibrary;
        }
    }

    WSADATA local;
    WSADATA* out = data ? data : &local;
    const int started = reinterpret_cast<PFN_WSASTARTUP>(s_Winsock.apfn[kStartup])(MAKEWORD(1, 1), out);
    if (started != 0) {
        // A failed start-up is a failure: nothing is kept.
        Unload();
        return started;
    }
    if (out->wVersion != MAKEWORD(1, 1)) {
        // The start-up itself succeeded, so it must be paired with a clean-up, and that has to
        // happen before Unload clears the function pointers.
        reinterpret_cast<PFN_WSACLEANUP>(s_Winsock.apfn[kCleanup])();
        Unload();
        return kWinsockErrorVersion;
    }
    return 0;
}

int LoadWinsock(WSAData* data)
{
    return LoadWinsockFrom("wsock32.dll", data);
}

void UnloadWinsock()
{
    // A surplus call is ignored and cannot push the count below zero.
    if (s_Winsock.nUseCount <= 0)
        return;
    if (s_Winsock.nUseCount == 1 && s_Winsock.hLibrary)
        reinterpret_cast<PFN_WSACLEANUP>(s_Winsock.apfn[kCleanup])();
    if (s_Winsock.nUseCount == 1)
        Unload();
    else
        InterlockedDecrement(&s_Winsock.nUseCount);
}

bool IsWinsockLoaded()
{
    return s_Winsock.hLibrary != nullptr;
}
