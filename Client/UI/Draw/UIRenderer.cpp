/*
 * Draws the interface as coloured or textured quads and triangles, sent either to the graphics
 * device's 2D batch or, when one is set, to a recorder. Images, skins, text and digits are
 * resolved through the global image table, texture cache and font, turned into screen rectangles
 * and passed to EmitQuad; triangles take a path of their own. Drawing belongs between Begin and
 * End. The public drawing calls check CanDraw first, and the output helpers rely on that when they
 * use the device without a null test. Clip rectangles form a stack that Begin empties and whose
 * top entry is the active scissor.
 */
#include "Client/UI/Draw/UIRenderer.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UITextureCache.h"

#include <cstring>
#include <cwchar>

CUIRenderer g_UIRenderer;

namespace {

// May be null. Code that runs after CanDraw returned true and no recorder is set can use the
// result unchecked.
qel2::CDX9GraphicsDevice* Device()
{
    return qel2::CDX9GraphicsDevice::GetInstance();
}

// Texture-stage functions of the device's 2D batch.
constexpr uint32_t kPixelVertexColour = 0;
constexpr uint32_t kPixelTextureTimesColour = 3;
constexpr uint32_t kBlendAdditive = 0x04110400;

// The record tells whether the image's texture is cached, while the returned entry can be null
// even for a found record. Callers therefore test the record; a null entry goes on to EmitQuad as
// an untextured quad.
const qel2::S_DX9_TEX_ENTRY* TextureOf(const S_UI_IMAGE& image, const S_UI_TEXTURE_RECORD** record = nullptr)
{
    const S_UI_TEXTURE_RECORD* r = g_UITextureCache.Find(image);
    if (record)
        *record = r;
    return r ? r->pEntry : nullptr;
}

qel2::S_DX9_COLOR_BYTES Bytes(CColor32 c)
{
    return {c.r, c.g, c.b, c.a};
}

} // namespace

// A clip top of -1 means an empty stack. The 1024 x 768 size is what the screen getters return
// while there is no device.
CUIRenderer::CUIRenderer() : m_nClipTop(-1), m_nScreenWidth(1024), m_nScreenHeight(768), m_pRecorder(nullptr)
{
    std::memset(m_aClip, 0, sizeof(m_aClip));
}

// Returns the previous recorder so that a caller can put it back; null sends output to the device
// again. Switch outside a Begin/End pair: Begin opens no device batch while a recorder is set, and
// End closes one whenever none is set.
IUIDrawRecorder* CUIRenderer::SetRecorder(IUIDrawRecorder* recorder)
{
    IUIDrawRecorder* previous = m_pRecorder;
    m_pRecorder = recorder;
    return previous;
}

bool CUIRenderer::CanDraw() const
{
    return m_pRecorder != nullptr || Device() != nullptr;
}

// The device's size wins even while a recorder is set, so recorded clip rectangles depend on
// whether a device exists.
int CUIRenderer::GetScreenWidth() const
{
    if (qel2::CDX9GraphicsDevice* d = Device())
        return static_cast<int>(d->GetPresentDesc().nWidth);
    return m_nScreenWidth;
}

int CUIRenderer::GetScreenHeight() const
{
    if (qel2::CDX9GraphicsDevice* d = Device())
        return static_cast<int>(d->GetPresentDesc().nHeight);
    return m_nScreenHeight;
}

bool CUIRenderer::Begin()
{
    // Drops pushes left unpopped by the last pass, so the first push of this one is again limited
    // by the screen and not by a stale rectangle.
    m_nClipTop = -1;
    if (m_pRecorder)
        return true;
    qel2::CDX9GraphicsDevice* d = Device();
    if (!d || !d->Begin2D())
        return false;
    d->SetAlphaBlendEnable(0, true);
    return true;
}

// Mirrors Begin: with a recorder no batch was opened, so there is none to close.
void CUIRenderer::End()
{
    if (m_pRecorder)
        return;
    if (qel2::CDX9GraphicsDevice* d = Device()) {
        d->End2D();
        d->SetDefaultRenderStates();
    }
}

