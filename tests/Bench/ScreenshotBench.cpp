// Frames with and without a screenshot in one run: each frame clears and presents the back
// buffer of a real device; every tenth frame also captures it for the screenshot writer. Prints
// the main thread's cost of a frame without a shot, of a frame with one, and of the capture
// alone, beside the time the writer thread takes to write the shot as a BMP file. The aim is a
// capture that costs the frame less than the write would.
// Usage: bench_ScreenshotBench [size] [frames]
#include "Client/Benchmark/ScreenshotWriter.h"
#include "Support/SmallDevice.h"

#include <d3d9.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(f.QuadPart);
}

} // namespace

int main(int argc, char** argv)
{
    const int size = argc > 1 ? std::atoi(argv[1]) : 512;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 200;
    if (size < 16 || size > 2048 || frames < 10) {
        std::fprintf(stderr, "usage: bench_ScreenshotBench [size 16..2048] [frames >= 10]\n");
        return 2;
    }
    testing_support::SmallDevice device(L"Calyxo screenshot bench", uint32_t(size));
    std::string why;
    if (!device.Open(64, why)) {
        std::fprintf(stderr, "no device: %s\n", why.c_str());
        return 1;
    }
    IDirect3DDevice9* d3d = device.Device()->GetD3DDevice();
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "calyxo-shot-bench";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    CScreenshotWriter writer;
    writer.SetFolderOverride(std::wstring(folder.begin(), folder.end()));

    double plain = 0.0, shot = 0.0, capture = 0.0, write = 0.0;
    int plainFrames = 0, shotFrames = 0, writes = 0;
    for (int i = 0; i < frames; ++i) {
        const double start = Now();
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(i & 255, 64, 128), 1.0f, 0);
        d3d->BeginScene();
        d3d->EndScene();
        const bool take = i % 10 == 5;
        if (take) {
            std::string name, path;
            const double c0 = Now();
            if (!writer.MakeFileName(name, path)) {
                std::fprintf(stderr, "no screenshot folder under %s\n", folder.c_str());
                return 1;
            }
            if (writer.CaptureFrom(d3d, uint32_t(size), uint32_t(size), name, path)) {
                capture += Now() - c0;
                // The write runs beside the next frames, as the writer thread runs it.
                std::thread([&] {
                    const double w0 = Now();
                    if (writer.WriteBmp()) {
                        write += Now() - w0;
                        ++writes;
                    }
                    ::DeleteFileA(writer.GetPath().c_str());
                }).join();
            }
        }
        d3d->Present(nullptr, nullptr, nullptr, nullptr);
        const double spent = Now() - start;
        if (take) {
            shot += spent;
            ++shotFrames;
        } else {
            plain += spent;
            ++plainFrames;
        }
    }
    auto ms = [](double total, int n) { return n > 0 ? 1000.0 * total / n : 0.0; };
    std::printf("%d x %d, %d frames: frame without a shot %.3f ms, with one %.3f ms\n", size, size, frames,
                ms(plain, plainFrames), ms(shot - write, shotFrames));
    std::printf("capture on the main thread %.3f ms, BMP write on the writer thread %.3f ms (%d shots)\n",
                ms(capture, shotFrames), ms(write, writes), writes);
    return 0;
}
