// Screenshots: the BMP layout against a golden header written by hand, the names taken within one
// minute, a failed open that shows nothing, a shot of a real back buffer with its bottom row
// first, and a request dropped while the writer is busy.
#include "Client/App/Benchmark/ScreenshotWriter.h"
#include "Client/UI/UIServices.h"
#include "Support/SmallDevice.h"

#include <gtest/gtest.h>

#include <d3d9.h>
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

std::string TempFolder(const char* leaf)
{
    char base[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, base);
    // A folder of its own for every run (process ids come back in a new prefix).
    std::string folder = std::string(base) + "calyxo-shots-" + leaf + "-" + std::to_string(::GetCurrentProcessId()) +
                         "-" + std::to_string(::GetTickCount());
    ::CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path)
{
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Records the system messages the step shows.
class CMessageServices : public IUIServices {
public:
    std::vector<std::wstring> messages;
    int ShowSystemMessage(const wchar_t* text, int) override
    {
        messages.push_back(text ? text : L"");
        return 0;
    }
};

bool AccountReady() { return true; }

} // namespace

TEST(ScreenshotBmp, A1023WideShotMatchesTheHandWrittenLayout)
{
    const uint32_t width = 1023, height = 2, pitch = 4096;
    std::vector<uint8_t> pixels(pitch * height, 0xEE);
    // Row 0 (top) B, G, R, A = 1, 2, 3, 4; row 1 (bottom) 5, 6, 7, 8.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < 4; ++c)
                pixels[y * pitch + x * 4 + c] = uint8_t(1 + 4 * y + c);
    const std::string path = TempFolder("golden") + "\\golden.bmp";
    CScreenshotWriter writer;
    writer.StoreImage(width, pitch, height, 21, pixels.data(), "golden.bmp", path);
    ASSERT_TRUE(writer.WriteBmp());
    EXPECT_EQ(0u, writer.GetFlags());
    const std::vector<uint8_t> file = ReadAll(path);
    // Rows of 3 x 1023 = 3069 bytes are padded to 3072.
    ASSERT_EQ(54u + 3072u * 2u, file.size());
    const uint8_t golden[54] = {
        'B', 'M', 0x36, 0x18, 0x00, 0x00, 0, 0, 0, 0, 54, 0, 0, 0, // file header: size 6198, data at 54
        40, 0, 0, 0,                                             // info header size
        0xFF, 0x03, 0, 0,                                        // width 1023
        2, 0, 0, 0,                                              // height 2, bottom row first
        1, 0, 24, 0,                                             // one plane, 24 bits
        0, 0, 0, 0, 0, 0, 0, 0,                                  // no compression, image size 0
        0, 0, 0, 0, 0, 0, 0, 0,                                  // resolutions
        0, 0, 0, 0, 0, 0, 0, 0,                                  // colours
    };
    EXPECT_EQ(std::vector<uint8_t>(golden, golden + 54), std::vector<uint8_t>(file.begin(), file.begin() + 54));
    // The first row written is the bottom one, blue, green, red per pixel, then three zeros.
    EXPECT_EQ((std::vector<uint8_t>{5, 6, 7, 5, 6, 7}), std::vector<uint8_t>(file.begin() + 54, file.begin() + 60));
    EXPECT_EQ((std::vector<uint8_t>{5, 6, 7, 0, 0, 0}), std::vector<uint8_t>(file.begin() + 54 + 3066, file.begin() + 54 + 3072));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), std::vector<uint8_t>(file.begin() + 54 + 3072, file.begin() + 54 + 3075));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0}), std::vector<uint8_t>(file.end() - 3, file.end()));
}

TEST(ScreenshotBmp, TwoShotsInOneMinuteAreNumbered00And01)
{
    CScreenshotWriter writer;
    const std::string base = TempFolder("names");
    writer.SetFolderOverride(std::wstring(base.begin(), base.end()));
    SYSTEMTIME time = {};
    time.wYear = 2026;
    time.wMonth = 12;
    time.wDay = 3;
    time.wHour = 4;
    time.wMinute = 5;
    std::string name, path;
    ASSERT_TRUE(writer.MakeFileNameAt(time, name, path));
    EXPECT_EQ("KAV20261203040500.bmp", name);
    EXPECT_EQ(base + "\\ScreenShot\\KAV20261203040500.bmp", path);
    std::ofstream(path).put('x');
    ASSERT_TRUE(writer.MakeFileNameAt(time, name, path));
    EXPECT_EQ("KAV20261203040501.bmp", name);
}

TEST(ScreenshotBmp, AFailedOpenShowsNoMessageAndTheStepClearsTheMark)
{
    CMessageServices services;
    IUIServices* previous = SetUIServices(&services);
    CScreenshotWriter writer;
    writer.SetAccountGate(AccountReady);
    ASSERT_TRUE(writer.Start());
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    const std::string path = TempFolder("fail") + "\\missing folder\\shot.bmp";
    writer.StoreImage(4, 16, 4, 21, pixels.data(), "shot.bmp", path);
    EXPECT_FALSE(writer.WriteBmp());
    EXPECT_EQ(uint32_t(CScreenshotWriter::FLAG_OPEN_FAILED), writer.GetFlags());
    EXPECT_FALSE(Exists(path));
    writer.Step();
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(0u, writer.GetFlags());
    EXPECT_FALSE(writer.HoldsShot());
    writer.Stop();
    SetUIServices(previous);
}

