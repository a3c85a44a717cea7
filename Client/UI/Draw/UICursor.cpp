/*
 * Reads 32 x 32 mouse cursor images with their hot spots from one archive entry and shows the
 * current one, as the Direct3D 9 hardware cursor or as a textured quad. Configure supplies the
 * file manager that Load needs to fill the image list; while the list is empty, shape changes and
 * updates do nothing. SetShape, called directly or through UpdateShape, selects a run of images,
 * and Update steps through that run and passes the current image on. SyncPosition stores the
 * pointer position that GetClientPos converts for hit testing and drawing.
 */
#include "Client/UI/Draw/UICursor.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/WholeFileRead.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UIRenderer.h"

#include <cstring>

CUICursor g_UICursor;

namespace {

qel2::CDX9GraphicsDevice* Device()
{
    return qel2::CDX9GraphicsDevice::GetInstance();
}

IUICursorContext& DefaultContext()
{
    static IUICursorContext s_Context;
    return s_Context;
}

// Builds the value from single bytes, lowest first, so p needs no alignment: 2C 01 00 00 gives
// 300.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

IUICursorContext& CUICursor::Context() const
{
    return m_pContext ? *m_pContext : DefaultContext();
}

// Keeps bare pointers, so files and context must outlive their use here. A changed hardwareCursor
// takes effect at the next Load, which picks the mode.
void CUICursor::Configure(IFileDataManager* files, bool hardwareCursor, IUICursorContext* context)
{
    m_pFiles = files;
    m_bHardwareSetting = hardwareCursor;
    m_pContext = context;
}

// The caller owns the returned texture and must release it; the font's atlas textures are made
// here too.
qel2::CDX9Texture* CUICursor::CreateTexture(uint32_t width, uint32_t height)
{
    qel2::CDX9GraphicsDevice* d = Device();
    if (!d)
        return nullptr;
    qel2::CDX9Texture* t = d->CreateTexture(width, height, 1, qel2::FORMAT_A8R8G8B8, 0);
    if (!t)
        return nullptr;
    if (!CUIRenderer::ClearTexture(t)) {
        t->Release();
        return nullptr;
    }
    return t;
}

// The count sits at bytes 4 to 7, followed by one 4-byte hot spot per image (16-bit x, then y, low
// byte first) and then the pixels. Two images need 8 + 2 * (4 + 4096) = 8208 bytes. A count of
// zero passes and leaves hotSpots empty.
bool CUICursor::ParseHeader(const uint8_t* data, uint32_t size, std::vector<POINT>& hotSpots)
{
    hotSpots.clear();
    if (!data || size < 8)
        return false;
    const uint32_t count = ReadU32(data + 4);
    // The sum is done in 64 bits so that it cannot wrap before it is compared with size.
    if (count > kMaxImages || 8 + uint64_t(count) * (4 + kImageBytes) > size)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* h = data + 8 + i * 4;
        hotSpots.push_back({h[0] | (h[1] << 8), h[2] | (h[3] << 8)});
    }
    return true;
}

