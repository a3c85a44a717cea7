/*
 * Does arithmetic on points held in pixels or screen fractions, and on 32-bit colours. Operations
 * on two points convert the second into the unit of the first, going through pixels at the current
 * screen size, so mixed units can be combined. Operations returning a reference write into one
 * shared ring of temporaries, so a result that must last has to be copied.
 */
#include "Client/UI/UIPoint.h"

#include "Client/UI/UIServices.h"

namespace {
// Each such result takes one slot; a reference held over 2048 further results shows the newest of
// them instead.
constexpr int TEMP_RING_SIZE = 2048;
CUIPoint s_aTempRing[TEMP_RING_SIZE];
int s_nTempIndex = 0;

float ScreenW() { return static_cast<float>(GetUIServices().GetScreenWidth()); }
float ScreenH() { return static_cast<float>(GetUIServices().GetScreenHeight()); }

// On a screen 1024 wide, 0.5 in screen units is 512 pixels. An unknown unit gives 0 here, whereas
// FromPixels treats it as pixels.
float ToPixels(float v, int32_t unit, float screen)
{
    if (unit == CUIPoint::UNIT_PIXELS) return v;
    if (unit == CUIPoint::UNIT_SCREEN) return v * screen;
    return 0.0f;
}

float FromPixels(float px, int32_t unit, float screen)
{
    // A screen size of 0 gives 0 rather than a division by zero.
    if (unit == CUIPoint::UNIT_SCREEN) return screen != 0.0f ? px / screen : 0.0f;
    return px;
}
} // namespace

CUIPoint& CUIPoint::NextTemp()
{
    s_nTempIndex = (s_nTempIndex + 1) % TEMP_RING_SIZE;
    return s_aTempRing[s_nTempIndex];
}

float CUIPoint::GetPixelX() const { return ToPixels(x, unit, ScreenW()); }
float CUIPoint::GetPixelY() const { return ToPixels(y, unit, ScreenH()); }
float CUIPoint::GetX(int32_t nUnit) const { return FromPixels(GetPixelX(), nUnit, ScreenW()); }
float CUIPoint::GetY(int32_t nUnit) const { return FromPixels(GetPixelY(), nUnit, ScreenH()); }

const CUIPoint& CUIPoint::XOnly() const
{
    CUIPoint& r = NextTemp();
    r = CUIPoint(x, 0.0f, unit);
    return r;
}

const CUIPoint& CUIPoint::YOnly() const
{
    CUIPoint& r = NextTemp();
    r = CUIPoint(0.0f, y, unit);
    return r;
}

const CUIPoint& CUIPoint::Add(const CUIPoint& o) const
{
    CUIPoint& r = NextTemp();
    // The result keeps this point's unit: 0.25 of a 1024 pixel width plus 256 pixels is 0.5.
    r = CUIPoint(x + o.GetX(unit), y + o.GetY(unit), unit);
    return r;
}

const CUIPoint& CUIPoint::Subtract(const CUIPoint& o) const
{
    CUIPoint& r = NextTemp();
    r = CUIPoint(x - o.GetX(unit), y - o.GetY(unit), unit);
    return r;
}

const CUIPoint& CUIPoint::Multiply(float fx, float fy) const
{
    CUIPoint& r = NextTemp();
    r = CUIPoint(x * fx, y * fy, unit);
    return r;
}

const CUIPoint& CUIPoint::Scale(float f) const { return Multiply(f, f); }

const CUIPoint& CUIPoint::Divide(float f) const
{
    CUIPoint& r = NextTemp();
    // Dividing by zero yields the zero point in the same unit.
    r = f == 0.0f ? CUIPoint(0.0f, 0.0f, unit) : CUIPoint(x / f, y / f, unit);
    return r;
}

const CUIPoint& CUIPoint::ConvertFrom(const CUIPoint& p, int32_t nUnit)
{
    CUIPoint& r = NextTemp();
    r = CUIPoint(p.GetX(nUnit), p.GetY(nUnit), nUnit);
    return r;
}

void CUIPoint::AddInPlace(const CUIPoint& o)
{
    const float ox = o.GetX(unit), oy = o.GetY(unit);
    x += ox;
    y += oy;
}

void CUIPoint::SubtractInPlace(const CUIPoint& o)
{
    const float ox = o.GetX(unit), oy = o.GetY(unit);
    x -= ox;
    y -= oy;
}

// The comparison is exact, so points in different units can differ by rounding alone.
bool CUIPoint::Equals(const CUIPoint& o) const { return x == o.GetX(unit) && y == o.GetY(unit); }

void CUIPoint::Clear() { *this = CUIPoint(); }

// The value is converted into the unit the point already has: setting 512 pixels on a screen-unit
// point stores 0.5 at width 1024.
void CUIPoint::SetX(float fValue, int32_t nUnit) { x = CUIPoint(fValue, 0.0f, nUnit).GetX(unit); }
void CUIPoint::SetY(float fValue, int32_t nUnit) { y = CUIPoint(0.0f, fValue, nUnit).GetY(unit); }

void CUIPoint::RaiseTo(const CUIPoint& o)
{
    // Each axis is handled on its own: (10, 50) raised to (20, 30) becomes (20, 50).
    const float ox = o.GetX(unit), oy = o.GetY(unit);
    if (x < ox) x = ox;
    if (y < oy) y = oy;
}

void CUIPoint::LowerTo(const CUIPoint& o)
{
    const float ox = o.GetX(unit), oy = o.GetY(unit);
    if (x > ox) x = ox;
    if (y > oy) y = oy;
}

CColor32 CColor32::FromArgb(uint32_t uArgb)
{
    return CColor32(static_cast<uint8_t>(uArgb >> 16), static_cast<uint8_t>(uArgb >> 8), static_cast<uint8_t>(uArgb),
                    static_cast<uint8_t>(uArgb >> 24));
}

uint32_t CColor32::ToArgb() const
{
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

void CColor32::ScaleRGB(float fFactor)
{
    auto scale = [fFactor](uint8_t v) -> uint8_t {
        // Adding 0.5 makes the later truncation round: 101 at factor 0.5 gives 51. The limits are
        // tested while still a float, because converting an out-of-range float to an integer is
        // undefined.
        const float f = fFactor * static_cast<float>(v) + 0.5f;
        if (f <= 0.0f) return 0;
        if (f >= 255.0f) return 255;
        return static_cast<uint8_t>(static_cast<int>(f));
    };
    r = scale(r);
    g = scale(g);
    b = scale(b);
}
