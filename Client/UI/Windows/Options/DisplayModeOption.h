#pragma once
// The resolution option of the option pages: one label per entry of the application's
// display-mode list, the selected entry, and applying the selection to the option block and
// the device.
#include "Client/Base/DisplaySettings.h"

#include <cstdint>
#include <string>
#include <vector>

struct S_DISPLAY_MODE_OPTIONS {
    std::vector<std::wstring> labels;
    uint32_t nCount = 0;
    uint8_t nSelected = 0;
};

extern S_DISPLAY_MODE_OPTIONS g_DisplayModeOptions;

// What the resolution option needs of the graphics task.
class IDisplayModeDevice {
public:
    virtual ~IDisplayModeDevice() = default;
    // The device's back-buffer size, counting a mode change still pending as made; false
    // without a device.
    virtual bool GetBackBufferSize(uint32_t& width, uint32_t& height) const = 0;
    virtual void ResetDevice(uint32_t width, uint32_t height, uint32_t format) = 0;
};

void FreeDisplayModeOptions();
// Builds one label per list entry and selects the entry of the device's current mode, then
// tells the resolution page's option window (8, 5) with command 0x60016. At most 255 modes are
// offered (the selection is a byte).
void BuildDisplayModeOptions(const CDisplayModeList& list, const IDisplayModeDevice* device);
// Applies the selected entry to the option block; resets the device only when the size or
// window mode changes.
void ApplyDisplayModeOption(const CDisplayModeList& list, IDisplayModeDevice* device);

// "%1" in format replaced by the argument, "%%" by "%".
std::wstring FormatOptionText(const wchar_t* format, const std::wstring& argument);
