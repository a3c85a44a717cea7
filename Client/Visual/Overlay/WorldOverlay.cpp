/*
 * Draws names, icons, combat numbers and balloons over the 3D view, one pass per DrawFrame call.
 * The order matters: anchors are cleared, then each character that projects to the screen sets
 * one, and floating texts are drawn at the anchors afterwards. ProjectToScreen turns world points
 * into pixels, while ComputeDrift and ComputeRising turn a text's remaining life into place, size
 * and fade. When a frame cannot be drawn, its time is handed to the text store instead. World and
 * store are shared with the caller and not owned here.
 */
#include "Client/Visual/Overlay/WorldOverlay.h"

#include <cmath>

#include "Client/Data/UserOptions.h"
#include "Client/Base/GameClock.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/Base/VectorMath.h"
#include "Client/Visual/Overlay/FloatingTexts.h"

namespace {

// User option bytes the overlay reads.
constexpr int kNameRangeOption = 33;
constexpr int kNameIconOption = 42;
constexpr int kNameAlwaysOption = 52;

// ProjectToScreen rejects a view depth or clip w whose absolute value is below this, so it never
// divides by almost nothing.
constexpr float kEpsilon = 1.1920929e-5f;
// The unit directions of the drifting numbers (screen y down): 30 and 10 degrees either side of up.
constexpr float kDrift[4][2] = {{-0.5f, -0.866f}, {-0.1736f, -0.9848f}, {0.1736f, -0.9848f}, {0.5f, -0.866f}};

// Images of the icons.
constexpr int32_t kSideIcon1 = 2059;
constexpr int32_t kSideIcon2 = 2060;
constexpr int32_t kEmblemBase = 1944;
constexpr int32_t kMaxEmblem = 25;
constexpr int32_t kStatusIconBase = 1062;
constexpr int32_t kDriftIconBase = 378;   // display kinds 5, 6, 7

const CColor32 kNameGreen(20, 242, 64, 255);
const CColor32 kBalloonText(0, 0, 0, 255);
const CColor32 kReservedBalloonText(212, 72, 0, 255);

IOverlayWorld* s_pOverlayWorld = nullptr;

// A factor of 1 leaves the colour as it is, and a negative alpha keeps the text's own. Alpha is
// capped at 255 because a larger value would wrap in the byte.
CColor32 Faded(CColor32 colour, float factor, int32_t alpha)
{
    if (factor != 1.0f)
        CColor32::Scale(colour, factor);
    if (alpha >= 0)
        colour.a = static_cast<uint8_t>(alpha < 255 ? alpha : 255);
    return colour;
}

} // namespace

bool ProjectToScreen(S_VECTOR4& out, const S_VECTOR4& point, const S_MATRIX44& view, const S_MATRIX44& projection,
                     int width, int height)
{
    S_VECTOR4 v;
    Vec4Transform(&v, view, point);
    // The camera looks down its negative z: a point with positive z lies behind it.
    if (v.z > 0.0f || std::fabs(v.z) < kEpsilon)
        return false;
    S_VECTOR4 c;
    Vec4Transform(&c, projection, v);
    if (std::fabs(c.w) < kEpsilon)
        return false;
    c.x /= c.w;
    c.y /= c.w;
    c.z /= c.w;
    // Clip x and y of -1..1 map to the full screen, with y turned over because pixels count
    // downwards. On 800 x 600, clip (0.5, 0.5) gives pixel (600, 150). Points beyond the screen
    // edges still count as projected.
    out.x = (c.x + 1.0f) * 0.5f * static_cast<float>(width);
    out.y = static_cast<float>(height) * (1.0f - c.y) * 0.5f;
    out.z = c.z;
    out.w = 1.0f;
    return true;
}

