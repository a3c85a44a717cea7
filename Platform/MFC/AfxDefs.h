#pragma once
// Basic definitions shared by every class of the MFC subset: Windows headers, the usual
// helper macros and the few framework constants the program uses.
#include <windows.h>
#include <tchar.h>

#include <cstddef>
#include <cstdint>

#ifndef AFXAPI
#define AFXAPI __stdcall
#endif
#ifndef AFX_CDECL
#define AFX_CDECL __cdecl
#endif
#ifndef afx_msg
#define afx_msg
#endif
#ifndef AFX_MSG_CALL
#define AFX_MSG_CALL
#endif

// Debug helpers: checked assertions in debug builds only, as in the framework.
#ifndef ASSERT
#ifdef _DEBUG
#define ASSERT(f) ((f) ? (void)0 : ::AfxAssertFailed(__FILE__, __LINE__))
#else
#define ASSERT(f) ((void)0)
#endif
#endif
#ifndef VERIFY
#ifdef _DEBUG
#define VERIFY(f) ASSERT(f)
#else
#define VERIFY(f) ((void)(f))
#endif
#endif
#ifndef ASSERT_VALID
#define ASSERT_VALID(p) ((void)0)
#endif
#ifndef TRACE
#define TRACE(...) ((void)0)
#endif
#ifndef UNUSED_ALWAYS
#define UNUSED_ALWAYS(x) ((void)(x))
#endif

void AFXAPI AfxAssertFailed(const char* file, int line);

// Opaque iterator of the list and map collections.
struct __POSITION {};
typedef __POSITION* POSITION;

#ifndef BEFORE_START_POSITION
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(-1))
#endif

// Framework resource and message numbers.
constexpr UINT AFX_IDS_APP_TITLE = 0xE000;
constexpr UINT AFX_IDI_STD_FRAME = 0x7A01;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;

#ifndef WM_KICKIDLE
#define WM_KICKIDLE 0x036A
#endif
#ifndef WM_IDLEUPDATECMDUI
#define WM_IDLEUPDATECMDUI 0x0363
#endif
#ifndef WM_INITIALUPDATE
#define WM_INITIALUPDATE 0x0364
#endif
#ifndef WM_SETMESSAGESTRING
#define WM_SETMESSAGESTRING 0x0362
#endif

// Standard command ids.
constexpr UINT ID_APP_EXIT = 0xE141;

// Frame window styles carried in the low bits of the window style.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000L;
constexpr DWORD FWS_PREFIXTITLE = 0x00004000L;
constexpr DWORD FWS_SNAPTOBARS = 0x00002000L;

// Thread creation flags of AfxBeginThread.
constexpr DWORD AFX_THREAD_DEFAULT_FLAGS = 0;
