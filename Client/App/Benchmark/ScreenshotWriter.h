#pragma once
// Screenshots: the finished frame is copied out of the back buffer on the main thread and written
// as a 24-bit BMP file ("ScreenShot" below the personal folder) by a writer thread, so the frame
// does not wait for the disk. The copy into system memory is queued at the frame that takes the
// shot and collected by a later step once the device reports it made, so the frame does not wait
// for the device either. A shot is taken when the request word is set at the frame's step; the
// value 3 also leaves the user interface out of that frame.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CWinThread;
struct IDirect3DDevice9;
struct IDirect3DQuery9;
struct IDirect3DSurface9;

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
    // Queues the copy of the back buffer of the graphics task's device (its current size) into
    // system memory; false when the writer is busy or a device call fails. A later step collects
    // the copy once the device has made it, so the frame never waits for the device.
    bool Capture(const std::string& name, const std::string& path);
    bool StartCapture(IDirect3DDevice9* device, uint32_t width, uint32_t height, const std::string& name,
                      const std::string& path);
    // Takes a queued copy into the pixel buffer: COLLECT_DONE (the shot is held), COLLECT_PENDING
    // (the device is still copying; only without wait) or COLLECT_FAILED (nothing held).
    enum ECollect { COLLECT_FAILED = -1, COLLECT_PENDING = 0, COLLECT_DONE = 1 };
    ECollect CollectCapture(bool wait);
    // Queues the copy and collects it at once.
    bool CaptureFrom(IDirect3DDevice9* device, uint32_t width, uint32_t height, const std::string& name,
                     const std::string& path);
    void StoreImage(uint32_t width, uint32_t pitch, uint32_t height, uint32_t format, const uint8_t* pixels,
                    const std::string& name, const std::string& path);
    // Writes the held shot to its path; false (bit 0 set, no file left) when the file cannot be
    // opened or a write or the close fails.
    bool WriteBmp();

    bool IsRunning() const { return m_pThread != nullptr; }
    // A copy waits to be collected, or a shot waits for or is in its write.
    bool IsBusy() const;
    bool IsCopyPending() const { return m_pPendingCopy != nullptr; }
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
    void ReleaseCopy();
    void KeepCopy();
    IDirect3DSurface9* TakeSpareCopy(IDirect3DDevice9* device, uint32_t width, uint32_t height);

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
    // The queued copy: the system-memory surface, the event queued after it (null when the
    // device has no event queries), and the frames it has waited.
    IDirect3DSurface9* m_pPendingCopy = nullptr;
    IDirect3DQuery9* m_pCopyDone = nullptr;
    uint32_t m_nPendingSteps = 0;
    // The surface and event of the last shot, kept for the next one of the same size on the same
    // device until the writer stops: releasing a surface makes the device finish all its work.
    IDirect3DSurface9* m_pSpareCopy = nullptr;
    IDirect3DQuery9* m_pSpareDone = nullptr;
};

CScreenshotWriter& GetScreenshotWriter();
bool StartScreenshotWriter();
void StopScreenshotWriter();
bool WriteScreenshotBmp();

// The request word: 0 none; any other value takes a shot at this frame's step, 3 without the UI.
void RequestScreenshot(int32_t value);
bool IsScreenshotRequested();
bool IsScreenshotWithoutUI();
