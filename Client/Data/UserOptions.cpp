/*
 * Fills the global option block with built-in defaults and derives a few run-time values from
 * option bytes and start-up switches. ResetUserOptions writes all of the block but its reserved
 * bytes, display fields included, so InitDisplayOptions has to run after it if the current display
 * settings are to stay. ApplyActorRangeOption passes its result on through a sink that can be set
 * and removed at run time.
 */
#include "Client/Data/UserOptions.h"

#include "Client/Base/StartupSwitches.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

S_USER_OPTIONS g_UserOptions;
int32_t g_nOptionsReady = 0;

namespace {

// Positions after the listed values are zero, because C++ zero-fills the rest of a short
// initializer.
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
    // Four bytes are written, so on little-endian Windows FullScreen becomes 1 and the three
    // FullScreenHigh bytes become 0.
    std::memcpy(&g_UserOptions.FullScreen, &fullScreen, 4);
    std::memset(g_UserOptions.PadAssign, 0, sizeof(g_UserOptions.PadAssign));
    std::memcpy(g_UserOptions.PadAssign, kPadAssignDefaults, sizeof(kPadAssignDefaults));
    std::memset(g_UserOptions.KeyWords1, 0, sizeof(g_UserOptions.KeyWords1));
    std::memset(g_UserOptions.KeyWords2, 0, sizeof(g_UserOptions.KeyWords2));
}

uint8_t GetDefaultOptionByte(int index)
{
    if (index >= 0 && index < kOptionTableASize)
        return kOptionTableA[index];
    // Table B starts at position 165: index 170 reads kOptionTableB[5], which is 0x32, or 50.
    if (index >= kOptionTableASize && index < kOptionByteCount)
        return kOptionTableB[index - kOptionTableASize];
    return 0;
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
    // Set with or without settings given; for null the display fields keep what they held.
    g_nOptionsReady = 1;
}

uint32_t ComputeActorRange(uint8_t value)
{
    // Maps 1..100 linearly onto 30..500: 50 gives 49 * 470 / 99 = 232, so 262. A value of 0 wraps
    // to a huge unsigned number and, like anything above 100, ends at 500.
    const uint32_t q = (static_cast<uint32_t>(value) - 1u) * 470u / 99u;
    if (q > 470)
        return 500;
    return q + 30;
}

namespace {
ActorRangeSink s_pActorRangeSink = nullptr;
} // namespace

void SetActorRangeSink(ActorRangeSink sink)
{
    s_pActorRangeSink = sink;
}

uint32_t ApplyActorRangeOption()
{
    const uint32_t range = ComputeActorRange(g_UserOptions.OptionBytes[170]);
    if (s_pActorRangeSink)
        s_pActorRangeSink(range);
    return range;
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