S_TEXT_MOTION ComputeDrift(float c, float x, float y, int32_t direction)
{
    // A direction outside 0..3 falls back to the first entry, so a bad value cannot read past the
    // table.
    const float* d = kDrift[direction >= 0 && direction < 4 ? direction : 0];
    S_TEXT_MOTION m;
    m.fX = x;
    m.fY = y;
    if (c >= 1.0f)
        return m;
    // First half: the text moves out up to 25 pixels while growing from 0.8 to 1.2. At c = 0.75 it
    // is 12.5 pixels out at scale 1.0.
    if (c >= 0.5f) {
        const float k = (1.0f - c) * 50.0f;
        m.fX = x + k * d[0];
        m.fY = y + k * d[1];
        m.fScale = (1.0f - (c - 0.5f) * 2.0f) * 0.4f + 0.8f;
        return m;
    }
    // Second half: it carries on from 25 pixels and scale 1.2, so there is no jump at 0.5, and
    // fades out. At c = 0.25 it is 30 pixels out, scale 1.1, colour factor 0.5 and alpha 127.
    const float k = (0.5f - c) * 20.0f + 25.0f;
    m.fX = x + k * d[0];
    m.fY = y + k * d[1];
    m.fScale = 1.2f - (1.0f - 2.0f * c) * 0.2f;
    m.fColourFactor = 2.0f * c;
    m.nAlpha = static_cast<int32_t>(c * 255.0f * 2.0f);
    return m;
}

S_TEXT_MOTION ComputeRising(float c, float x, float y, bool large)
{
    const float base = large ? 2.0f : 1.0f;
    S_TEXT_MOTION m;
    m.fX = x;
    m.fY = y;
    m.fScale = base;
    // The later half of the life, as c falls to 0: the text climbs up to 25 pixels and fades. At c
    // = 0.25 it stands 12.5 pixels higher with alpha 127.
    if (c < 0.5f) {
        m.fY = y - (0.5f - c) * 50.0f;
        m.fColourFactor = 2.0f * c;
        m.nAlpha = static_cast<int32_t>(c * 255.0f * 2.0f);
    } else if (c < 1.0f) {
        // Before that the text stays in place, fading in while it shrinks to its base scale. At c
        // = 0.75, k is 0.5, alpha 127 and the scale 1.2, or 3.0 when large.
        const float k = 1.0f - (c - 0.5f) * 2.0f;
        m.fScale = large ? (c - 0.5f) * 4.0f + 2.0f : (c - 0.5f) * 2.0f * 0.4f + 1.0f;
        m.fColourFactor = k;
        m.nAlpha = static_cast<int32_t>(k * 255.0f);
    }
    return m;
}

CGameWorldOverlay::CGameWorldOverlay(IOverlayWorld* world, CFloatingTexts& texts) : m_pWorld(world), m_Texts(texts)
{
}

int32_t CGameWorldOverlay::DrawFrame(int32_t s)
{
    const float dt = g_afFrameDelta[0];
    // Without the own player or a camera nothing is drawn, but the texts keep ageing.
    if (!m_pWorld || !m_pWorld->IsReady()) {
        m_Texts.AccumulateTime(dt);
        return 1;
    }
    S_OVERLAY_CAMERA camera;
    // The unsigned cast turns a negative slot into a huge one, so a single test covers both ends.
    // Begin stands last: if the slot or camera fails, no renderer pass has been opened that would
    // need End.
    if (static_cast<uint32_t>(s) > 6 || !m_pWorld->GetCamera(s, camera) || !g_UIRenderer.Begin()) {
        m_Texts.AccumulateTime(dt);
        return 0;
    }
    g_UIRenderer.EnableDepth();
    g_UIRenderer.EnableAlphaTest();
    // Must come before the actor loop, which sets this frame's anchors again through
    // DrawCharacterName.
    m_Texts.ClearAnchors();

    m_pWorld->GetActorIds(m_ActorIds);
    S_OVERLAY_CHARACTER character;
    S_OVERLAY_OBJECT object;
    for (int32_t id : m_ActorIds) {
        // Reset for each actor so that a field the world leaves unwritten holds its default and
        // not the previous actor's value.
        character = S_OVERLAY_CHARACTER();
        if (m_pWorld->GetCharacter(id, character)) {
            DrawCharacterName(camera, id, character);
            continue;
        }
        object = S_OVERLAY_OBJECT();
        if (m_pWorld->GetNamedObject(id, object))
            DrawObjectName(camera, object);
    }

    // Runs after the loop because the texts stand at the anchors set there.
    DrawFloatingTexts(dt);
    // From here on projected depth no longer hides anything, so reserved balloons are not covered
    // by nearer names.
    g_UIRenderer.DisableDepth();
    DrawReservedBalloons(dt);
    m_Texts.ResetTime();
    g_UIRenderer.DisableAlphaTest();
    m_pWorld->DrawFrameCounter();
    g_UIRenderer.End();
    return 1;
}

