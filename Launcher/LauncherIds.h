#pragma once
// Resource and command ids of the launcher (Tessaly.rc uses the same numbers) and the skin
// bitmaps it loads from Tessaly.dll.
#include <windows.h>

namespace launcher {

constexpr UINT IDR_MAINFRAME = 128;   // icon, title string, menu and accelerators of the frame
constexpr UINT IDD_LAUNCHER = 131;    // the start dialog
constexpr UINT IDS_INIT_FAILED = 10001;
constexpr UINT IDS_NOT_INSTALLED = 10018;
constexpr UINT IDS_CANNOT_START = 10019;

constexpr UINT ID_SHOW_DIALOG = 32771;
constexpr UINT ID_START_GAME = 32772;

constexpr UINT IDC_START = 1001;
constexpr UINT IDC_OFFICIAL_SITE = 1007;
constexpr UINT IDC_INFORMATION = 1000;
constexpr UINT IDC_MANUAL = 1005;

// Skin bitmaps: the background and the normal, pressed and hover looks of each button.
constexpr UINT IDB_BACKGROUND = 130;
constexpr UINT IDB_START_NORMAL = 134, IDB_START_PRESSED = 135, IDB_START_HOVER = 136;
constexpr UINT IDB_SITE_NORMAL = 144, IDB_SITE_PRESSED = 145, IDB_SITE_HOVER = 143;
constexpr UINT IDB_EXIT_NORMAL = 140, IDB_EXIT_PRESSED = 141, IDB_EXIT_HOVER = 142;

// Client size of the dialog without a background bitmap, and the buttons' places in it.
constexpr int kDefaultClientWidth = 440;
constexpr int kDefaultClientHeight = 480;
constexpr POINT kStartButtonPos = {106, 280};
constexpr POINT kSiteButtonPos = {106, 316};
constexpr POINT kExitButtonPos = {106, 352};

// Fixed names.
constexpr const wchar_t* kAppName = L"Sorvanti Dizizo Benchmark";
constexpr const char* kMutexName = "Sorvanti Dizizo Benchmark Patcher Mutex";
constexpr const char* kFrameClassNameA = "Sorvanti Dizizo Benchmark Patcher MainFrame";
constexpr const wchar_t* kFrameClassName = L"Sorvanti Dizizo Benchmark Patcher MainFrame";
constexpr const wchar_t* kSkinDllName = L"Tessaly.dll";
constexpr const wchar_t* kMainProgramName = L"Calyxo.bin";

} // namespace launcher