// This and the other state setters below reach the device even while a recorder is set, and do
// nothing without a device.
void CUIRenderer::SetBlendNormal()
{
    if (qel2::CDX9GraphicsDevice* d = Device())
        d->SetBlendMode(qel2::kStandardBlendMode);
}

void CUIRenderer::SetBlendAdditive()
{
    if (qel2::CDX9GraphicsDevice* d = Device())
        d->SetBlendMode(kBlendAdditive);
}

void CUIRenderer::EnableDepth()
{
    if (qel2::CDX9GraphicsDevice* d = Device()) {
        d->SetZEnable(true);
        d->SetZWriteEnable(true);
    }
}

void CUIRenderer::DisableDepth()
{
    if (qel2::CDX9GraphicsDevice* d = Device()) {
        d->SetZEnable(false);
        d->SetZWriteEnable(false);
    }
}

void CUIRenderer::EnableAlphaTest()
{
    if (qel2::CDX9GraphicsDevice* d = Device()) {
        d->SetAlphaTestEnable(true);
        d->SetAlphaFunc(4, 1);
    }
}

void CUIRenderer::DisableAlphaTest()
{
    if (qel2::CDX9GraphicsDevice* d = Device())
        d->SetAlphaTestEnable(false);
}

bool CUIRenderer::ClearTexture(qel2::CDX9Texture* texture)
{
    if (!texture || !texture->GetTexture2D())
        return false;
    void* bits = nullptr;
    const int pitch = texture->LockRect(&bits, 0, 1);
    if (!bits || pitch <= 0)
        return false;
    // The pitch is the byte distance between rows and may exceed the visible width, so whole rows
    // are cleared, padding included: pitch 2048 and height 512 clear 1048576 bytes.
    std::memset(bits, 0, static_cast<size_t>(pitch) * texture->GetEntry().nHeight);
    texture->GetTexture2D()->UnlockRect(0);
    return true;
}

void CUIRenderer::ReleaseCaches()
{
    g_UIFont.Shutdown();
    g_UITextureCache.ReleaseAll();
}

// ---- Primitive output ------------------------------------------------------------------------

void CUIRenderer::PrepareTextured(const qel2::S_DX9_TEX_ENTRY* texture)
{
    if (m_pRecorder)
        return;
    // Used without a null test: EmitQuad comes here just when no recorder is set, and its callers
    // have checked CanDraw.
    qel2::CDX9GraphicsDevice* d = Device();
    d->SetTexContext(0, texture);
    d->SetPixelFunction(kPixelTextureTimesColour, nullptr);
}

void CUIRenderer::PrepareUntextured()
{
    if (m_pRecorder)
        return;
    // The bound texture is left in place; switching the pixel function is enough, because the next
    // textured quad sets both again.
    Device()->SetPixelFunction(kPixelVertexColour, nullptr);
}

// The one exit for quads. It selects the texture state anew for each quad, so textured and plain
// quads can be mixed in whatever order without callers restoring anything.
void CUIRenderer::EmitQuad(const S_UI_QUAD& q)
{
    if (m_pRecorder) {
        m_pRecorder->OnQuad(q);
        return;
    }
    if (q.pTexture)
        PrepareTextured(q.pTexture);
    else
        PrepareUntextured();
    // Corners run top-left, top-right, bottom-left, bottom-right. Positions, texture coordinates
    // and aColours must keep this same order, or gradients and images come out twisted.
    const qel2::S_DX9_POINT2 pos[4] = {{q.fLeft, q.fTop}, {q.fRight, q.fTop}, {q.fLeft, q.fBottom}, {q.fRight, q.fBottom}};
    const qel2::S_DX9_POINT2 uv[4] = {{q.fU0, q.fV0}, {q.fU1, q.fV0}, {q.fU0, q.fV1}, {q.fU1, q.fV1}};
    const qel2::S_DX9_COLOR_BYTES c[4] = {Bytes(q.aColours[0]), Bytes(q.aColours[1]), Bytes(q.aColours[2]),
                                          Bytes(q.aColours[3])};
    Device()->DrawQuadColors2D(pos, uv, c, q.fDepth);
}

