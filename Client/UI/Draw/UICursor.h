#pragma once
// The game's own 32 x 32 colour mouse cursors: images read from one archive entry, a shape chosen
// each frame from the UI interaction mode or from what the mouse is over, handed to the device
// as its hardware cursor or drawn as a textured quad after the scene.
#include <cstdint>
#include <vector>

#include <windows.h>

class IFileDataManager;
struct IDirect3DSurface9;

namespace qel2 {
class CDX9Texture;
} // namespace qel2

// What the cursor asks of the rest of the UI; the defaults answer "no mode, normal shape".
class IUICursorContext {
public:
    virtual ~IUICursorContext() = default;
    // 0 none, 1..6 the UI interaction modes.
    virtual int GetUIMode() const { return 0; }
    // State of the target selector (2 and 3 pick the target shapes in mode 1).
    virtual int GetTargetSelectorState() const { return 0; }
    // 1 normal, 2 vertical resize, 3 horizontal resize (client coordinates).
    virtual int HitTestCursor(int /*x*/, int /*y*/) const { return 1; }
    // The main window, for client coordinates; null: screen coordinates are used as they are.
    virtual HWND GetMainWindow() const { return nullptr; }
    // Application time in milliseconds.
    virtual uint32_t GetTimeMs() const { return GetTickCount(); }
};

struct S_UI_CURSOR_IMAGE {
    int32_t nHotX;
    int32_t nHotY;
    IDirect3DSurface9* pSurface;  // hardware mode
    qel2::CDX9Texture* pTexture;  // drawn mode
};

class CUICursor {
public:
    static constexpr uint32_t kImageBytes = 32 * 32 * 4;
    // Far more than the toolkit's shapes; an entry claiming more is refused.
    static constexpr uint32_t kMaxImages = 256;

    CUICursor() = default;
    ~CUICursor() = default;

    // Where the images come from and which mode the graphics settings chose.
    void Configure(IFileDataManager* files, bool hardwareCursor, IUICursorContext* context);
    bool Load(int defaultDelayMs);
    void Release();
    int SetShape(int firstImage, int frameCount, const int32_t* delayTable);
    void UpdateShape();
    void Update();
    void Show(bool flag);
    // Whether the main window last asked for the game's cursor (Show).
    bool IsShown() const { return m_nShown != 0; }
    void SetEnabled(bool flag);
    // Stores the system cursor position. The device's cursor is moved there too in the drawn mode
    // and after the program's own warp (warped); see the source for why not otherwise.
    void SyncPosition(bool warped = false);
    POINT GetClientPos() const;
    // The system cursor position in screen pixels, as the last SyncPosition took it.
    POINT GetPosition() const { return m_Position; }
    // A texture of that size from the engine device, cleared to zero; null on failure.
    static qel2::CDX9Texture* CreateTexture(uint32_t width, uint32_t height);

    int GetShape() const { return m_nShape; }
    int GetImageCount() const { return static_cast<int>(m_Images.size()); }
    int GetFrame() const { return m_nFrame; }
    int GetLastImage() const { return m_nLastImage; }
    bool IsDrawn() const { return m_nDrawn != 0; }
    const S_UI_CURSOR_IMAGE* GetImage(int i) const
    {
        return (i >= 0 && i < GetImageCount()) ? &m_Images[static_cast<size_t>(i)] : nullptr;
    }
    void SetPosition(int x, int y) { m_Position = {x, y}; }

    // Parses the entry's header: the count and hot spots. False when the count does not fit the
    // entry or passes kMaxImages.
    static bool ParseHeader(const uint8_t* data, uint32_t size, std::vector<POINT>& hotSpots);

private:
    IUICursorContext& Context() const;

    IFileDataManager* m_pFiles = nullptr;
    IUICursorContext* m_pContext = nullptr;
    bool m_bHardwareSetting = true;

    int32_t m_nDrawn = 0;
    int32_t m_nEnabled = 1;
    int32_t m_nShown = 1;
    int32_t m_nShape = 0;
    int32_t m_nLastImage = -1;
    POINT m_Position = {0, 0};
    std::vector<S_UI_CURSOR_IMAGE> m_Images;
    int32_t m_nFrameCount = 1;
    int32_t m_nFrame = 0;
    int32_t m_nDefaultDelay = 200;
    uint32_t m_nLastChange = 0;
    const int32_t* m_pDelayTable = nullptr;
};

extern CUICursor g_UICursor;