// The first match wins: side icon in a side battle, then clan emblem, then status icon. Without a
// match in one step the next is tried, so a clan with emblem -1 can still show a status icon.
// Emblem 3 gives image 1947, status code 2 gives 1064.
int32_t CGameWorldOverlay::GetNameIcon(const S_OVERLAY_CHARACTER& c) const
{
    if (g_UserOptions.OptionBytes[kNameIconOption] != 1 || !m_pWorld)
        return 0;
    if (m_pWorld->IsSideBattle()) {
        if (c.nSideCode == 1)
            return kSideIcon1;
        if (c.nSideCode == 2)
            return kSideIcon2;
    }
    if (c.nPlayerCharacter && c.nClanId != 0) {
        const int32_t emblem = m_pWorld->GetClanEmblem(c.nClanId);
        // Emblem numbers beyond the sheet's icons show none.
        if (emblem >= 0 && emblem <= kMaxEmblem)
            return kEmblemBase + emblem;
    }
    if (c.nStatusCode >= 2 && c.nStatusCode <= 4)
        return kStatusIconBase + c.nStatusCode;
    return 0;
}

void CGameWorldOverlay::DrawNameIcon(int32_t image, float left, float top, float depth, uint8_t alpha)
{
    if (image == 0)
        return;
    g_UIRenderer.DrawImage(g_UIImageTable.GetImage(image), left, top, depth, CColor32(255, 255, 255, alpha));
}

void CGameWorldOverlay::DrawCharacterName(const S_OVERLAY_CAMERA& camera, int32_t id, const S_OVERLAY_CHARACTER& c)
{
    // A faded-out model gets no anchor: its texts stay hidden with it.
    if (!c.nHasModel || !(c.fAlpha > 0.0f))
        return;
    S_VECTOR4 point = c.vLabelPoint;
    point.w = 1.0f;
    const float dx = camera.vEye.x - point.x, dy = camera.vEye.y - point.y, dz = camera.vEye.z - point.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Guards the division when the eye stands exactly on the label point.
    if (length > 0.0f) {
        // Pulled towards the eye so that the name is not buried in the model's own depth.
        point.x += dx / length * 40.0f;
        point.y += dy / length * 40.0f;
        point.z += dz / length * 40.0f;
    }
    S_VECTOR4 screen;
    if (!ProjectToScreen(screen, point, camera.mView, camera.mProjection, g_UIRenderer.GetScreenWidth(),
                         g_UIRenderer.GetScreenHeight()))
        return;
    // Capped at 1 before the conversion, since a product above 255 would not fit the byte.
    const float alpha = c.fAlpha < 1.0f ? c.fAlpha : 1.0f;
    const uint8_t a = static_cast<uint8_t>(alpha * 255.0f);
    CColor32 colour = kNameGreen;
    colour.a = a;
    const wchar_t* name = c.pszName ? c.pszName : L"";
    // Only model type 2 has its name written, so for the others the width stays 0 and the anchor's
    // left edge equals its centre.
    const float w = c.nModelType == 2 ? g_UIFont.GetTextWidth(kNameSize, name, 0) : 0.0f;
    const float x = screen.x;
    float y = screen.y;
    if (c.nRaise)
        y -= 29.4f;
    // Set before the hidden-name test, so a character with a hidden name still carries its numbers
    // and balloons. The raise is already in y and lifts them too.
    m_Texts.SetAnchor(id, x, y, x - w / 2.0f, screen.z);
    if (c.nNameHidden)
        return;
    const int32_t icon = GetNameIcon(c);
    if (c.nModelType == 2) {
        const float left = x - w / 2.0f;
        g_UIRenderer.DrawText(name, colour, left, y - 14.0f, screen.z, kNameSize, 0);
        m_Texts.SetNameRect(id, left, y - 14.0f, w, 14.0f);
        // The icon goes left of the name: with x = 400 and a width of 100 the name starts at 350
        // and the icon at 321.
        DrawNameIcon(icon, left - 5.0f - 24.0f, y - 19.0f, screen.z, a);
    } else {
        DrawNameIcon(icon, x - 16.5f, y - 19.0f, screen.z, a);
    }
}

