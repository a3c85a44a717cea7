// Frames with and without a screenshot in one run: each frame clears and presents the back
// buffer of a real device; every tenth frame (unless a copy is still pending) also queues its
// capture, which the following frames collect as the writer's step does. Prints the main thread's
// cost of a frame without a shot, of a frame carrying one, and of the capture alone (queue
// and collection per shot) with what the shots add to their frames, beside the time the writer
// thread takes to write the shot as a BMP file. The aim is a capture that costs the frames less
// than the write would.
// Usage: bench_ScreenshotBench [size] [frames]
#include "Client/App/Benchmark/ScreenshotWriter.h"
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

    // As the step does it: the frame that takes the shot queues the copy; the following frames
    // collect it once the device has made it, and then the write runs beside the next frames.
    double plain = 0.0, shot = 0.0, capture = 0.0, write = 0.0;
    int plainFrames = 0, shotFrames = 0, writes = 0, shots = 0, waited = 0;
    for (int i = 0; i < frames; ++i) {
        const double start = Now();
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(i & 255, 64, 128), 1.0f, 0);
        d3d->BeginScene();
        d3d->EndScene();
        bool carries = false;
        if (writer.IsCopyPending()) {
            carries = true;
            const double c0 = Now();
            const CScreenshotWriter::ECollect result = writer.CollectCapture(false);
            capture += Now() - c0;
            if (result == CScreenshotWriter::COLLECT_PENDING)
                ++waited;
            if (result == CScreenshotWriter::COLLECT_DONE) {
                const double w0 = Now();
                std::thread([&] {
                    const double t0 = Now();
                    if (writer.WriteBmp()) {
                        write += Now() - t0;
                        ++writes;
                    }
                    ::DeleteFileA(writer.GetPath().c_str());
                }).join();
                // The write is the writer thread's, not the frame's.
                shot -= Now() - w0;
            }
        } else if (i % 10 == 5) {
            carries = true;
            std::string name, path;
            const double c0 = Now();
            if (!writer.MakeFileName(name, path)) {
                std::fprintf(stderr, "no screenshot folder under %s\n", folder.c_str());
                return 1;
            }
            if (writer.StartCapture(d3d, uint32_t(size), uint32_t(size), name, path))
                ++shots;
            capture += Now() - c0;
        }
        d3d->Present(nullptr, nullptr, nullptr, nullptr);
        const double spent = Now() - start;
        if (carries) {
            shot += spent;
            ++shotFrames;
        } else {
            plain += spent;
            ++plainFrames;
        }
    }
    auto ms = [](double total, int n) { return n > 0 ? 1000.0 * total / n : 0.0; };
    // What the shots add to the frames that carry them: the device's own work is paid by every
    // frame (a lock waits for the device's queue where a frame without one waits at Present), so
    // the time inside the capture calls is printed as well but is not all the capture's.
    const double added = plainFrames > 0 ? shot - shotFrames * (plain / plainFrames) : 0.0;
    std::printf("%d x %d, %d frames: frame without a shot %.3f ms, carrying one %.3f ms\n", size, size,
                frames, ms(plain, plainFrames), ms(shot, shotFrames));
    std::printf("capture: %.3f ms added to the frames per shot, %.3f ms inside the capture calls (%d frames waited "
                "for the device); BMP write on the writer thread %.3f ms (%d shots)\n",
                ms(added, shots), ms(capture, shots), waited, ms(write, writes), writes);
    return 0;
}
