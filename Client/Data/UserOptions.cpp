#include "Client/Data/UserOptions.h"

#include "Client/Data/TextTables.h"
#include "Client/StartupSwitches.h"
#include "Client/TaskMessage.h"
#include "Client/UI/KeyBindings.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <iterator>

S_USER_OPTIONS g_UserOptions;
S_DISPLAY_MODE_OPTIONS g_DisplayModeOptions;

namespace {

const uint8_t kOptionTableA[kOptionTableASize] = {
    0x01, 0x01, 0x02, 0x01, 0x01, 0x64, 0x64, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
    0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x05, 0x00, 0x01,
    0x01, 0x32, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02, 0x01, 0x03, 0x03,
    0x01, 0x01, 0x01, 0x01, 0x01,
};

const uint8_t kOptionTableB[kOptionTableBSize] = {
    0x32, 0x32, 0x00, 0x00, 0x32, 0x32, 0x01, 0x32, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x32, 0x01,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x64, 0x64, 0x64, 0x64, 0x64, 0x64,
};

const uint8_t kPadAssignDefaults[5] = {0x00, 0x01, 0x01, 0x01, 0x00};

constexpr int kFullScreenLabelText = 325;
constexpr int kWindowedLabelText = 326;

bool ModeAgrees(const S_DISPLAY_MODE_ENTRY& e) { return (e.nWindowed != 0) == (g_UserOptions.FullScreen == 0); }

} // namespace

void SeedRandom() { std::srand(GetTickCount()); }

void ResetUserOptions()
{
    std::memcpy(g_UserOptions.OptionBytes, kOptionTableA, sizeof(kOptionTableA));
    std::memcpy(g_UserOptions.OptionBytes + kOptionTableASize, kOptionTableB, sizeof(kOptionTableB));
    g_UserOptions.DisplayHeight = 768;
    g_UserOptions.DisplayWidth = 1024;
    g_UserOptions.DisplayFormat = 22;
    const int32_t fullScreen = 1;
    std::memcpy(&g_UserOptions.FullScreen, &fullScreen, 4);
    std::memset(g_UserOptions.PadAssign, 0, sizeof(g_UserOptions.PadAssign));
    std::memcpy(g_UserOptions.PadAssign, kPadAssignDefaults, sizeof(kPadAssignDefaults));
    g_KeyBindings.ResetAllToDefaults();
    std::memset(g_UserOptions.KeyWords1, 0, sizeof(g_UserOptions.KeyWords1));
    std::memset(g_UserOptions.KeyWords2, 0, sizeof(g_UserOptions.KeyWords2));
}

void InitDisplayOptions(const CDisplaySettings* current)
{
    if (current) {
        g_UserOptions.FullScreen = current->m_nWindowed ? 0 : 1;
        g_UserOptions.DisplayWidth = current->m_nWidth;
        g_UserOptions.DisplayHeight = current->m_nHeight;
        g_UserOptions.DisplayFormat = current->m_nBackBufferFormat;
    }
    SetDefaultStartupSwitches();
}

void FreeDisplayModeOptions()
{
    g_DisplayModeOptions.labels.clear();
    g_DisplayModeOptions.nCount = 0;
}

std::wstring FormatOptionText(const wchar_t* format, const std::wstring& argument)
{
    std::wstring out;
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
        const std::string label = FormatModeLabel(e);
        wchar_t wide[64] = {};
        MultiByteToWideChar(932, 0, label.c_str(), -1, wide, static_cast<int>(std::size(wide)) - 1);
        g_DisplayModeOptions.labels.push_back(
            FormatOptionText(GetText1(e.nWindowed ? kWindowedLabelText : kFullScreenLabelText), wide));
        if (haveSize && e.combo.nWidth == width && e.combo.nHeight == height && ModeAgrees(e))
            g_DisplayModeOptions.nSelected = static_cast<uint8_t>(i);
        ++i;
    }
    g_DisplayModeOptions.nCount = static_cast<uint32_t>(g_DisplayModeOptions.labels.size());
    S_TASK_MESSAGE msg(6, 5, TASK_KIND_DATA, 0x60016);
    SendTaskMessage(msg);
}

void ApplyDisplayModeOption(const CDisplayModeList& list, IDisplayModeDevice* device)
{
    const uint32_t index = g_DisplayModeOptions.nSelected;
    if (index >= g_DisplayModeOptions.nCount || index >= list.size())
        return;
    const S_DISPLAY_MODE_ENTRY& e = *std::next(list.begin(), static_cast<long>(index));
    uint32_t width = 0, height = 0;
    if (device && device->GetBackBufferSize(width, height) && e.combo.nWidth == width && e.combo.nHeight == height &&
        ModeAgrees(e))
        return;
    g_UserOptions.DisplayWidth = static_cast<int32_t>(e.combo.nWidth);
    g_UserOptions.DisplayHeight = static_cast<int32_t>(e.combo.nHeight);
    g_UserOptions.FullScreen = e.nWindowed ? 0 : 1;
    g_UserOptions.DisplayFormat = static_cast<int32_t>(e.combo.nFormat);
    if (device)
        device->ResetDevice(e.combo.nWidth, e.combo.nHeight, e.combo.nFormat);
}

uint32_t ComputeActorRange(uint8_t value)
{
    const uint32_t q = (static_cast<uint32_t>(value) - 1u) * 470u / 99u;
    if (q > 470)
        return 500;
    return q + 30;
}

uint32_t ApplyActorRangeOption()
{
    static bool s_bReported = false;
    if (!s_bReported) {
        s_bReported = true;
        OutputDebugStringA("ApplyActorRangeOption: stub, the range is computed but no actor manager takes it\n");
    }
    return ComputeActorRange(g_UserOptions.OptionBytes[170]);
}

int MapLoadLevel(int switchValue)
{
    if (switchValue == 2)
        return 0;
    if (switchValue == 1)
        return 1;
    return 2;
}

int MapGraphicsOptionA() { return MapLoadLevel(GetLoadLevelSwitchA()); }
int MapGraphicsOptionB() { return MapLoadLevel(GetLoadLevelSwitchB()); }