// Does no rounding; callers pass edges that are already whole pixels.
void CUIRenderer::EmitRect(float l, float t, float r, float b, float u0, float v0, float u1, float v1,
                           CColor32 colour, float depth, const qel2::S_DX9_TEX_ENTRY* texture)
{
    S_UI_QUAD q;
    q.fLeft = l;
    q.fTop = t;
    q.fRight = r;
    q.fBottom = b;
    q.fU0 = u0;
    q.fV0 = v0;
    q.fU1 = u1;
    q.fV1 = v1;
    for (auto& c : q.aColours)
        c = colour;
    q.fDepth = depth;
    q.pTexture = texture;
    EmitQuad(q);
}

// ---- Images and skins ------------------------------------------------------------------------

void CUIRenderer::DrawImage(const S_UI_IMAGE& image, float x, float y, float depth, CColor32 colour)
{
    if (!CanDraw())
        return;
    const S_UI_TEXTURE_RECORD* record = nullptr;
    const qel2::S_DX9_TEX_ENTRY* tex = TextureOf(image, &record);
    if (!record)
        return;
    EmitRect(float(UIRound(x)), float(UIRound(y)), float(UIRound(x + image.nWidth)), float(UIRound(y + image.nHeight)),
             image.fU0, image.fV0, image.fU1, image.fV1, colour, depth, tex);
}

// Without a repeating axis a single quad is drawn. A start or end mode keeps the image's own size
// and anchors it to the near or far side, and other modes stretch it over the box. The box does
// not clip: an image 16 wide with the end mode in a box 10 wide starts 6 pixels left of x.
void CUIRenderer::DrawImageRect(const S_UI_IMAGE& image, int hMode, int vMode, int x, int y, int w, int h,
                                float depth, CColor32 colour)
{
    if (!CanDraw() || w < 1 || h < 1)
        return;
    const S_UI_TEXTURE_RECORD* record = nullptr;
    const qel2::S_DX9_TEX_ENTRY* tex = TextureOf(image, &record);
    if (!record)
        return;
    const bool repeatX = hMode == UI_AXIS_REPEAT || hMode == UI_AXIS_REPEAT2;
    const bool repeatY = vMode == UI_AXIS_REPEAT || vMode == UI_AXIS_REPEAT2;
    const int iw = image.nWidth;
    const int ih = image.nHeight;
    if (!repeatX && !repeatY) {
        int l = x, r = x + w, t = y, b = y + h;
        if (hMode == UI_AXIS_START)
            r = x + iw;
        else if (hMode == UI_AXIS_END)
            l = x + w - iw;
        if (vMode == UI_AXIS_START)
            b = y + ih;
        else if (vMode == UI_AXIS_END)
            t = y + h - ih;
        EmitRect(float(l), float(t), float(r), float(b), image.fU0, image.fV0, image.fU1, image.fV1, colour, depth, tex);
        return;
    }
    // Guards the divisions below, which use the image size on a repeating axis.
    if ((repeatX && iw <= 0) || (repeatY && ih <= 0))
        return;
    // One fewer than the number of whole copies that fit; a non-repeating axis spans the box.
    const int cols = repeatX ? static_cast<int>(float(w) / float(iw) - 1.0f) : 1;
    // Example for the horizontal count: a box 100 wide with an image 30 wide gives 100 / 30 - 1 =
    // 2.33, so 2 columns, each stretched to 50. A box under two image sizes gives 0, and nothing
    // is drawn.
    const int rows = repeatY ? static_cast<int>(float(h) / float(ih) - 1.0f) : 1;
    if (cols < 1 || rows < 1)
        return;
    const float cw = float(w) / float(cols);
    const float ch = float(h) / float(rows);
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j) {
            // A column's right edge is computed by the same expression as the next one's left
            // edge, so truncation leaves no gap or overlap. With w 101 and 2 columns, cw is 50.5
            // and the edges fall at 0, 50 and 101.
            const float l = float(x + static_cast<int>(cw * i));
            const float r = float(x + static_cast<int>(cw * (i + 1)));
            const float t = float(y + static_cast<int>(ch * j));
            const float b = float(y + static_cast<int>(ch * (j + 1)));
            EmitRect(l, t, r, b, image.fU0, image.fV0, image.fU1, image.fV1, colour, depth, tex);
        }
}