bool CUICursor::Load(int defaultDelayMs)
{
    qel2::CDX9GraphicsDevice* d = Device();
    if (!d || !d->GetD3DDevice())
        return false;
    // Comes after the device check, so a call without a device keeps the old images, while a
    // failed read leaves none.
    Release();
    m_nDrawn = m_bHardwareSetting ? 0 : 1;
    // Bounded by the largest entry kMaxImages images can need.
    std::vector<uint8_t> entry;
    const bool ok = m_pFiles && ReadWholeDataFile(*m_pFiles, UI_FILE_CURSORS, entry, 8 + kMaxImages * (4 + kImageBytes)) &&
                    entry.size() >= 8;
    std::vector<POINT> hot;
    if (!ok || !ParseHeader(entry.data(), static_cast<uint32_t>(entry.size()), hot))
        return false;
    IDirect3DDevice9* dev = d->GetD3DDevice();
    const uint8_t* pixels = entry.data() + 8 + hot.size() * 4;
    for (size_t i = 0; i < hot.size(); ++i) {
        const uint8_t* src = pixels + i * kImageBytes;
        S_UI_CURSOR_IMAGE img = {hot[i].x, hot[i].y, nullptr, nullptr};
        if (!m_nDrawn) {
            IDirect3DSurface9* surface = nullptr;
            if (SUCCEEDED(dev->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &surface, nullptr))) {
                D3DLOCKED_RECT lr;
                if (SUCCEEDED(surface->LockRect(&lr, nullptr, 0))) {
                    // Copied row by row because the surface's pitch may be wider than the 128
                    // bytes (32 * 4) of a source row.
                    for (int y = 0; y < 32; ++y)
                        std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, src + y * 128, 128);
                    surface->UnlockRect();
                    img.pSurface = surface;
                } else {
                    surface->Release();
                }
            }
        }
        if (!img.pSurface) {
            qel2::CDX9Texture* t = CreateTexture(32, 32);
            if (t) {
                void* bits = nullptr;
                const int pitch = t->LockRect(&bits, 0, 1);
                if (bits && pitch > 0) {
                    for (int y = 0; y < 32; ++y)
                        std::memcpy(static_cast<uint8_t*>(bits) + y * pitch, src + y * 128, 128);
                    t->GetTexture2D()->UnlockRect(0);
                    img.pTexture = t;
                } else {
                    t->Release();
                }
            }
        }
        // Stopping here instead of skipping keeps each list index equal to the image's number in
        // the entry, which shape numbers rely on.
        if (!img.pSurface && !img.pTexture)
            break;
        m_Images.push_back(img);
    }
    m_nDefaultDelay = defaultDelayMs;
    m_nLastImage = -1;
    m_nShape = 0;
    m_nEnabled = 1;
    m_nShown = 1;
    return true;
}

// The defaulted destructor does not release the images, so this has to be called while the device
// objects are still valid.
void CUICursor::Release()
{
    for (S_UI_CURSOR_IMAGE& img : m_Images) {
        if (img.pSurface)
            img.pSurface->Release();
        if (img.pTexture)
            img.pTexture->Release();
    }
    m_Images.clear();
    m_nLastImage = -1;
}

// Returns the shape that was set before, or -1 without a device or images. The delay table is kept
// by pointer: it must stay alive and hold one entry per frame.
int CUICursor::SetShape(int firstImage, int frameCount, const int32_t* delayTable)
{
    if (!Device() || m_Images.empty())
        return -1;
    // The same first image leaves the running animation alone, and the new frame count and delays
    // are ignored.
    if (firstImage == m_nShape)
        return m_nShape;
    const int previous = m_nShape;
    if (firstImage < 0 || firstImage >= GetImageCount()) {
        firstImage = 0;
        frameCount = 1;
        delayTable = nullptr;
    }
    m_nShape = firstImage;
    m_nFrameCount = frameCount < 1 ? 1 : frameCount;
    m_pDelayTable = delayTable;
    m_nFrame = 0;
    // Restarting the clock gives the first frame its full delay.
    m_nLastChange = Context().GetTimeMs();
    return previous;
}

// A shape of -1 means keep the current one, as in mode 1 when the selector state is neither 2 nor
// 3.
void CUICursor::UpdateShape()
{
    IUICursorContext& c = Context();
    int shape = -1;
    const int mode = c.GetUIMode();
    if (mode != 0) {
        if (mode == 1) {
            const int s = c.GetTargetSelectorState();
            shape = s == 2 ? 6 : (s == 3 ? 7 : -1);
        } else if (mode == 4 || mode == 6) {
            shape = 6;
        } else if (mode >= 2 && mode <= 5) {
            // Modes 2, 3 and 5 end up here; 4 was already taken by the branch above.
            shape = 1;
        }
    } else {
        const POINT p = GetClientPos();
        const int hit = c.HitTestCursor(p.x, p.y);
        // The hit result serves directly as the image index; above 16 it changes nothing.
        if (hit <= 16)
            shape = hit;
    }
    if (shape >= 0)
        SetShape(shape, 1, nullptr);
}

