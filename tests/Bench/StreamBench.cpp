// bench_StreamBench [seconds]: plays three streams of the sample music through stream players
// for ten seconds (or the given count) and prints the CPU time the library's threads spent per
// second of audio played, beside the CPU time of decoding the same amount of audio with plain
// ov_read in the same run. The measured span starts once each of the three streams has had its
// decode ring full: filling a ring decodes several seconds ahead of the play position once, at
// the start, and would otherwise be charged to the seconds measured (the whole run is printed as
// well). The writers decode half a ring at a time, so the rings hold more or less at the span's
// end than at its start: the audio compared is what the writers decoded in the span (the audio
// played plus the change in what the rings hold). Thread times come in the system's clock ticks:
// the plain decode is repeated until it has run for a good number of ticks, and runs of 30 s or
// more give steadier figures for the library's threads. Not a test.
#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndStreamPlayer.h"
#include "Client/3D_Engine/Sound/SndSystem.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Files/InputStream.h"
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

// The CPU time one wake-up costs a thread that waits on three events, as the notification
// threads do, when another thread sets one of them: the floor under a thread woken once a block.
double WakeCost()
{
    struct Waiter {
        HANDLE events[3];
        static DWORD WINAPI Run(LPVOID p)
        {
            auto* w = static_cast<Waiter*>(p);
            while (WaitForMultipleObjects(3, w->events, FALSE, 250) != WAIT_OBJECT_0) {
            }
            return 0;
        }
    } waiter = {};
    for (HANDLE& h : waiter.events)
        h = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, &Waiter::Run, &waiter, 0, nullptr);
    double cost = 0;
    if (thread) {
        constexpr int kWakes = 1000;
        Sleep(20);
        const double cpu0 = ThreadCpu(thread);
        for (int i = 0; i < kWakes; ++i) {
            SetEvent(waiter.events[1]);
            Sleep(1);
        }
        cost = (ThreadCpu(thread) - cpu0) / kWakes;
        SetEvent(waiter.events[0]);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    for (HANDLE h : waiter.events)
        CloseHandle(h);
    return cost;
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
    // Seconds of audio each ring holds, at the last look and at the start of the span.
    double held[kStreams] = {}, held0[kStreams] = {};
    uint32_t blockBytes = 0, bytesPerSecond = 0;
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
            bytesPerSecond = rate * info.stream.nChannels * 2u;
            blockBytes = players[i]->GetControl().GetStreamBuffer().GetBlockSize();
            held[i] = double(info.fRingFill) * (0x80000 / 4 * 4) / bytesPerSecond;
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
            std::copy(held, held + kStreams, held0);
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
    // Decodes `seconds` of audio, again and again until the passes have run for at least 40
    // clock ticks, and gives the CPU and clock time of one pass.
    struct Plain {
        double cpu, clock;
    };
    auto plainDecode = [&](double seconds) {
        std::vector<char> pcm(4096);
        LARGE_INTEGER frequency, clock0, clock1;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&clock0);
        const double cpu0 = ThreadCpu(GetCurrentThread());
        int passes = 0;
        double cpu = 0;
        while (rate != 0 && seconds > 0 && (passes == 0 || (cpu < 0.4 && passes < 100))) {
            double decoded = 0;
            while (decoded < seconds) {
                PlainMemory mem = {&plainOgg, 0};
                OggVorbis_File vf;
                const ov_callbacks cb = {PlainRead, PlainSeek, PlainClose, PlainTell};
                if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) < 0)
                    return Plain{-1.0, -1.0};
                int section = 0;
                long n = 0;
                while (decoded < seconds &&
                       (n = ov_read(&vf, pcm.data(), static_cast<int>(pcm.size()), 0, 2, 1, &section)) > 0)
                    decoded += double(n) / 4.0 / rate;
                ov_clear(&vf);
            }
            ++passes;
            cpu = ThreadCpu(GetCurrentThread()) - cpu0;
        }
        QueryPerformanceCounter(&clock1);
        if (passes == 0)
            return Plain{-1.0, -1.0};
        return Plain{cpu / passes, double(clock1.QuadPart - clock0.QuadPart) / frequency.QuadPart / passes};
    };
    double notifyPerBlock = 0;
    auto report = [&](const char* what, double played, double seconds, double cpu, const double kinds[3]) {
        const Plain plain = plainDecode(seconds);
        if (seconds <= 0 || plain.cpu < 0) {
            std::printf("%s: no audio played\n", what);
            return;
        }
        std::printf("%s, %.1f s of audio played, %.1f s decoded: library threads %.2f ms CPU per audio second, "
                    "plain ov_read %.2f ms CPU (%.2f ms clock), ratio %.2f\n",
                    what, played, seconds, cpu * 1000 / seconds, plain.cpu * 1000 / seconds,
                    plain.clock * 1000 / seconds, plain.cpu > 0 ? cpu / plain.cpu : 0.0);
        std::printf("  per audio second: control %.2f ms, notification %.2f ms, decode-ring writer %.2f ms\n",
                    kinds[0] * 1000 / seconds, kinds[1] * 1000 / seconds, kinds[2] * 1000 / seconds);
    };
    std::printf("three streams for %d s\n", seconds);
    if (steady) {
        const double kinds[3] = {perKind[0] - steadyKind0[0], perKind[1] - steadyKind0[1], perKind[2] - steadyKind0[2]};
        double decoded = audio - steadyAudio0;
        for (int i = 0; i < kStreams; ++i)
            decoded += held[i] - held0[i];
        report("playing with full rings", audio - steadyAudio0, decoded, libraryCpu - steadyCpu0, kinds);
        const double played = audio - steadyAudio0;
        if (played > 0 && blockBytes != 0)
            notifyPerBlock = kinds[1] / (played * bytesPerSecond / blockBytes);
    } else {
        std::printf("the rings never were full together\n");
    }
    double decoded = audio;
    for (int i = 0; i < kStreams; ++i)
        decoded += held[i];
    report("whole run (with the rings' first fill)", audio, decoded, libraryCpu, perKind);
    // What a notification thread cannot avoid: one wake-up per block played.
    if (blockBytes != 0) {
        const double wake = WakeCost();
        const double wakesPerSecond = double(bytesPerSecond) / blockBytes;
        std::printf("one wake-up of a thread waiting on three events costs %.1f us CPU here; at %.2f blocks per "
                    "audio second that is %.2f ms per audio second (the notification threads spent %.1f us "
                    "per block)\n",
                    wake * 1e6, wakesPerSecond, wake * wakesPerSecond * 1000, notifyPerBlock * 1e6);
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    CoUninitialize();
    return 0;
}
