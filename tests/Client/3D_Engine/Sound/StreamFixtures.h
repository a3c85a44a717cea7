#pragma once
// Shared pieces of the stream tests: encoded stream files with their decoded PCM, bounded
// waits, thread counts and a source that stops delivering.
#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndVorbisSource.h"
#include "SoundFixtures.h"
#include "tools/DataWriters/SoundWriters.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace sound_test {

// A stream file and what the source decodes from it.
struct StreamFile {
    std::vector<uint8_t> file;
    std::vector<uint8_t> pcm; // decoded 16-bit interleaved bytes
    uint32_t loopStart = 0;
    uint32_t frames = 0;
};

inline StreamFile MakeStream(double seconds, uint32_t loopStart, uint32_t channels = 2, uint32_t rate = 22050)
{
    StreamFile s;
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    // A rising tone so that every position has its own content.
    std::vector<int16_t> tone(static_cast<size_t>(frames) * channels);
    double phase = 0;
    for (uint32_t f = 0; f < frames; ++f) {
        phase += 6.283185307179586 * (200.0 + 600.0 * f / frames) / rate;
        for (uint32_t c = 0; c < channels; ++c)
            tone[f * channels + c] = static_cast<int16_t>(9000 * std::sin(phase * (c + 1)));
    }
    std::vector<uint8_t> ogg;
    std::string error;
    tools::EncodeOggVorbis(tone, channels, rate, 0.3f, ogg, error);
    s.file = tools::WriteStreamFile(ogg, loopStart, 0);
    s.loopStart = loopStart;
    CSndFileReader reader;
    reader.OpenMemory(s.file.data(), static_cast<uint32_t>(s.file.size()));
    CSndVorbisSource source;
    if (source.Open(&reader, 0) == S_OK) {
        s.frames = source.GetTotalFrames();
        std::vector<uint8_t> chunk(4096);
        for (;;) {
            uint32_t n = static_cast<uint32_t>(chunk.size());
            if (source.Read(chunk.data(), &n) != S_OK || n == 0)
                break;
            s.pcm.insert(s.pcm.end(), chunk.begin(), chunk.begin() + n);
        }
        source.Close();
    }
    return s;
}

// Polls `pred` every 5 ms for at most `ms`.
template <typename F>
bool WaitUntil(F&& pred, DWORD ms = 15000)
{
    const DWORD start = GetTickCount();
    while (!pred()) {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(5);
    }
    return true;
}

inline uint32_t ThreadCount()
{
    const DWORD pid = GetCurrentProcessId();
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 te = {};
    te.dwSize = sizeof(te);
    uint32_t n = 0;
    if (Thread32First(snap, &te)) {
        do {
            if (te.th32OwnerProcessID == pid)
                ++n;
        } while (Thread32Next(snap, &te));
    }
    CloseHandle(snap);
    return n;
}

// A source that opens like the real one but delivers nothing.
class EmptySource : public CSndVorbisSource {
public:
    HRESULT Read(void*, uint32_t* pnBytes) override
    {
        *pnBytes = 0;
        return S_OK;
    }
};

// A source whose reads wait while the gate is closed.
class GatedSource : public CSndVorbisSource {
public:
    GatedSource() { m_hOpen = CreateEventW(nullptr, TRUE, TRUE, nullptr); }
    ~GatedSource() override
    {
        SetEvent(m_hOpen);
        CloseHandle(m_hOpen);
    }
    void Hold() { ResetEvent(m_hOpen); }
    void Let() { SetEvent(m_hOpen); }
    HRESULT Read(void* pDest, uint32_t* pnBytes) override
    {
        WaitForSingleObject(m_hOpen, INFINITE);
        return CSndVorbisSource::Read(pDest, pnBytes);
    }

private:
    HANDLE m_hOpen;
};

// Controlled milliseconds for fades.
inline volatile LONG g_nTestTick = 1000;
inline uint32_t TestTick()
{
    return static_cast<uint32_t>(g_nTestTick);
}

} // namespace sound_test
