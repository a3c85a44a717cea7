#pragma once
// Screenshots: the finished frame is copied out of the back buffer on the main thread and written
// as a 24-bit BMP file ("ScreenShot" below the personal folder) by a writer thread, so the frame
// does not wait for the disk. A shot is taken when the request word is set at the frame's step;
// the value 3 also leaves the user interface out of that frame.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CWinThread;
struct IDirect3DDevice9;

class CScreenshotWriter {
public:
    enum : uint32_t { FLAG_OPEN_FAILED = 0x1 };
    static constexpr int kShotSound = 114;
    static constexpr int kSavedText = 1280;

    CScreenshotWriter();
    ~CScreenshotWriter();

    bool Start();
    void Stop();
    // Once per rendered frame, after everything is drawn and before the frame is presented.
    void Step();
    // The next free "KAV<year><month><day><hour><minute><counter>.bmp" in the folder for that
    // local time; false when the folder cannot be created.
    bool MakeFileName(std::string& name, std::string& path);
    bool MakeFileNameAt(const SYSTEMTIME& time, std::string& name, std::string& path);
    // Copies the back buffer of the graphics task's device (its current size); false when the
    // writer is busy or a device call fails.
    bool Capture(const std::string& name, const std::string& path);
    bool CaptureFrom(IDirect3DDevice9* device, uint32_t width, uint32_t height, const std::string& name,
                     const std::string& path);
    void StoreImage(uint32_t width, uint32_t pitch, uint32_t height, uint32_t format, const uint8_t* pixels,
                    const std::string& name, const std::string& path);
    // Writes the held shot to its path; false (bit 0 set, no file left) when the file cannot be
    // opened or a write or the close fails.
    bool WriteBmp();

    bool IsRunning() const { return m_pThread != nullptr; }
    bool IsBusy() const;
    uint32_t GetFlags() const { return m_nFlags; }
    bool HoldsShot() const { return !m_Pixels.empty(); }
    const std::string& GetPath() const { return m_Path; }

    // Where the shots go instead of the personal folder (empty: the personal folder).
    void SetFolderOverride(const std::wstring& folder) { m_FolderOverride = folder; }
    // What the step asks before it takes a shot (default: the application's account state set
    // and its account flag clear).
    void SetAccountGate(bool (*pfnReady)()) { m_pfnAccountReady = pfnReady; }

private:
    static UINT ThreadMain(LPVOID param);
    void ThreadLoop();
    bool IsAccountReady() const;
    bool WriteBmpFile(HANDLE file) const;
    void ClearShot();

    CWinThread* m_pThread = nullptr;
    HANDLE m_hStop = nullptr;
    HANDLE m_hWork = nullptr;
    volatile LONG m_nFlags = 0;
    uint32_t m_nWidth = 0;
    uint32_t m_nPitch = 0;
    uint32_t m_nHeight = 0;
    uint32_t m_nFormat = 0;
    std::vector<uint8_t> m_Pixels;
    std::string m_Name;
    std::string m_Path;
    std::wstring m_FolderOverride;
    bool (*m_pfnAccountReady)() = nullptr;
};

CScreenshotWriter& GetScreenshotWriter();
bool StartScreenshotWriter();
void StopScreenshotWriter();
bool WriteScreenshotBmp();

// The request word: 0 none; any other value takes a shot at this frame's step, 3 without the UI.
void RequestScreenshot(int32_t value);
bool IsScreenshotRequested();
bool IsScreenshotWithoutUI();