void CGameWorldOverlay::DrawObjectName(const S_OVERLAY_CAMERA& camera, const S_OVERLAY_OBJECT& o)
{
    if (!IsVisible() || m_nSecondFlag == 1)
        return;
    // The current target ignores the range limit, but only while the option is 1.
    const bool always = g_UserOptions.OptionBytes[kNameAlwaysOption] == 1 && o.nCurrentTarget;
    // The option counts in hundreds of world units: a value of 30 shows names up to a distance of
    // 3000.
    if (!always && o.fDistance > static_cast<float>(g_UserOptions.OptionBytes[kNameRangeOption]) * 100.0f)
        return;
    if (!o.nHasLabelHeight)
        return;
    const S_VECTOR4 point = {o.vPosition.x, o.vPosition.y + o.fLabelHeight, o.vPosition.z, 1.0f};
    S_VECTOR4 screen;
    if (!ProjectToScreen(screen, point, camera.mView, camera.mProjection, g_UIRenderer.GetScreenWidth(),
                         g_UIRenderer.GetScreenHeight()))
        return;
    const wchar_t* name = o.pszName ? o.pszName : L"";
    const float w = g_UIFont.GetTextWidth(kNameSize, name, 0);
    g_UIRenderer.DrawText(name, kNameGreen, screen.x - w / 2.0f, screen.y - 14.0f, screen.z, kNameSize, 0);
}

void CGameWorldOverlay::DrawFloatingTexts(float dt)
{
    m_Texts.Update(dt);
    for (const S_FLOATING_TEXT* e : m_Texts.GetDrawList()) {
        // Without an anchor there is no screen position to draw at.
        if (!e->nVisible || e->fLife < 0.0f || !e->pAnchor)
            continue;
        const float x = e->pAnchor->fCentreX, y = e->pAnchor->fY, z = e->pAnchor->fDepth;
        // The low byte of the flags is the display kind for combat entries, but the balloon skin
        // in DrawBalloon. The combat flag is tested first and wins if both are set.
        if (e->nFlags & kFloatingTextCombat) {
            switch (e->nFlags & 0xFF) {
            case 1:
            case 2:
                DrawDriftNumber(*e, x, y, z);
                break;
            case 5:
            case 6:
            case 7:
                // Kinds 5, 6 and 7 become images 378, 379 and 380.
                DrawDriftIcon(*e, kDriftIconBase + static_cast<int32_t>(e->nFlags & 0xFF) - 5, x, y, z);
                break;
            case 9:
                DrawRisingNumber(*e, x, y, z, false);
                break;
            case 10:
                DrawRisingNumber(*e, x, y, z, true);
                break;
            default:
                break;
            }
        } else if (e->nFlags & kFloatingTextBalloon) {
            DrawBalloon(*e, kBalloonText);
        }
    }
}

void CGameWorldOverlay::DrawDriftNumber(const S_FLOATING_TEXT& e, float x, float y, float z)
{
    const S_TEXT_MOTION m = ComputeDrift(e.fLife, x, y, e.nDirection);
    g_UIRenderer.DrawDigits(e.szText, Faded(e.colour, m.fColourFactor, m.nAlpha), m.fX, m.fY, z, m.fScale);
}

