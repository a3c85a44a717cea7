/*
 * Turns the application's display modes into option labels and puts the chosen one into force.
 * Building and applying share g_DisplayModeOptions, whose selected index refers to a position in
 * the mode list. The list passed to apply must therefore have the same order as the one the labels
 * were built from.
 */
#include "Client/UI/Windows/Options/DisplayModeOption.h"

#include "Client/Data/TextTables.h"
#include "Client/Data/UserOptions.h"
#include "Client/Base/TaskMessage.h"

#include <windows.h>

#include <iterator>

S_DISPLAY_MODE_OPTIONS g_DisplayModeOptions;

namespace {

constexpr int kFullScreenLabelText = 325;
constexpr int kWindowedLabelText = 326;
constexpr uint32_t kMaxDisplayModeOptions = 255;

// The option holds full screen and the entry holds windowed, so they agree when exactly one of the
// two is set.
bool ModeAgrees(const S_DISPLAY_MODE_ENTRY& e) { return (e.nWindowed != 0) == (g_UserOptions.FullScreen == 0); }

} // namespace

// Leaves nSelected alone, so the earlier choice stays when a rebuild finds no entry that matches
// the device.
void FreeDisplayModeOptions()
{
    g_DisplayModeOptions.labels.clear();
    g_DisplayModeOptions.nCount = 0;
}

std::wstring FormatOptionText(const wchar_t* format, const std::wstring& argument)
{
    std::wstring out;
    // A null format gives an empty text. The argument is copied in whole, so percent signs inside
    // it are not interpreted.
    for (const wchar_t* p = format; p && *p; ++p) {
        if (p[0] == L'%' && p[1] == L'1') {
            out += argument;
            ++p;
        } else if (p[0] == L'%' && p[1] == L'%') {
            out += L'%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

void BuildDisplayModeOptions(const CDisplayModeList& list, const IDisplayModeDevice* device)
{
    FreeDisplayModeOptions();
    uint32_t width = 0, height = 0;
    const bool haveSize = device && device->GetBackBufferSize(width, height);
    uint32_t i = 0;
    for (const S_DISPLAY_MODE_ENTRY& e : list) {
        // The selection is a byte: modes past the 255th are not offered rather than wrapped.
        if (i >= kMaxDisplayModeOptions)
            break;
        const std::string label = FormatModeLabel(e);
        wchar_t wide[64] = {};
        // Converts from code page 932 (Shift-JIS). One unit less than the buffer is offered, so
        // the last of the 64 stays zero and ends the text.
        MultiByteToWideChar(932, 0, label.c_str(), -1, wide, static_cast<int>(std::size(wide)) - 1);
        g_DisplayModeOptions.labels.push_back(
            FormatOptionText(GetText1(e.nWindowed ? kWindowedLabelText : kFullScreenLabelText), wide));
        if (haveSize && e.combo.nWidth == width && e.combo.nHeight == height && ModeAgrees(e))
            g_DisplayModeOptions.nSelected = static_cast<uint8_t>(i);
        ++i;
    }
    g_DisplayModeOptions.nCount = static_cast<uint32_t>(g_DisplayModeOptions.labels.size());
    // The resolution page's window rebinds its pages and reads the labels again.
    S_TASK_MESSAGE msg(kTaskDisplayOptions, TASK_KIND_DATA, 0x60016);
    SendTaskMessage(msg);
}

void ApplyDisplayModeOption(const CDisplayModeList& list, IDisplayModeDevice* device)
{
    const uint32_t index = g_DisplayModeOptions.nSelected;
    // Checked against both the labels and the list, as the list may have become shorter since the
    // labels were built.
    if (index >= g_DisplayModeOptions.nCount || index >= list.size())
        return;
    const S_DISPLAY_MODE_ENTRY& e = *std::next(list.begin(), static_cast<long>(index));
    uint32_t width = 0, height = 0;
    // Size and window mode decide whether anything is done; an entry that differs in format alone
    // counts as current.
    if (device && device->GetBackBufferSize(width, height) && e.combo.nWidth == width && e.combo.nHeight == height &&
        ModeAgrees(e))
        return;
    // The options are written before the reset, as ResetDevice is given size and format but not
    // the window mode.
    g_UserOptions.DisplayWidth = static_cast<int32_t>(e.combo.nWidth);
    g_UserOptions.DisplayHeight = static_cast<int32_t>(e.combo.nHeight);
    g_UserOptions.FullScreen = e.nWindowed ? 0 : 1;
    g_UserOptions.DisplayFormat = static_cast<int32_t>(e.combo.nFormat);
    if (device)
        device->ResetDevice(e.combo.nWidth, e.combo.nHeight, e.combo.nFormat);
}
