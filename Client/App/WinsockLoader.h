#pragma once
// Windows Sockets 1.1 from wsock32.dll, loaded at run time: the start-up check that it can be
// loaded and started, and its clean-up at exit.

struct WSAData;

// Windows Sockets error codes reported by the loader.
constexpr int kWinsockErrorLibrary = 10045; // the library or one of its functions is missing
constexpr int kWinsockErrorVersion = 10092; // the library does not offer version 1.1

// 0 when Windows Sockets 1.1 is ready (a second call after a success loads nothing again),
// else a Windows Sockets error code. The caller's record receives the start-up data.
int LoadWinsock(WSAData* data);
// The same from a named library (tests point it at libraries that must fail).
int LoadWinsockFrom(const char* libraryName, WSAData* data);
// Gives back one use; the last one cleans Windows Sockets up and unloads the library.
void UnloadWinsock();
bool IsWinsockLoaded();