void CUICursor::Update()
{
    qel2::CDX9GraphicsDevice* d = Device();
    if (!d || m_Images.empty())
        return;
    if (m_nFrameCount > 1) {
        // A delay of 0 holds the frame for good.
        const int delay = m_pDelayTable ? m_pDelayTable[m_nFrame] : m_nDefaultDelay;
        const uint32_t now = Context().GetTimeMs();
        // Unsigned difference: the millisecond counter's wrap needs nothing more.
        if (delay != 0 && now - m_nLastChange >= static_cast<uint32_t>(delay)) {
            // One step at most per call: with a delay of 200 and a gap of 700 ms, the animation
            // moves on by one frame, not three.
            m_nFrame = (m_nFrame + 1) % m_nFrameCount;
            m_nLastChange = now;
        }
    }
    const int image = m_nShape + m_nFrame;
    if (image < 0 || image >= GetImageCount())
        return;
    const S_UI_CURSOR_IMAGE& img = m_Images[static_cast<size_t>(image)];
    if (m_nDrawn) {
        // Begin2D is tested last so that no other condition can return between it and the matching
        // End2D.
        if (!m_nEnabled || !m_nShown || !img.pTexture || !d->Begin2D())
            return;
        const POINT p = GetClientPos();
        // Puts the hot spot on the pointer: pointer x 100 with hot spot x 4 draws from 96 to 128.
        const float x = float(p.x - img.nHotX), y = float(p.y - img.nHotY);
        d->SetTexContext(0, &img.pTexture->GetEntry());
        d->SetPixelFunction(3, nullptr);
        const qel2::S_DX9_RECTF rect = {float(UIRound(x)), float(UIRound(y)), float(UIRound(x + 32.0f)),
                                        float(UIRound(y + 32.0f))};
        const qel2::S_DX9_RECTF uv = {0.0f, 0.0f, 1.0f, 1.0f};
        d->DrawRect2D(rect, uv, 0xFFFFFFFFu, 0.0f);
        d->End2D();
        return;
    }
    // The device gets the image only when it differs from the last one handed over; Load and
    // Release reset that memory to -1.
    if (img.pSurface && image != m_nLastImage && d->GetD3DDevice()) {
        d->GetD3DDevice()->SetCursorProperties(static_cast<UINT>(img.nHotX), static_cast<UINT>(img.nHotY), img.pSurface);
        m_nLastImage = image;
    }
}

// The cursor is visible only when both flags are set, so hiding it here survives a later
// SetEnabled(true).
void CUICursor::Show(bool flag)
{
    m_nShown = flag ? 1 : 0;
    if (qel2::CDX9GraphicsDevice* d = Device())
        if (d->GetD3DDevice())
            d->GetD3DDevice()->ShowCursor(m_nShown && m_nEnabled);
}

void CUICursor::SetEnabled(bool flag)
{
    m_nEnabled = flag ? 1 : 0;
    if (flag)
        UpdateShape();
    if (qel2::CDX9GraphicsDevice* d = Device())
        if (d->GetD3DDevice())
            d->GetD3DDevice()->ShowCursor(m_nShown && m_nEnabled);
}

void CUICursor::SyncPosition(bool warped)
{
    qel2::CDX9GraphicsDevice* d = Device();
    if (m_Images.empty() || !d || !d->GetD3DDevice())
        return;
    POINT p;
    if (!GetCursorPos(&p))
        return;
    m_Position = p;
    // The hardware cursor follows the system pointer by itself, so an idle pass only stores the
    // position. Moving it as well would fight the user's mouse: a pointer that moves between the
    // read above and the move is taken back to where it was read (on Wine's device, which then
    // also drops its hardware cursor for a lagging drawn one until the next image change). After
    // the program's own warp the device is told at once.
    if (m_nDrawn || warped)
        d->GetD3DDevice()->SetCursorPosition(p.x, p.y, D3DCURSOR_IMMEDIATE_UPDATE);
}

// Converts a copy, so m_Position stays in screen pixels.
POINT CUICursor::GetClientPos() const
{
    POINT p = m_Position;
    if (HWND w = Context().GetMainWindow())
        ScreenToClient(w, &p);
    return p;
}
