// bench_StreamBench [seconds]: plays three streams of the sample music through stream players
// for ten seconds (or the given count) and prints the CPU time the library's threads spent per
// second of audio played, beside the CPU time of decoding the same amount of audio with plain
// ov_read in the same run. The measured span starts once each of the three streams has had its
// decode ring full: filling a ring decodes several seconds ahead of the play position once, at
// the start, and would otherwise be charged to the seconds measured (the whole run is printed as
// well). Thread times come in the system's clock ticks: runs of 30 s or more give steadier
// figures. Not a test.
#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndStreamPlayer.h"
#include "Client/3D_Engine/Sound/SndSystem.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/InputStream.h"
#include "Support/SoundBenchSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

double FileTimeSeconds(const FILETIME& t)
{
    return (double(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7;
}

double ThreadCpu(HANDLE thread)
{
    FILETIME c, e, k, u;
    if (!GetThreadTimes(thread, &c, &e, &k, &u))
        return 0;
    return FileTimeSeconds(k) + FileTimeSeconds(u);
}

using testing_support::PlainClose;
using testing_support::PlainMemory;
using testing_support::PlainRead;
using testing_support::PlainSeek;
using testing_support::PlainTell;

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::filesystem::path root;
    if (!testing_support::WriteSampleSoundFolder(L"calyxo_streambench_", root))
        return 1;
    CFileDataManager files;
    files.OpenIndexTables(root.wstring());
    std::vector<uint8_t> set;
    if (CSizedInputStream* s = files.Open(0x06010001)) {
        set.resize(s->GetSize());
        s->Read(set.data(), 0, static_cast<uint32_t>(set.size()));
        files.Close(s);
    }
    if (set.size() < 28)
        return 1;
    // The sample music is one stream file: its stream starts at the first byte.
    const uint32_t offset = 0;

    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HWND window = CreateWindowExW(0, L"STATIC", L"bench", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
    SND_SYSTEM_DESC desc = {};
    desc.hWindow = window;
    desc.nCoopLevel = DSSCL_PRIORITY;
    desc.nSampleRate = 48000;
    desc.nChannels = 2;
    desc.nBitsPerSample = 16;
    std::vector<uint8_t> systemBlock(CSndSystem::GetRequiredSize(&desc));
    CSndSystem* system = nullptr;
    if (CSndSystem::Create(&system, &desc, systemBlock.data(), static_cast<uint32_t>(systemBlock.size())) != SND_OK) {
        std::fprintf(stderr, "no sound device\n");
        return 1;
    }
    CSndFileReader reader;
    reader.OpenMemory(set.data(), static_cast<uint32_t>(set.size()));

    constexpr int kStreams = 3;
    std::vector<uint8_t> rings[kStreams];
    std::vector<uint8_t> blocks[kStreams];
    CSndStreamPlayer* players[kStreams] = {};
    for (int i = 0; i < kStreams; ++i) {
        rings[i].resize(0x80000);
        SND_STREAM_PLAYER_DESC d = {};
        d.nRingSize = 0x80000;
        d.pRingMemory = rings[i].data();
        d.nBlockCount = 8;
        blocks[i].resize(CSndStreamPlayer::GetRequiredSize(&d));
        if (CSndStreamPlayer::Create(&players[i], system, &d, blocks[i].data(), uint32_t(blocks[i].size())) != SND_OK)
            return 1;
    }

    for (CSndStreamPlayer* p : players)
        p->Play(&reader, offset, 1, 0);
    // The library's own threads: each stream's control, notification and writer threads.
    auto threadCpu = [&](double perKind[3]) {
        double sum = 0;
        for (CSndStreamPlayer* p : players) {
            DWORD ids[3] = {};
            p->GetControl().GetThreadIds(ids);
            for (int k = 0; k < 3; ++k) {
                HANDLE h = ids[k] ? OpenThread(THREAD_QUERY_INFORMATION, FALSE, ids[k]) : nullptr;
                if (h) {
                    const double t = ThreadCpu(h);
                    perKind[k] += t;
                    sum += t;
                    CloseHandle(h);
                }
            }
        }
        return sum;
    };
    // Audio played: the frames each stream's position moved, counted across loops.
    uint32_t last[kStreams] = {};
    double audio = 0;
    uint32_t rate = 0, total = 0, loopStart = 0;
    bool steady = false;
    bool seenFull[kStreams] = {};
    double steadyAudio0 = 0, steadyCpu0 = 0, steadyKind0[3] = {};
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < DWORD(seconds) * 1000u) {
        system->Service();
        int full = 0;
        for (int i = 0; i < kStreams; ++i) {
            SND_STREAM_PLAY_INFO info = {};
            players[i]->GetPlayInfo(&info);
            if (!(info.nState & SND_STREAM_PLAYING) || info.stream.nTotalFrames == 0)
                continue;
            // The writer tops a ring up once a quarter of it is free, so each ring is full now and
            // then rather than all three at once.
            seenFull[i] = seenFull[i] || info.fRingFill >= 0.99f;
            full += seenFull[i];
            rate = info.stream.nSampleRate;
            total = info.stream.nTotalFrames;
            loopStart = info.stream.nLoopStart;
            uint32_t frames = 0;
            players[i]->GetControl().GetStreamBuffer().GetStatus(nullptr, nullptr, &frames, nullptr);
            if (last[i] != 0 || frames != 0) {
                const uint32_t moved = frames >= last[i] ? frames - last[i] : (total - last[i]) + (frames - loopStart);
                audio += double(moved) / rate;
            }
            last[i] = frames;
        }
        if (!steady && full == kStreams) {
            steady = true;
            steadyAudio0 = audio;
            steadyCpu0 = threadCpu(steadyKind0);
        }
        Sleep(16);
    }
    double perKind[3] = {};
    const double libraryCpu = threadCpu(perKind);
    for (CSndStreamPlayer* p : players)
        CSndStreamPlayer::Destroy(p);
    reader.Close();
    CSndSystem::Destroy(system);
    DestroyWindow(window);

    // The same amount of audio through plain ov_read: the steady span's, then the whole run's.
    const uint32_t oggSize = U32(set, offset + 4);
    std::vector<uint8_t> plainOgg(set.begin() + offset + 32, set.begin() + offset + 32 + oggSize);
    for (size_t i = 0; i < 256 && i < plainOgg.size(); ++i)
        plainOgg[i] ^= static_cast<uint8_t>(i);
    auto plainDecode = [&](double seconds) {
        std::vector<char> pcm(4096);
        const double cpu0 = ThreadCpu(GetCurrentThread());
        double decoded = 0;
        while (decoded < seconds && rate != 0) {
            PlainMemory mem = {&plainOgg, 0};
            OggVorbis_File vf;
            const ov_callbacks cb = {PlainRead, PlainSeek, PlainClose, PlainTell};
            if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) < 0)
                return -1.0;
            int section = 0;
            long n = 0;
            while (decoded < seconds && (n = ov_read(&vf, pcm.data(), static_cast<int>(pcm.size()), 0, 2, 1, &section)) > 0)
                decoded += double(n) / 4.0 / rate;
            ov_clear(&vf);
        }
        return ThreadCpu(GetCurrentThread()) - cpu0;
    };
    auto report = [&](const char* what, double seconds, double cpu, const double kinds[3]) {
        const double plainCpu = plainDecode(seconds);
        if (seconds <= 0 || plainCpu < 0) {
            std::printf("%s: no audio played\n", what);
            return;
        }
        std::printf("%s, %.1f s of audio: library threads %.2f ms CPU per audio second, plain ov_read %.2f ms, "
                    "ratio %.2f\n",
                    what, seconds, cpu * 1000 / seconds, plainCpu * 1000 / seconds, plainCpu > 0 ? cpu / plainCpu : 0.0);
        std::printf("  per audio second: control %.2f ms, notification %.2f ms, decode-ring writer %.2f ms\n",
                    kinds[0] * 1000 / seconds, kinds[1] * 1000 / seconds, kinds[2] * 1000 / seconds);
    };
    std::printf("three streams for %d s\n", seconds);
    if (steady) {
        const double kinds[3] = {perKind[0] - steadyKind0[0], perKind[1] - steadyKind0[1], perKind[2] - steadyKind0[2]};
        report("playing with full rings", audio - steadyAudio0, libraryCpu - steadyCpu0, kinds);
    } else {
        std::printf("the rings never were full together\n");
    }
    report("whole run (with the rings' first fill)", audio, libraryCpu, perKind);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    CoUninitialize();
    return 0;
}