// Cuts the box into a 3 x 3 grid by the skin's borders and gives each present piece its cell. The
// modes are the fixed ones in the cell table; the skin's own anModes are read in DrawFrameSkinPart
// instead.
void CUIRenderer::DrawFrameSkin(int x, int y, int w, int h, const S_UI_FRAME_SKIN& skin, float depth, CColor32 colour)
{
    if (!CanDraw() || !skin.IsValid())
        return;
    const int T = skin.nTop, B = skin.nBottom, L = skin.nLeft, R = skin.nRight;
    // The middle can be zero or negative: w 20 with borders of 12 and 12 gives -4. The middle
    // cells are then skipped below, while the corners are still drawn and overlap by 4 pixels.
    const int MW = w - L - R, MH = h - T - B;
    struct Cell {
        int x, y, w, h, hm, vm;
    };
    // Same order as anPieces, with the two modes last, horizontal before vertical: 4 at the left
    // or top border, 1 at the right or bottom, 32 in between.
    const Cell cells[9] = {
        {x, y, L, T, 4, 4},          {x + L, y, MW, T, 32, 4},          {x + w - R, y, R, T, 1, 4},
        {x, y + T, L, MH, 4, 32},    {x + L, y + T, MW, MH, 32, 32},    {x + w - R, y + T, R, MH, 1, 32},
        {x, y + h - B, L, B, 4, 1},  {x + L, y + h - B, MW, B, 32, 1},  {x + w - R, y + h - B, R, B, 1, 1},
    };
    for (int i = 0; i < 9; ++i) {
        if (skin.anPieces[i] < 0)
            continue;
        const Cell& c = cells[i];
        if (c.w < 1 || c.h < 1)
            continue;
        DrawImageRect(g_UIImageTable.GetImage(skin.anPieces[i]), c.hm, c.vm, c.x, c.y, c.w, c.h, depth, colour);
    }
}

// Cuts the quad and its texture coordinates itself and leaves the scissor alone. The two arrays
// differ in meaning: rect holds x, y, width and height, clip holds the left, top, right and bottom
// edges.
void CUIRenderer::DrawImageClipped(const S_UI_IMAGE& image, int hMode, int vMode, const int32_t (&rect)[4],
                                   const int32_t (&clip)[4], float depth, CColor32 colour)
{
    if (!CanDraw() || image.nTextureId < 0 || rect[2] < 1 || rect[3] < 1 || clip[0] > clip[2] || clip[1] > clip[3])
        return;
    const S_UI_TEXTURE_RECORD* record = nullptr;
    const qel2::S_DX9_TEX_ENTRY* tex = TextureOf(image, &record);
    if (!record)
        return;
    // A texture size of 0 is replaced by 1, so the divisions in axis stay defined.
    const float tw = record->nWidth ? float(record->nWidth) : 1.0f;
    const float th = record->nHeight ? float(record->nHeight) : 1.0f;

    // One axis: start, extent, mode, the image's offset and size in the texture, the clip's
    // low and high edges, the texture size. Outputs the cut edges and texture coordinates.
    auto axis = [](int start, int extent, int mode, int imgPos, int imgSize, int clipLo, int clipHi, float texSize,
                   int& lo, int& hi, float& t0, float& t1) {
        t0 = imgPos / texSize;
        t1 = (imgPos + imgSize) / texSize;
        if (mode == UI_AXIS_START || mode == UI_AXIS_END) {
            lo = mode == UI_AXIS_START ? start : start + extent - imgSize;
            hi = lo + imgSize;
            if (clipLo > lo) {
                // Must come before lo is overwritten. With lo 100, clipLo 110 and the image at 64
                // in a 256 texture, t0 becomes (64 + 10) / 256.
                t0 = (imgPos + clipLo - lo) / texSize;
                lo = clipLo;
            }
            if (clipHi < hi) {
                t1 = (imgPos + imgSize - (hi - clipHi)) / texSize;
                hi = clipHi;
            }
        } else {
            // Modes other than start and end are stretched here, the repeating ones included.
            lo = start;
            hi = start + extent;
            if (clipLo > lo) {
                // The cut is scaled to image pixels with integer division: 25 cut from an extent
                // of 100 with a 30 pixel image gives 750 / 100 = 7. The extent is at least 1,
                // because the size was checked on entry.
                t0 = ((clipLo - start) * imgSize / extent + imgPos) / texSize;
                lo = clipLo;
            }
            if (clipHi < hi) {
                t1 = (imgPos + imgSize - (start + extent - clipHi) * imgSize / extent) / texSize;
                hi = clipHi;
            }
        }
    };
    int l, r, t, b;
    float u0, u1, v0, v1;
    axis(rect[0], rect[2], hMode, image.x, image.nWidth, clip[0], clip[2], tw, l, r, u0, u1);
    axis(rect[1], rect[3], vMode, image.y, image.nHeight, clip[1], clip[3], th, t, b, v0, v1);
    // A clip beside the image crosses the edges over: 100 to 130 cut to 140 to 150 gives lo 140
    // and hi 130, so nothing is drawn.
    if (r <= l || b <= t)
        return;
    EmitRect(float(l), float(t), float(r), float(b), u0, v0, u1, v1, colour, depth, tex);
}

