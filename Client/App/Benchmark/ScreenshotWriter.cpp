/*
 * Turns the back buffer into a BMP file in three stages spread over several frames. Step, on the
 * rendering thread, queues a copy into system memory, and a later Step collects it into the pixel
 * buffer and sets the work event; the writer thread then writes the file and resets the event.
 * While that event is set the writer thread owns the pixels, the name and the path, so the
 * rendering thread must ask IsBusy before it touches them. The Step that finds the writer idle
 * again reports the saved file, clears the shot and may begin the next one.
 */
#include "Client/App/Benchmark/ScreenshotWriter.h"

#include "Client/App/AppHelpers.h"
#include "Client/App/BenchmarkApp.h"
#include "Client/Data/TextTables.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIElement.h"
#include "Client/UI/UIManager.h"
#include "Platform/MFC/Afx.h"

#include <d3d9.h>

#include <cstring>

namespace {

constexpr uint32_t kHeaderBytes = 54;
constexpr uint32_t kSourceFormat = 21; // A8R8G8B8
constexpr int kMessageUnits = 1024;
constexpr int32_t kWithoutUI = 3;
// A copy the device has not reported done after this many steps is collected anyway, waiting for
// the device then (a device that never answers its event must not hold the writer for ever).
constexpr uint32_t kMostPendingSteps = 30;

// Holds for one frame: Step sets it back to 0 at its end, whether or not a shot was taken.
int32_t s_nRequest = 0;

// Writes the low byte first, as BMP headers need, whatever the alignment of p: 19778 is 0x4D42 and
// becomes 0x42, 0x4D.
void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A write that succeeds but stores fewer bytes than asked, as on a full disk, counts as a failure.
bool WriteAll(HANDLE file, const void* data, uint32_t bytes)
{
    DWORD written = 0;
    return ::WriteFile(file, data, bytes, &written, nullptr) && written == bytes;
}

std::string ToNarrow(const std::wstring& wide)
{
    if (wide.empty())
        return std::string();
    // A source length of -1 makes the count include the terminating null, which is why the result
    // is cut to n - 1 below.
    const int n = ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// An existing file of that name gives false. CreateDirectoryA makes just the last level, so the
// parent folder must already be there.
bool EnsureFolder(const std::string& folder)
{
    const DWORD attributes = ::GetFileAttributesA(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return ::CreateDirectoryA(folder.c_str(), nullptr) != 0;
}

// Clearing the pointer makes a second release harmless, which the failure paths and Stop rely on.
template <typename T> void ReleaseCom(T*& p)
{
    if (p != nullptr) {
        p->Release();
        p = nullptr;
    }
}

} // namespace

CScreenshotWriter::CScreenshotWriter() = default;

CScreenshotWriter::~CScreenshotWriter()
{
    Stop();
}

// Calling it again while the thread runs changes nothing, and after a failure it reuses the events
// already made. Both events are manual-reset: the work event has to stay set during the whole
// write, because IsBusy reads it as the busy sign.
bool CScreenshotWriter::Start()
{
    if (m_pThread != nullptr)
        return true;
    if (m_hStop == nullptr)
        m_hStop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (m_hStop == nullptr)
        return false;
    if (m_hWork == nullptr)
        m_hWork = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (m_hWork == nullptr)
        return false;
    // The thread starts suspended so that m_bAutoDelete is off before it can run. Otherwise the
    // thread object could delete itself, and Stop would wait on and delete a dead pointer.
    m_pThread = AfxBeginThread(ThreadMain, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (m_pThread == nullptr)
        return false;
    m_pThread->m_bAutoDelete = FALSE;
    m_pThread->ResumeThread();
    return true;
}

void CScreenshotWriter::Stop()
{
    // A copy not collected yet is taken now and written before the thread ends.
    if (m_pPendingCopy != nullptr && CollectCapture(true) == COLLECT_DONE && m_pThread != nullptr)
        ::SetEvent(m_hWork);
    // The surfaces and queries go before the wait for the writer, which needs nothing but the
    // pixel buffer.
    ReleaseCopy();
    ReleaseCom(m_pSpareCopy);
    ReleaseCom(m_pSpareDone);
    if (m_pThread != nullptr) {
        // The stop event is set only after the write has ended. With both events set the thread
        // would see the stop event first and leave the shot unwritten.
        while (IsBusy())
            ::Sleep(0);
        ::SetEvent(m_hStop);
        ::WaitForSingleObject(m_pThread->m_hThread, INFINITE);
        delete m_pThread;
        m_pThread = nullptr;
    }
    if (m_hStop != nullptr) {
        ::CloseHandle(m_hStop);
        m_hStop = nullptr;
    }
    if (m_hWork != nullptr) {
        ::CloseHandle(m_hWork);
        m_hWork = nullptr;
    }
    ClearShot();
}

bool CScreenshotWriter::IsBusy() const
{
    // A timeout of 0 polls the event without waiting, and a manual-reset event is not consumed by
    // the test.
    return m_pPendingCopy != nullptr || (m_hWork != nullptr && ::WaitForSingleObject(m_hWork, 0) == WAIT_OBJECT_0);
}

UINT CScreenshotWriter::ThreadMain(LPVOID param)
{
    static_cast<CScreenshotWriter*>(param)->ThreadLoop();
    return 0;
}

void CScreenshotWriter::ThreadLoop()
{
    // The order matters: when both events are set the wait returns the lower index, so stop wins
    // over work.
    const HANDLE events[2] = {m_hStop, m_hWork};
    for (;;) {
        const DWORD which = ::WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (which != WAIT_OBJECT_0 + 1)
            return;
        // The event is reset after the write, not before it, so IsBusy stays true for as long as
        // the pixels and the path are being read here.
        WriteBmp();
        ::ResetEvent(m_hWork);
    }
}

bool CScreenshotWriter::IsAccountReady() const
{
    // A gate set by SetAccountGate replaces the application's test entirely; without a gate and
    // without a benchmark application no shot is taken.
    if (m_pfnAccountReady != nullptr)
        return m_pfnAccountReady();
    const CBenchmarkApp* app = GetBenchmarkApp();
    return app != nullptr && app->IsAccountFlagClear();
}

void CScreenshotWriter::ClearShot()
{
    // Swapping with an empty vector gives the memory back, where clear() would keep a whole frame
    // allocated. An empty vector also tells Step that no shot is held.
    std::vector<uint8_t>().swap(m_Pixels);
    m_Name.clear();
    m_Path.clear();
    ::InterlockedAnd(&m_nFlags, ~static_cast<LONG>(FLAG_OPEN_FAILED));
}

// Each call does one of two things: it tries to collect a queued copy, or, with the writer idle,
// it finishes the last shot and starts a requested one. A copy queued here is therefore collected
// by a later call at the earliest.
void CScreenshotWriter::Step()
{
    if (m_pPendingCopy != nullptr) {
        // The copy queued at an earlier frame is taken once the device has made it, and the
        // writer starts on it; a request meanwhile is dropped, as while a shot is written.
        if (CollectCapture(false) == COLLECT_DONE && m_hWork != nullptr)
            ::SetEvent(m_hWork);
    } else if (m_pThread != nullptr && IsAccountReady() && !IsBusy()) {
        // Pixels held while the writer is idle mean that a write has just ended. The failure flag
        // then tells whether there is a saved file to report.
        if (!m_Pixels.empty()) {
            wchar_t message[kMessageUnits] = {};
            if (!(m_nFlags & FLAG_OPEN_FAILED)) {
                // The extra unit leaves room for the terminating null, which the resize after the
                // conversion removes again.
                std::wstring wide(m_Path.size() + 1, L'\0');
                const int n = ::MultiByteToWideChar(CP_ACP, 0, m_Path.c_str(), -1, &wide[0], int(wide.size()));
                wide.resize(n > 0 ? size_t(n - 1) : 0);
                FormatText(message, GetText3(kSavedText), wide.c_str());
            }
            if (message[0] != 0)
                CUIManager::GetBuilt().ShowInfo(message, 1, false);
        }
        ClearShot();
        if (s_nRequest != 0) {
            std::string name, path;
            if (MakeFileName(name, path)) {
                PlayUISound(kShotSound, true);
                Capture(name, path);
            }
        }
    }
    // Requests are not kept for later: one made while a shot is pending or being written, or while
    // the account is not ready, ends here.
    s_nRequest = 0;
}

bool CScreenshotWriter::MakeFileName(std::string& name, std::string& path)
{
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return MakeFileNameAt(now, name, path);
}

// The name has no seconds; its last two digits are a counter. The first shot of a minute ends in
// 00 and the next in 01, and from 100 on the counter simply takes three digits.
bool CScreenshotWriter::MakeFileNameAt(const SYSTEMTIME& time, std::string& name, std::string& path)
{
    std::string folder;
    if (!m_FolderOverride.empty()) {
        folder = ToNarrow(m_FolderOverride);
    } else {
        std::wstring personal;
        GetPersonalFolder(personal, true);
        folder = ToNarrow(personal);
        // The separator is added again with the subfolder, so a trailing one is dropped to avoid a
        // double backslash.
        if (!folder.empty() && folder.back() == '\\')
            folder.pop_back();
    }
    folder += "\\ScreenShot";
    if (!EnsureFolder(folder))
        return false;
    folder += "\\";
    for (unsigned counter = 0;; ++counter) {
        char text[64];
        std::snprintf(text, sizeof(text), "KAV%04d%02d%02d%02d%02d%02u.bmp", time.wYear, time.wMonth, time.wDay,
                      time.wHour, time.wMinute, counter);
        const std::string candidate = folder + text;
        // The name is free if no attributes can be read for it. Nothing is created here, so it
        // stays free only until WriteBmp opens the file.
        if (::GetFileAttributesA(candidate.c_str()) == INVALID_FILE_ATTRIBUTES) {
            name = text;
            path = candidate;
            return true;
        }
    }
}

bool CScreenshotWriter::Capture(const std::string& name, const std::string& path)
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    uint32_t width = 0, height = 0;
    if (device == nullptr || !g_GraphicsTask.GetBackBufferSize(width, height))
        return false;
    return StartCapture(device->GetD3DDevice(), width, height, name, path);
}

// The back buffer is first stretched into a plain A8R8G8B8 target, because GetRenderTargetData
// needs a source without multisampling and of the same format and size as the system-memory
// surface. The pending members are set only after every required call has succeeded, so a failure
// leaves no copy queued.
bool CScreenshotWriter::StartCapture(IDirect3DDevice9* device, uint32_t width, uint32_t height,
                                     const std::string& name, const std::string& path)
{
    if (IsBusy() || device == nullptr || width == 0 || height == 0)
        return false;
    device->EvictManagedResources();
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    bool ok = SUCCEEDED(device->CreateRenderTarget(width, height, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                   &target, nullptr)) &&
              SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) &&
              SUCCEEDED(device->StretchRect(back, nullptr, target, nullptr, D3DTEXF_NONE));
    // GetBackBuffer added a reference, and one left behind would make a later device reset fail.
    ReleaseCom(back);
    if (ok)
        copy = TakeSpareCopy(device, width, height);
    ok = ok &&
         (copy != nullptr || SUCCEEDED(device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8,
                                                                           D3DPOOL_SYSTEMMEM, &copy, nullptr))) &&
         SUCCEEDED(device->GetRenderTargetData(target, copy));
    ReleaseCom(target);
    if (!ok) {
        ReleaseCom(copy);
        ReleaseCom(m_pSpareDone);
        return false;
    }
    // The event after the copy tells a later step that the copy is made; without event queries
    // the next step collects it.
    IDirect3DQuery9* done = m_pSpareDone;
    // Ownership of the event moves from the spare slot to the pending one, so that it is not
    // released twice.
    m_pSpareDone = nullptr;
    if (done == nullptr && FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &done)))
        done = nullptr;
    // An event that could not be issued would say nothing about this copy, so it is dropped and
    // the copy is treated as one without an event.
    if (done != nullptr && FAILED(done->Issue(D3DISSUE_END)))
        ReleaseCom(done);
    m_pPendingCopy = copy;
    m_pCopyDone = done;
    m_nPendingSteps = 0;
    m_nWidth = width;
    m_nHeight = height;
    m_Name = name;
    m_Path = path;
    return true;
}