TEST(ScreenshotBmp, AShotThatDoesNotFitItsDescriptionLeavesNoFile)
{
    CScreenshotWriter writer;
    std::vector<uint8_t> pixels(16, 0);
    const std::string path = TempFolder("short") + "\\short.bmp";
    // A pitch below a row of pixels cannot be written.
    writer.StoreImage(8, 16, 1, 21, pixels.data(), "short.bmp", path);
    EXPECT_FALSE(writer.WriteBmp());
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(uint32_t(CScreenshotWriter::FLAG_OPEN_FAILED), writer.GetFlags());
}

TEST(ScreenshotDevice, AShotOfTheBackBufferIsWrittenBottomRowFirst)
{
    testing_support::SmallDevice device(L"Calyxo screenshot test", 64);
    std::string why;
    ASSERT_TRUE(device.Open(64, why)) << why;
    IDirect3DDevice9* d3d = device.Device()->GetD3DDevice();
    // Top half red, bottom half blue.
    const D3DRECT top = {0, 0, 64, 32}, bottom = {0, 32, 64, 64};
    ASSERT_EQ(D3D_OK, d3d->Clear(1, &top, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0));
    ASSERT_EQ(D3D_OK, d3d->Clear(1, &bottom, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0));

    CMessageServices services;
    IUIServices* previous = SetUIServices(&services);
    CScreenshotWriter writer;
    writer.SetAccountGate(AccountReady);
    const std::string base = TempFolder("device");
    writer.SetFolderOverride(std::wstring(base.begin(), base.end()));
    ASSERT_TRUE(writer.Start());
    std::string name, path;
    ASSERT_TRUE(writer.MakeFileName(name, path));
    ASSERT_TRUE(writer.CaptureFrom(d3d, 64, 64, name, path));
    ASSERT_TRUE(writer.WriteBmp());
    const std::vector<uint8_t> file = ReadAll(path);
    ASSERT_EQ(54u + 64u * 3u * 64u, file.size());
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0}), std::vector<uint8_t>(file.begin() + 54, file.begin() + 57));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255}), std::vector<uint8_t>(file.end() - 3, file.end()));

    writer.Stop();
    SetUIServices(previous);
}

// A request is dropped while the previous shot is still being copied or written: the step makes
// no name for it (no "ScreenShot" folder appears), clears the request and leaves one file; once
// the writer is idle again a request is taken (its name is made).
TEST(ScreenshotDevice, ARequestWhileTheWriterIsBusyIsDroppedAndLeavesOneFile)
{
    testing_support::SmallDevice device(L"Calyxo screenshot busy test", 64);
    std::string why;
    ASSERT_TRUE(device.Open(64, why)) << why;
    IDirect3DDevice9* d3d = device.Device()->GetD3DDevice();
    ASSERT_EQ(D3D_OK, d3d->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 255, 0), 1.0f, 0));

    CMessageServices services;
    IUIServices* previous = SetUIServices(&services);
    CScreenshotWriter writer;
    writer.SetAccountGate(AccountReady);
    const std::string base = TempFolder("busy");
    const std::string made = base + "\\ScreenShot";
    writer.SetFolderOverride(std::wstring(base.begin(), base.end()));
    ASSERT_TRUE(writer.Start());
    const std::string first = base + "\\first.bmp";
    ASSERT_TRUE(writer.StartCapture(d3d, 64, 64, "first.bmp", first));

    int dropped = 0;
    for (int step = 0; step < 400 && writer.IsBusy(); ++step) {
        RequestScreenshot(1);
        writer.Step();
        ++dropped;
        EXPECT_FALSE(IsScreenshotRequested());
        ::Sleep(5);
    }
    ASSERT_FALSE(writer.IsBusy()) << "the shot was neither collected nor written";
    EXPECT_GE(dropped, 1);
    EXPECT_FALSE(Exists(made)) << "a request while busy made a name";
    writer.Step();   // collects the finished shot
    EXPECT_FALSE(writer.HoldsShot());
    const std::vector<uint8_t> file = ReadAll(first);
    ASSERT_EQ(54u + 64u * 3u * 64u, file.size());
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0}), std::vector<uint8_t>(file.begin() + 54, file.begin() + 57));

    // Idle: the request is taken (without the graphics task's device its capture fails).
    RequestScreenshot(1);
    writer.Step();
    EXPECT_TRUE(Exists(made));
    EXPECT_FALSE(IsScreenshotRequested());
    EXPECT_FALSE(writer.IsBusy());

    writer.Stop();
    SetUIServices(previous);
}

}  // namespace CALYXO_TEST_FILE