// Draws the part of a skin inside a window given as fractions of the box, with the pieces laid out
// as for the whole box, so a partly shown frame is cut and not squeezed. Fractions beyond 0 to 1
// cut nothing.
void CUIRenderer::DrawFrameSkinPart(int x, int y, int w, int h, float fLeft, float fTop, float fRight, float fBottom,
                                    const S_UI_FRAME_SKIN& skin, float depth, CColor32 colour)
{
    if (!CanDraw() || !skin.IsValid() || fRight < fLeft || fBottom < fTop)
        return;
    const int wl = x + static_cast<int>(fLeft * w), wt = y + static_cast<int>(fTop * h);
    const int wr = x + static_cast<int>(fRight * w), wb = y + static_cast<int>(fBottom * h);
    // Four edges bound three columns. With x 0, w 200 and borders of 16 they are 0, 16, 184 and
    // 200.
    const int colEdge[4] = {x, x + skin.nLeft, x + w - skin.nRight, x + w};
    const int rowEdge[4] = {y, y + skin.nTop, y + h - skin.nBottom, y + h};
    // first and last pick the range of columns or rows the window touches. With the edges 0, 16,
    // 184, 200 a window from 50 to 100 gives 1 and 1, the middle alone. A window starting exactly
    // on an edge begins in the cell after it, and one ending there stops in the cell before.
    auto first = [](int lo, const int (&e)[4]) { return lo >= e[2] ? 2 : (lo >= e[1] ? 1 : 0); };
    auto last = [](int hi, const int (&e)[4]) { return hi <= e[1] ? 0 : (hi <= e[2] ? 1 : 2); };
    const int c0 = first(wl, colEdge), c1 = last(wr, colEdge);
    const int r0 = first(wt, rowEdge), r1 = last(wb, rowEdge);
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) {
            const int piece = row * 3 + col;
            if (skin.anPieces[piece] < 0)
                continue;
            const int32_t cell[4] = {colEdge[col], rowEdge[row], colEdge[col + 1] - colEdge[col],
                                     rowEdge[row + 1] - rowEdge[row]};
            // The window's own edges apply just to the outermost cells of the range. Inner sides
            // are cut at the cell border, so an image larger than its cell does not run into the
            // neighbour there.
            const int32_t clip[4] = {col == c0 ? wl : colEdge[col], row == r0 ? wt : rowEdge[row],
                                     col == c1 ? wr : colEdge[col + 1], row == r1 ? wb : rowEdge[row + 1]};
            // Unsigned, so the shift below cannot bring in sign bits: 0x0104 splits into
            // horizontal 1 and vertical 4.
            const uint16_t mode = static_cast<uint16_t>(skin.anModes[piece]);
            DrawImageClipped(g_UIImageTable.GetImage(skin.anPieces[piece]), mode >> 8, mode & 0xFF, cell, clip, depth,
                             colour);
        }
}

