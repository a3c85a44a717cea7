#pragma once
// Shared pieces of the sound-library tests: payloads flush against an inaccessible page (so a
// read past their end faults), test tones, and a real DirectSound system on a test window.
#include "Client/3D_Engine/Sound/SndDevicePlatform.h"
#include "Client/3D_Engine/Sound/SndSystem.h"
#include "Client/3D_Engine/Sound/SndUnits.h"
#include "Support/TestWindow.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace sound_test {

// A copy of `bytes` that ends exactly where a no-access page begins.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<uint8_t>& bytes)
    {
        const SIZE_T page = 4096;
        m_nPages = (bytes.size() + page - 1) / page + 1;
        m_pBase = static_cast<uint8_t*>(VirtualAlloc(nullptr, m_nPages * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(m_pBase + (m_nPages - 1) * page, page, PAGE_NOACCESS, &old);
        m_pData = m_pBase + (m_nPages - 1) * page - bytes.size();
        if (!bytes.empty())
            std::memcpy(m_pData, bytes.data(), bytes.size());
        m_nSize = static_cast<uint32_t>(bytes.size());
    }
    ~GuardedBytes() { VirtualFree(m_pBase, 0, MEM_RELEASE); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    uint8_t* Data() const { return m_pData; }
    uint32_t Size() const { return m_nSize; }

private:
    uint8_t* m_pBase = nullptr;
    uint8_t* m_pData = nullptr;
    SIZE_T m_nPages = 0;
    uint32_t m_nSize = 0;
};

// Interleaved 16-bit tone: channel c at `hz` x (c + 1).
inline std::vector<int16_t> Tone(uint32_t frames, uint32_t channels, uint32_t rate, double hz, double amplitude = 12000)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
            out[f * channels + c] =
                static_cast<int16_t>(amplitude * std::sin(6.283185307179586 * hz * (c + 1) * f / rate));
    return out;
}

// COM for the test's thread and a test window.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        m_pWindow = std::make_unique<testing_support::TestWindow>(64, 64);
    }
    void TearDown() override
    {
        SndSetDevicePlatform(nullptr);
        SndSetTickSource(nullptr);
        m_pWindow.reset();
        CoUninitialize();
    }

    SND_SYSTEM_DESC Desc(uint16_t channels = 2) const
    {
        SND_SYSTEM_DESC d = {};
        d.hWindow = m_pWindow->Handle();
        d.nCoopLevel = DSSCL_PRIORITY;
        d.nSampleRate = 48000;
        d.nChannels = channels;
        d.nBitsPerSample = 16;
        return d;
    }

    // The system in m_block, or null with the result in *pResult.
    CSndSystem* CreateSystem(const SND_SYSTEM_DESC& desc, int* pResult = nullptr)
    {
        m_SystemBlock.assign(CSndSystem::GetRequiredSize(&desc), 0);
        CSndSystem* system = nullptr;
        const int r = CSndSystem::Create(&system, &desc, m_SystemBlock.data(), static_cast<uint32_t>(m_SystemBlock.size()));
        if (pResult)
            *pResult = r;
        return system;
    }

    std::unique_ptr<testing_support::TestWindow> m_pWindow;
    std::vector<uint8_t> m_SystemBlock;
};

} // namespace sound_test