CScreenshotWriter::ECollect CScreenshotWriter::CollectCapture(bool wait)
{
    if (m_pPendingCopy == nullptr)
        return COLLECT_FAILED;
    // The tests run from left to right: a forced collection or a missing event skips the query and
    // the step count. Steps 1 to 29 may answer pending; step 30 goes on to LockRect, which waits
    // for the device. An error from GetData is not S_FALSE, so it goes on as well.
    if (!wait && m_pCopyDone != nullptr && ++m_nPendingSteps < kMostPendingSteps &&
        m_pCopyDone->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
        return COLLECT_PENDING;
    const uint32_t width = m_nWidth, height = m_nHeight;
    const std::string name = m_Name, path = m_Path;
    bool ok = false;
    D3DLOCKED_RECT locked = {};
    if (SUCCEEDED(m_pPendingCopy->LockRect(&locked, nullptr, 0))) {
        // A pitch below a row of pixels is not a surface this code can read.
        if (locked.Pitch >= 0 && uint32_t(locked.Pitch) >= width * 4u) {
            StoreImage(width, uint32_t(locked.Pitch), height, kSourceFormat, static_cast<const uint8_t*>(locked.pBits),
                       name, path);
            ok = true;
        }
        m_pPendingCopy->UnlockRect();
    }
    // KeepCopy moves the surface and the event into the spare slots and nulls the pending
    // pointers. ReleaseCopy then has nothing to release after a success and only resets the step
    // count; after a failure it releases both.
    if (ok)
        KeepCopy();
    ReleaseCopy();
    if (!ok)
        ClearShot();
    return ok ? COLLECT_DONE : COLLECT_FAILED;
}

bool CScreenshotWriter::CaptureFrom(IDirect3DDevice9* device, uint32_t width, uint32_t height,
                                    const std::string& name, const std::string& path)
{
    return StartCapture(device, width, height, name, path) && CollectCapture(true) == COLLECT_DONE;
}

void CScreenshotWriter::KeepCopy()
{
    ReleaseCom(m_pSpareCopy);
    ReleaseCom(m_pSpareDone);
    m_pSpareCopy = m_pPendingCopy;
    m_pSpareDone = m_pCopyDone;
    m_pPendingCopy = nullptr;
    m_pCopyDone = nullptr;
}

// The kept surface when it is of the device and the size asked for (its event goes with it),
// else null with both released.
IDirect3DSurface9* CScreenshotWriter::TakeSpareCopy(IDirect3DDevice9* device, uint32_t width, uint32_t height)
{
    IDirect3DSurface9* spare = m_pSpareCopy;
    m_pSpareCopy = nullptr;
    if (spare == nullptr)
        return nullptr;
    // GetDevice adds a reference to the device, so owner is released below whether or not the
    // surface fits.
    IDirect3DDevice9* owner = nullptr;
    D3DSURFACE_DESC desc = {};
    const bool fits = SUCCEEDED(spare->GetDevice(&owner)) && owner == device && SUCCEEDED(spare->GetDesc(&desc)) &&
                      desc.Width == width && desc.Height == height && desc.Format == D3DFMT_A8R8G8B8;
    ReleaseCom(owner);
    if (fits)
        return spare;
    spare->Release();
    ReleaseCom(m_pSpareDone);
    return nullptr;
}

void CScreenshotWriter::ReleaseCopy()
{
    ReleaseCom(m_pCopyDone);
    ReleaseCom(m_pPendingCopy);
    m_nPendingSteps = 0;
}

// Copies the rows with their padding, so the buffer holds pitch times height bytes and is read by
// pitch later. Null pixels give an all-zero image of that size. The writer must be idle, since the
// buffer is replaced without a lock.
void CScreenshotWriter::StoreImage(uint32_t width, uint32_t pitch, uint32_t height, uint32_t format,
                                   const uint8_t* pixels, const std::string& name, const std::string& path)
{
    ::InterlockedAnd(&m_nFlags, ~static_cast<LONG>(FLAG_OPEN_FAILED));
    m_nWidth = width;
    m_nPitch = pitch;
    m_nHeight = height;
    m_nFormat = format;
    m_Name = name;
    m_Path = path;
    const size_t bytes = size_t(pitch) * height;
    m_Pixels.assign(bytes, 0);
    if (pixels != nullptr && bytes != 0)
        std::memcpy(m_Pixels.data(), pixels, bytes);
}

bool CScreenshotWriter::WriteBmpFile(HANDLE file) const
{
    // BMP rows are padded to a multiple of four bytes: a width of 1366 needs 4098 bytes and gets
    // 4100.
    const uint32_t rowSize = (3u * m_nWidth + 3u) & ~3u;
    uint8_t header[kHeaderBytes] = {};
    PutU16(header + 0, 19778);                         // "BM"
    // For 1024 x 768 this is 3072 * 768 + 54 = 2359350 bytes.
    PutU32(header + 2, rowSize * m_nHeight + kHeaderBytes); // file size
    PutU32(header + 10, kHeaderBytes);                 // offset of the pixel data
    PutU32(header + 14, 40);                           // info header size
    PutU32(header + 18, m_nWidth);
    PutU32(header + 22, m_nHeight);                    // positive: bottom row first
    PutU16(header + 26, 1);                            // planes
    PutU16(header + 28, 24);                           // bits per pixel
    if (!WriteAll(file, header, kHeaderBytes))
        return false;
    std::vector<uint8_t> row(rowSize, 0);
    // The test comes before the decrement, so the unsigned counter runs from height - 1 down to 0
    // without wrapping inside the loop.
    for (uint32_t y = m_nHeight; y-- > 0;) {
        // A pixel lies in memory as blue, green, red, alpha. Its first three bytes are already in
        // BMP order, so only alpha is left out; the padding at the row's end keeps its zeros.
        const uint8_t* source = m_Pixels.data() + size_t(y) * m_nPitch;
        for (uint32_t x = 0; x < m_nWidth; ++x)
            std::memcpy(&row[size_t(x) * 3u], source + size_t(x) * 4u, 3);
        if (!WriteAll(file, row.data(), rowSize))
            return false;
    }
    return true;
}

bool CScreenshotWriter::WriteBmp()
{
    // The held description must agree with the pixels it describes.
    if (m_nWidth == 0 || m_nHeight == 0 || m_nPitch < m_nWidth * 4u ||
        m_Pixels.size() < size_t(m_nPitch) * m_nHeight) {
        ::InterlockedOr(&m_nFlags, FLAG_OPEN_FAILED);
        return false;
    }
    const HANDLE file =
        ::CreateFileA(m_Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ::InterlockedOr(&m_nFlags, FLAG_OPEN_FAILED);
        return false;
    }
    const bool written = WriteBmpFile(file);
    // The close is checked too, as it can report a late write error. It must also come before the
    // delete, because the file was opened without sharing.
    const bool closed = ::CloseHandle(file) != 0;
    if (!written || !closed) {
        // A cut file is not a screenshot: it goes, and no message claims it was saved.
        ::DeleteFileA(m_Path.c_str());
        ::InterlockedOr(&m_nFlags, FLAG_OPEN_FAILED);
        return false;
    }
    ::InterlockedAnd(&m_nFlags, ~static_cast<LONG>(FLAG_OPEN_FAILED));
    return true;
}

CScreenshotWriter& GetScreenshotWriter()
{
    // Made at the first call. StopScreenshotWriter has to run while the graphics device still
    // exists, because the writer may hold surfaces and queries of it.
    static CScreenshotWriter s_Writer;
    return s_Writer;
}

bool StartScreenshotWriter()
{
    return GetScreenshotWriter().Start();
}

void StopScreenshotWriter()
{
    GetScreenshotWriter().Stop();
}

bool WriteScreenshotBmp()
{
    return GetScreenshotWriter().WriteBmp();
}

void RequestScreenshot(int32_t value)
{
    s_nRequest = value;
}

bool IsScreenshotRequested()
{
    return s_nRequest != 0;
}

bool IsScreenshotWithoutUI()
{
    // Has to be asked while the frame is drawn, before Step clears the request.
    return s_nRequest == kWithoutUI;
}