// ---- Untextured shapes -----------------------------------------------------------------------

void CUIRenderer::DrawGradientRect(float x, float y, float w, float h, CColor32 topLeft, CColor32 topRight,
                                   CColor32 bottomLeft, CColor32 bottomRight)
{
    if (!CanDraw())
        return;
    S_UI_QUAD q;
    q.fLeft = float(UIRound(x));
    q.fTop = float(UIRound(y));
    // Rounded from the sum x + w, not from the width alone, so a neighbour whose x is that same
    // sum meets this edge without a gap.
    q.fRight = float(UIRound(x + w));
    q.fBottom = float(UIRound(y + h));
    q.fU0 = q.fV0 = 0.0f;
    q.fU1 = q.fV1 = 1.0f;
    q.aColours[0] = topLeft;
    q.aColours[1] = topRight;
    q.aColours[2] = bottomLeft;
    q.aColours[3] = bottomRight;
    q.fDepth = 0.0f;
    q.pTexture = nullptr;
    EmitQuad(q);
}

void CUIRenderer::FillRect(float x, float y, float w, float h, CColor32 colour)
{
    DrawGradientRect(x, y, w, h, colour, colour, colour, colour);
}

// The four strips share no pixel when coordinates are whole and sizes at least 2, so a translucent
// colour is not blended twice at the corners. For 10 x 6 they cover 10 + 8 + 5 + 5 = 28 pixels,
// the exact border.
void CUIRenderer::DrawRectOutline(float x, float y, float w, float h, CColor32 colour)
{
    FillRect(x, y, w, 1.0f, colour);
    FillRect(x + 1.0f, y + h - 1.0f, w - 2.0f, 1.0f, colour);
    FillRect(x, y + 1.0f, 1.0f, h - 1.0f, colour);
    FillRect(x + w - 1.0f, y + 1.0f, 1.0f, h - 1.0f, colour);
}

void CUIRenderer::DrawGradientTriangle(float x0, float y0, float x1, float y1, float x2, float y2, CColor32 c0,
                                       CColor32 c1, CColor32 c2)
{
    if (!CanDraw())
        return;
    // Corners are cut towards zero, not passed through UIRound as the rectangles are: 10.9 becomes
    // 10.
    const float xy[6] = {float(int(x0)), float(int(y0)), float(int(x1)), float(int(y1)), float(int(x2)), float(int(y2))};
    const CColor32 colours[3] = {c0, c1, c2};
    if (m_pRecorder) {
        m_pRecorder->OnTriangle(xy, colours);
        return;
    }
    PrepareUntextured();
    const qel2::S_DX9_POINT2 pos[3] = {{xy[0], xy[1]}, {xy[2], xy[3]}, {xy[4], xy[5]}};
    // Placeholders: the untextured pixel function is selected, but the draw call takes coordinates
    // anyway.
    const qel2::S_DX9_POINT2 uv[3] = {{0, 0}, {1, 0}, {0, 1}};
    const qel2::S_DX9_COLOR_BYTES c[3] = {Bytes(c0), Bytes(c1), Bytes(c2)};
    Device()->DrawTriangle2D(pos, uv, c, 0.0f);
}

void CUIRenderer::FillTriangle(float x0, float y0, float x1, float y1, float x2, float y2, CColor32 colour)
{
    DrawGradientTriangle(x0, y0, x1, y1, x2, y2, colour, colour, colour);
}

// ---- Text and digits -------------------------------------------------------------------------

