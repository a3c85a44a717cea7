// bench_SoundBench [passes]: decodes the sample music through the sound library's Ogg Vorbis
// source and, in the same run, with plain ov_read over memory callbacks, printing each as a
// multiple of real time; then decodes IMA ADPCM and prints MB/s of output. Not a test.
#include "Client/3D_Engine/Sound/SndAdpcm.h"
#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndVorbisSource.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Files/InputStream.h"
#include "Support/SoundBenchSupport.h"
#include "tools/DataWriters/SoundWriters.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// The program writes a temporary folder of sample sounds, times two Vorbis decoders on the same
// music and then times the ADPCM decoder on a generated tone. For the music, both decoders run in
// every pass, one after the other, and share one output buffer, so changes in machine load fall on
// both. Their times include opening and closing the stream. The clock reads the performance
// counter in seconds and asks for its frequency only once.
double Seconds()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Reads four bytes, lowest first; the caller must make sure that at + 3 is inside the buffer. The
// top byte is cast because shifting a value of 128 or more by 24 would not fit an int. Bytes 10 27
// 00 00 (hex) give 10000.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

using testing_support::PlainClose;
using testing_support::PlainMemory;
using testing_support::PlainRead;
using testing_support::PlainSeek;
using testing_support::PlainTell;

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to 1, so the speeds below never divide
    // zero by zero.
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::filesystem::path root;
    if (!testing_support::WriteSampleSoundFolder(L"calyxo_sndbench_", root))
        return 1;
    CFileDataManager files;
    files.OpenIndexTables(root.wstring());

    std::vector<char> pcm(65536);
    for (uint32_t id : {0x06010001u, 0x06010002u}) {
        CSizedInputStream* s = files.Open(id);
        if (!s)
            continue;
        std::vector<uint8_t> set(s->GetSize());
        s->Read(set.data(), 0, static_cast<uint32_t>(set.size()));
        files.Close(s);
        const uint32_t offset = 0;
        const uint32_t oggSize = U32(set, offset + 4);
        // The Ogg data starts 32 bytes into the set, and its length is the second 32-bit value
        // there.
        std::vector<uint8_t> plainOgg(set.begin() + offset + 32, set.begin() + offset + 32 + oggSize);
        // Undoes an XOR of the first 256 bytes with their position, as ov_open_callbacks needs a
        // plain Ogg stream: a stored 0x66 at position 1 becomes 0x67, the first g of OggS. This is
        // done once, outside the timing.
        for (size_t i = 0; i < 256 && i < plainOgg.size(); ++i)
            plainOgg[i] ^= static_cast<uint8_t>(i);

        CSndFileReader reader;
        reader.OpenMemory(set.data(), static_cast<uint32_t>(set.size()));
        double libraryTime = 0, plainTime = 0, duration = 0;
        for (int p = 0; p < passes; ++p) {
            double t0 = Seconds();
            CSndVorbisSource source;
            if (FAILED(source.Open(&reader, offset)))
                return 1;
            duration = source.GetDuration();
            for (;;) {
                // Room on the way in and result size on the way out, so it must be reset for each
                // read.
                uint32_t n = static_cast<uint32_t>(pcm.size());
                if (FAILED(source.Read(pcm.data(), &n)) || n == 0)
                    break;
            }
            source.Close();
            libraryTime += Seconds() - t0;

            t0 = Seconds();
            PlainMemory mem = {&plainOgg, 0};
            OggVorbis_File vf;
            const ov_callbacks cb = {PlainRead, PlainSeek, PlainClose, PlainTell};
            if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) < 0)
                return 1;
            int section = 0;
            // Asks for little-endian, 16-bit, signed samples. The loop ends on 0 at the end of the
            // stream and on a negative error code alike.
            while (ov_read(&vf, pcm.data(), static_cast<int>(pcm.size()), 0, 2, 1, &section) > 0) {
            }
            ov_clear(&vf);
            plainTime += Seconds() - t0;
        }
        // Sixty seconds of music decoded 5 times in 1.5 s prints 200.0x. A ratio above 1 means the
        // library took longer than plain ov_read.
        std::printf("music 0x%08X (%.1f s): library %.1fx real time, plain ov_read %.1fx, ratio %.3f\n", id, duration,
                    duration * passes / libraryTime, duration * passes / plainTime, libraryTime / plainTime);
    }

    // IMA ADPCM: ten seconds of stereo at 44.1 kHz, blocks of 1017 samples.
    const uint32_t frames = 441000;
    std::vector<int16_t> tone(frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        tone[2 * i] = tone[2 * i + 1] = static_cast<int16_t>(10000 * std::sin(i * 0.05));
    const std::vector<uint8_t> adpcm = tools::EncodeImaAdpcm(tone, 2, 1017);
    std::vector<int16_t> out(frames * 2);
    const double t0 = Seconds();
    for (int p = 0; p < passes; ++p)
        DecodeImaAdpcm(2, frames, 1017, adpcm.data(), out.data());
    const double t = Seconds() - t0;
    // Each pass yields 441000 frames of 4 bytes, 1764000 bytes; five passes in 0.01 s print 841.1.
    std::printf("IMA ADPCM: %.1f MB/s of 16-bit output\n", double(frames) * 4 * passes / t / 1048576.0);

    // With an error code the removal reports failure without throwing, so a leftover folder does
    // not fail the run.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