void CGameWorldOverlay::DrawDriftIcon(const S_FLOATING_TEXT& e, int32_t image, float x, float y, float z)
{
    const S_TEXT_MOTION m = ComputeDrift(e.fLife, x, y, e.nDirection);
    g_UIRenderer.DrawImage(g_UIImageTable.GetImage(image), m.fX, m.fY, z, Faded(e.colour, m.fColourFactor, m.nAlpha));
}

void CGameWorldOverlay::DrawRisingNumber(const S_FLOATING_TEXT& e, float x, float y, float z, bool large)
{
    const S_TEXT_MOTION m = ComputeRising(e.fLife, x, y, large);
    g_UIRenderer.DrawDigits(e.szText, Faded(e.colour, m.fColourFactor, m.nAlpha), m.fX, m.fY, z, m.fScale);
}

// Either balloon may be null and is then skipped. DrawFloatingTexts' visibility and life tests do
// not apply here, so DrawBalloon has to cope with a negative life itself.
void CGameWorldOverlay::DrawReservedBalloons(float dt)
{
    if (S_FLOATING_TEXT* current = m_Texts.GetCurrentBalloon(dt))
        DrawBalloon(*current, kReservedBalloonText);
    if (S_FLOATING_TEXT* pending = m_Texts.GetPendingBalloon())
        DrawBalloon(*pending, kReservedBalloonText);
}

void CGameWorldOverlay::DrawBalloon(const S_FLOATING_TEXT& e, CColor32 textColour)
{
    // For a balloon nValue holds the number of text lines.
    const int32_t lines = e.nValue;
    if (lines < 1 || !e.pAnchor)
        return;
    int skin = 31;
    switch (e.nFlags & 0xFF) {
    case 0: skin = 32; break;
    case 1: skin = 33; break;
    case 2: skin = 34; break;
    default: break;
    }
    CColor32 frame;
    frame.SetWhite();
    // Frame and text fade together over the last quarter: 0.25 * 1020 is 255, so the fade starts
    // without a jump, and a life of 0.1 gives alpha 102.
    if (e.fLife < 0.25f) {
        const int32_t a = static_cast<int32_t>(e.fLife * 1020.0f);
        frame.a = static_cast<uint8_t>(a < 0 ? 0 : a);
        textColour.a = frame.a;
    }
    const int32_t count = lines < S_FLOATING_TEXT::kMaxLines ? lines : S_FLOATING_TEXT::kMaxLines;
    const float h = static_cast<float>((count - 1) * 18 + 68);
    const float left = e.pAnchor->fLeftX, y = e.pAnchor->fY, z = e.pAnchor->fDepth;
    g_UIRenderer.DrawFrameSkin(static_cast<int>(left - 19.5f), static_cast<int>(y - 4.5f - h), e.nWidth,
                               static_cast<int>(h), g_UIImageTable.GetFrameSkin(skin), z, frame);
    for (int32_t i = 0; i < count; ++i) {
        // A line whose range does not fit the text buffer is left out; the later ones keep their
        // rows.
        const int32_t start = e.anLineStart[i], length = e.anLineLength[i];
        if (start < 0 || length < 0 || start + length >= S_FLOATING_TEXT::kTextUnits)
            continue;
        g_UIRenderer.DrawText(e.szText + start, length, textColour, left + 16.0f,
                              y - 5.0f - h + 23.0f + 18.0f * static_cast<float>(i), z, 14.0f, 1);
    }
}

// Affects only overlays created afterwards, because CreateWorldOverlay passes on the pointer it
// finds at that moment.
void SetOverlayWorld(IOverlayWorld* world)
{
    s_pOverlayWorld = world;
}

CWorldOverlay* CreateWorldOverlay()
{
    // The caller owns the new overlay. A null world is allowed: DrawFrame then only accumulates
    // time.
    return new CGameWorldOverlay(s_pOverlayWorld, g_FloatingTexts);
}