int CUIRenderer::DrawText(const wchar_t* text, int count, CColor32 colour, float x, float y, float depth, float size,
                          int style)
{
    // Null text returns 0, but when nothing can be drawn the full text length is returned,
    // whatever count says.
    if (!text)
        return 0;
    const int length = static_cast<int>(std::wcslen(text));
    if (!CanDraw())
        return length;
    // Limits count to the terminator. A negative count passes and draws nothing, unlike in
    // DrawTextAligned, where it stands for the whole text.
    if (count > length)
        count = length;
    // The extra pixel leaves room for the outline, whose copies reach one pixel left of and above
    // the glyph.
    float pen = float(UIRound(x) + 1);
    const float top = float(UIRound(y) + 1);
    const bool outline = CUIFont::IsOutlineStyle(style);
    // Takes the text's alpha, so the outline fades together with the text.
    const CColor32 shadow(0x20, 0x20, 0x20, colour.a);
    static const int kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    int walked = 0;
    for (int i = 0; i < count; ++i, ++walked) {
        S_UI_GLYPH glyph;
        float advance = 0.0f;
        float height = size;
        // A character without a glyph draws nothing and leaves the pen where it is, but the loop
        // still counts it in the returned number.
        if (!g_UIFont.GetGlyph(&glyph, text[i], &advance, &height, style))
            continue;
        // Cut to whole pixels, which keeps the pen and the following glyphs on the pixel grid.
        const int aw = static_cast<int>(advance);
        const int gh = static_cast<int>(height);
        const qel2::S_DX9_TEX_ENTRY* tex = glyph.pTexture ? &glyph.pTexture->GetEntry() : nullptr;
        // The eight shifted copies go out before the glyph itself, so its own colour ends up on
        // top and the dark copies show just around it.
        if (outline)
            for (const auto& o : kOffsets)
                EmitRect(pen + o[0], top + o[1], pen + aw + o[0], top + gh + o[1], glyph.fU0, glyph.fV0, glyph.fU1,
                         glyph.fV1, shadow, depth, tex);
        EmitRect(pen, top, pen + aw, top + gh, glyph.fU0, glyph.fV0, glyph.fU1, glyph.fV1, colour, depth, tex);
        pen += float(aw);
    }
    return walked;
}

int CUIRenderer::DrawText(const wchar_t* text, CColor32 colour, float x, float y, float depth, float size, int style)
{
    return DrawText(text, text ? static_cast<int>(std::wcslen(text)) : 0, colour, x, y, depth, size, style);
}

int CUIRenderer::DrawText(const wchar_t* text, CColor32 colour, float x, float y, float size, int style)
{
    return DrawText(text, colour, x, y, 0.0f, size, style);
}

int CUIRenderer::DrawText(const wchar_t* text, int count, CColor32 colour, float x, float y, float size, int style)
{
    return DrawText(text, count, colour, x, y, 0.0f, size, style);
}

// Flag 4 centres across and wins over 2, which aligns right; 8 centres down and wins over 0x20,
// which aligns to the bottom. Without them the text starts at x and y. A negative or too large
// count means the whole text.
void CUIRenderer::DrawTextAligned(const wchar_t* text, int count, CColor32 colour, float size, int flags, int x, int y,
                                  int w, int h)
{
    if (!text || !CanDraw())
        return;
    const int length = static_cast<int>(std::wcslen(text));
    if (count < 0 || count > length)
        count = length;
    // Measured with style 0, the style passed to DrawText below; the two must agree or the
    // alignment is off.
    const int width = static_cast<int>(g_UIFont.GetTextWidthN(size, text, count, 0));
    int px = x;
    if (flags & 4)
        px = x + static_cast<int>((w - width) * 0.5f);
    else if (flags & 2)
        px = x + w - width;
    int py = y;
    if (flags & 8)
        py = static_cast<int>((h - size) * 0.5f + y);
    else if (flags & 0x20)
        py = static_cast<int>(y + h - size);
    DrawText(text, count, colour, float(px), float(py), 0.0f, size, 0);
}

