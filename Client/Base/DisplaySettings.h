#pragma once
// Display settings and the enumeration of what the graphics hardware can show: device
// combinations (adapter, device type, mode, format) from Direct3D 9, and the display-mode
// lists of windowed and full-screen entries that the resolution option offers.
#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class CWinApp;

struct S_DEVICE_COMBO {
    uint32_t nAdapter;
    uint32_t nDeviceType;        // 1 hardware, 2 reference
    D3DCAPS9 caps;
    uint32_t nBehavior;          // 0x54, 0x44, 0x84 or 0x24
    uint32_t nWindowedUsable;    // 0 or 1
    uint32_t nFullScreenUsable;  // 0 or 2
    uint32_t nWidth;
    uint32_t nHeight;
    uint32_t nFormat;            // back-buffer and adapter format
    uint32_t nDepthFormat;       // 0 when the settings ask for no depth buffer
    uint32_t nOne;
};

struct S_DISPLAY_MODE_ENTRY {
    uint32_t nWindowed; // 1 a windowed entry, 0 a full-screen entry
    uint32_t nOne;
    S_DEVICE_COMBO combo;
};

using CDisplayModeList = std::list<S_DISPLAY_MODE_ENTRY>;

class CDisplaySettings {
public:
    CDisplaySettings();
    virtual ~CDisplaySettings() = default;

    // Usability mask of a combination: bit 0 in a window, bit 1 full screen.
    virtual uint32_t ConfirmDevice(const D3DCAPS9& caps, uint32_t behavior, uint32_t format,
                                   const D3DADAPTER_IDENTIFIER9& adapter) const;
    // True when mode a sorts before b: wider first, then higher, then the smaller format number.
    virtual bool CompareModes(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) const;
    // The depth-stencil formats in order of preference; returns their count (6).
    virtual int GetDepthStencilFormats(const uint32_t** formats) const;

    // Empties the list, fills it from the device combinations and returns its entry count.
    int BuildModeList(CDisplayModeList& list, IDirect3D9* d3d) const;
    // The profile text of "DeviceRequirement" for a main window at (left, top).
    std::wstring FormatDeviceRequirement(int left, int top) const;
    // Writes "DeviceRequirement" into the section of the application's profile.
    void SaveDeviceRequirement(CWinApp& app, const wchar_t* section, int left, int top) const;

    RECT m_WorkArea;
    int m_nDepthFlag;
    int m_nReserved0;
    int m_nWindowed;
    int m_nMinWidth;
    int m_nMinHeight;
    int m_nReserved1;
    int m_nWidth;
    int m_nHeight;
    int m_nReserved2;
    int m_nBackBufferFormat;
};

// Replaces out with the device combinations and returns their number; without a Direct3D
// object returns 0 and leaves out untouched.
int EnumerateDeviceCombos(std::vector<S_DEVICE_COMBO>& out, IDirect3D9* d3d, const CDisplaySettings& settings);
bool FindDepthStencilFormat(uint32_t adapter, IDirect3D9* d3d, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                            uint32_t& format);
int GetFormatBitsPerPixel(uint32_t format);
bool IsNewModeEntry(const CDisplayModeList& list, const S_DISPLAY_MODE_ENTRY& entry);
// "%4d x %4d" of the entry's width and height.
std::string FormatModeLabel(const S_DISPLAY_MODE_ENTRY& entry);

// Rebuilds the application's list from the enumeration settings: entries whose format has the
// current back-buffer format's bits per pixel, or windowed entries, inserted at the head when
// new. Without a Direct3D object the list stays as it is. Returns the entry count.
int RebuildDisplayModeList(CDisplayModeList& appList, IDirect3D9* d3d, const CDisplaySettings& enumSettings,
                           const CDisplaySettings& current);

// The index of the first full-screen entry of that size among the first maxEntries entries,
// or -1 when there is none (index 0 is a real mode).
int FindFullScreenMode(const CDisplayModeList& list, uint32_t maxEntries, int width, int height);
