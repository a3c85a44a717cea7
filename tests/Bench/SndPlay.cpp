// bench_SndPlay [program folder] [seconds]: a console demo of the sound library. Opens
// DirectSound, plays an interface bank sound and the area music from the generated Data folder
// (the folder CalyxoDataBuilder writes, by default the one beside this program) and prints the
// voice and stream states every half second. Not a test.
#include "Client/3D_Engine/Sound/SndEffectPlayer.h"
#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndStreamPlayer.h"
#include "Client/3D_Engine/Sound/SndSystem.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Files/InputStream.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The program copies three entries of the data files into memory, sets up the sound system with an
// effect player and a stream player, and then services them from a polling loop on the main
// thread. An entry that cannot be opened comes back as an empty buffer, which the size check in
// main turns into an error. The system and both players work in memory blocks that main allocates
// and must keep in place until they are destroyed. Teardown runs from the users to what they use:
// players, reader, system, window.
std::vector<uint8_t> ReadWhole(CFileDataManager& files, uint32_t id)
{
    std::vector<uint8_t> out;
    CSizedInputStream* s = files.Open(id);
    if (!s)
        return out;
    out.resize(s->GetSize());
    // An empty entry is not read at all, and a short read shrinks the buffer to what arrived, so
    // the size checks in main see real bytes only.
    const uint32_t got = out.empty() ? 0 : s->Read(out.data(), 0, static_cast<uint32_t>(out.size()));
    out.resize(got);
    files.Close(s);
    return out;
}

// Cuts the program's path at its last slash of either kind; a path without one gives the current
// folder.
std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    const size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : folder.substr(0, slash);
}

} // namespace

int main(int argc, char** argv)
{
    std::wstring folder = ProgramFolder();
    if (argc > 1) {
        const std::string a = argv[1];
        folder.assign(a.begin(), a.end());
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 6;
    CFileDataManager files;
    if (!files.OpenIndexTables(folder)) {
        std::fprintf(stderr, "no Data folder under the program folder (run CalyxoDataBuilder first)\n");
        return 1;
    }
    const std::vector<uint8_t> header = ReadWhole(files, 0x06000100);
    const std::vector<uint8_t> data = ReadWhole(files, 0x06000101);
    const std::vector<uint8_t> music = ReadWhole(files, 0x06010001);
    // The bank pointers start 12 bytes into both entries and their sizes are reduced by 12. A
    // shorter entry would make the unsigned subtraction wrap to a huge size.
    if (header.size() < 12 || data.size() < 12 || music.size() < 28) {
        std::fprintf(stderr, "the sample sounds are missing\n");
        return 1;
    }

    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Never shown: it exists because DirectSound ties its cooperative level to a window handle.
    HWND window = CreateWindowExW(0, L"STATIC", L"sndplay", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
    SND_SYSTEM_DESC desc = {};
    desc.hWindow = window;
    desc.nCoopLevel = DSSCL_PRIORITY;
    desc.nSampleRate = 48000;
    desc.nChannels = 2;
    desc.nBitsPerSample = 16;
    // The size depends on the description, so that must be filled in first. The vector must not be
    // resized or freed before Destroy.
    std::vector<uint8_t> systemBlock(CSndSystem::GetRequiredSize(&desc));
    CSndSystem* system = nullptr;
    int r = CSndSystem::Create(&system, &desc, systemBlock.data(), static_cast<uint32_t>(systemBlock.size()));
    if (r != SND_OK) {
        std::fprintf(stderr, "sound system: %d\n", r);
        return 1;
    }
    char description[256] = {};
    system->GetDeviceDescription(description, sizeof(description));
    std::printf("device: %s (kind %u)\n", description, system->GetDeviceKind());

    const SND_EFFECT_PLAYER_DESC effectDesc = {0, 1, 1, 16, 8, 8};
    std::vector<uint8_t> effectBlock(CSndEffectPlayer::GetRequiredSize(&effectDesc));
    CSndEffectPlayer* effects = nullptr;
    r = CSndEffectPlayer::Create(&effects, system, &effectDesc, effectBlock.data(), static_cast<uint32_t>(effectBlock.size()));
    const SND_BANK_PAIR pair = {header.data() + 12, data.data() + 12, static_cast<uint32_t>(header.size() - 12),
                                static_cast<uint32_t>(data.size() - 12)};
    // The bank is set only on a player that was created, and r then carries whichever step failed
    // to the joint check below.
    if (r == SND_OK)
        r = effects->SetBank(0, 0, &pair);

    std::vector<uint8_t> ring(0x80000);
    SND_STREAM_PLAYER_DESC streamDesc = {};
    streamDesc.nRingSize = static_cast<uint32_t>(ring.size());
    streamDesc.pRingMemory = ring.data();
    streamDesc.nBlockCount = 8;
    std::vector<uint8_t> streamBlock(CSndStreamPlayer::GetRequiredSize(&streamDesc));
    CSndStreamPlayer* stream = nullptr;
    const int rs = CSndStreamPlayer::Create(&stream, system, &streamDesc, streamBlock.data(),
                                            static_cast<uint32_t>(streamBlock.size()));
    CSndFileReader reader;
    // The reader works on the music buffer, which stays in scope until after the reader is closed.
    reader.OpenMemory(music.data(), static_cast<uint32_t>(music.size()));
    if (r != SND_OK || rs != SND_OK) {
        std::fprintf(stderr, "players: %d %d\n", r, rs);
        return 1;
    }
    stream->Play(&reader, 0, 1, 1000);
    const SND_PLAY_PARAMS click = {0, 0, 1, 60, 1.0f, 0.0f, 0.0f};
    uint32_t voice = 0;
    effects->Play(&click, &voice);

    const DWORD start = GetTickCount();
    DWORD nextPrint = start;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is
    // 512 ms.
    while (GetTickCount() - start < DWORD(seconds) * 1000u) {
        system->Service();
        if (GetTickCount() >= nextPrint) {
            // Steps from the last deadline, not from the current time, so a late pass does not
            // shift the later prints.
            nextPrint += 500;
            uint32_t voiceStatus = 0;
            effects->GetStatus(voice, &voiceStatus);
            SND_STREAM_PLAY_INFO info = {};
            stream->GetPlayInfo(&info);
            std::printf("%5.1f s  voice %08X status %u  stream state %04X position %.3f ring %.2f loops %d\n",
                        (GetTickCount() - start) / 1000.0, voice, voiceStatus, info.nState, info.fPosition,
                        info.fRingFill, info.nLoopsLeft);
            std::fflush(stdout);
            // Replays a finished sound only in every sixth half-second slot: at 3010 ms the slot
            // is 6 and it plays, at 3510 ms it is 7 and it does not. The new voice replaces the
            // old one in the printed status.
            if (voiceStatus == 0 && (GetTickCount() - start) / 500 % 6 == 0)
                effects->Play(&click, &voice);
        }
        Sleep(16);
    }
    stream->Stop(500);
    // Keeps servicing for about a second (60 passes of at least roughly 16 ms) so that the stop
    // can be carried out before the stream is destroyed.
    for (int i = 0; i < 60; ++i) {
        system->Service();
        Sleep(16);
    }
    CSndStreamPlayer::Destroy(stream);
    CSndEffectPlayer::Destroy(effects);
    reader.Close();
    CSndSystem::Destroy(system);
    DestroyWindow(window);
    CoUninitialize();
    return 0;
}