void CUIRenderer::DrawDigits(const wchar_t* text, CColor32 colour, float x, float y, float depth, float scale)
{
    if (!text || !CanDraw())
        return;
    int pen = UIRound(x);
    const int top = UIRound(y);
    for (const wchar_t* p = text; *p; ++p) {
        // Other characters are dropped without moving the pen, so "1 2" looks the same as "12".
        if (*p < L'0' || *p > L'9')
            continue;
        // L'0' is 48, so the digits 0 to 9 use images 368 to 377.
        const S_UI_IMAGE& img = g_UIImageTable.GetImage(static_cast<int>(*p) + 320);
        const S_UI_TEXTURE_RECORD* record = nullptr;
        const qel2::S_DX9_TEX_ENTRY* tex = TextureOf(img, &record);
        // A digit whose texture is not cached ends the number here; the digits before it are
        // already drawn.
        if (!record)
            return;
        EmitRect(float(pen), float(top), float(pen + static_cast<int>(img.nWidth * scale)),
                 float(top + static_cast<int>(img.nHeight * scale)), img.fU0, img.fV0, img.fU1, img.fV1, colour, depth,
                 tex);
        // Neighbouring digits overlap by two image pixels: one 12 wide at scale 1.5 is drawn 18
        // wide and moves the pen by 15.
        pen += static_cast<int>((img.nWidth - 2) * scale);
    }
}

// ---- Clip stack ------------------------------------------------------------------------------

void CUIRenderer::SetScissor(bool enabled, const S_UI_CLIP_RECT& rect)
{
    if (m_pRecorder) {
        m_pRecorder->OnScissor(enabled, rect);
        return;
    }
    qel2::CDX9GraphicsDevice* d = Device();
    // The casts need non-negative sizes; PushClipRect ensures that by storing an empty rectangle
    // as zeros.
    const qel2::S_DX9_RECT r = {rect.x, rect.y, static_cast<uint32_t>(rect.w), static_cast<uint32_t>(rect.h)};
    d->SetScissorRect(r);
    d->SetScissorTestEnable(enabled);
}

// Intersects the rectangle with the one on top of the stack, or with the screen for the first
// push. Returns 1 when a level was added, which needs a matching PopClipRect, and 0 when nothing
// can be drawn and the stack is unchanged.
int CUIRenderer::PushClipRect(float x, float y, float w, float h)
{
    if (!CanDraw())
        return 0;
    // Nesting deeper than the five slots is counted so that the pops pair up, but not stored:
    // the innermost stored rectangle stays the clip.
    if (m_nClipTop >= kClipSlots - 1) {
        ++m_nClipTop;
        return 1;
    }
    int l = UIRound(x), t = UIRound(y), r = UIRound(x + w), b = UIRound(y + h);
    int pl, pt, pr, pb;
    if (m_nClipTop < 0) {
        pl = 0;
        pt = 0;
        pr = GetScreenWidth();
        pb = GetScreenHeight();
    } else {
        const S_UI_CLIP_RECT& p = m_aClip[m_nClipTop];
        pl = p.x;
        pt = p.y;
        pr = p.x + p.w;
        pb = p.y + p.h;
    }
    // The larger near edge and the smaller far edge win: a parent from 0 to 100 and a push from 80
    // to 150 leave 80 to 100, a width of 20.
    l = l > pl ? l : pl;
    t = t > pt ? t : pt;
    r = r < pr ? r : pr;
    b = b < pb ? b : pb;
    // Stays zero when the two do not overlap. It is still stored and set, so the pops pair up, and
    // rectangles pushed on top of it come out empty too.
    S_UI_CLIP_RECT c = {0, 0, 0, 0};
    if (r > l && b > t)
        c = {l, t, r - l, b - t};
    m_aClip[++m_nClipTop] = c;
    SetScissor(true, c);
    return 1;
}

void CUIRenderer::PopClipRect()
{
    if (m_nClipTop < 0 || !CanDraw())
        return;
    // With five slots a sixth push raised the top from 4 to 5. Its pop returns to 4, whose
    // rectangle is still the active scissor, so there is nothing to restore.
    --m_nClipTop;
    if (m_nClipTop >= kClipSlots - 1)
        return; // still inside pushes that were not stored
    if (m_nClipTop >= 0) {
        SetScissor(true, m_aClip[m_nClipTop]);
        return;
    }
    // The last pop turns the scissor test off and sets the rectangle back to the full screen.
    SetScissor(false, {0, 0, GetScreenWidth(), GetScreenHeight()});
}
