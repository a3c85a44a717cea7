#pragma once
// A position or size of the user interface, in pixels or in fractions of the screen, and the
// 32-bit colour of the UI.
#include <cstdint>

class CUIPoint {
public:
    enum : int32_t { UNIT_PIXELS = 0, UNIT_SCREEN = 1 };

    float x = 0.0f;
    float y = 0.0f;
    int32_t unit = UNIT_PIXELS;

    CUIPoint() = default;
    CUIPoint(float fx, float fy, int32_t nUnit = UNIT_PIXELS) : x(fx), y(fy), unit(nUnit) {}

    float GetPixelX() const;
    float GetPixelY() const;
    float GetX(int32_t nUnit) const;
    float GetY(int32_t nUnit) const;
    // Value-returning operations: results live in a ring of 2048 temporaries.
    const CUIPoint& XOnly() const;
    const CUIPoint& YOnly() const;
    const CUIPoint& Add(const CUIPoint& other) const;
    const CUIPoint& Subtract(const CUIPoint& other) const;
    const CUIPoint& Multiply(float fx, float fy) const;
    const CUIPoint& Scale(float f) const;
    const CUIPoint& Divide(float f) const;
    static const CUIPoint& ConvertFrom(const CUIPoint& point, int32_t nUnit);
    // In-place operations.
    void AddInPlace(const CUIPoint& other);
    void SubtractInPlace(const CUIPoint& other);
    bool Equals(const CUIPoint& other) const;
    bool NotEqual(const CUIPoint& other) const { return !Equals(other); }
    void Clear();
    void SetX(float fValue, int32_t nUnit);
    void SetY(float fValue, int32_t nUnit);
    void RaiseTo(const CUIPoint& other);
    void LowerTo(const CUIPoint& other);

private:
    static CUIPoint& NextTemp();
};

struct CColor32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    CColor32() = default;
    CColor32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha) {}
    // From an ARGB word.
    static CColor32 FromArgb(uint32_t uArgb);
    uint32_t ToArgb() const;
    bool Equals(const CColor32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool NotEquals(const CColor32& o) const { return !Equals(o); }
    void SetWhite() { r = g = b = a = 255; }
    void ScaleRGB(float fFactor);
    // R, G and B of the colour times the factor, rounded and clamped; A kept.
    static void Scale(CColor32& colour, float fFactor) { colour.ScaleRGB(fFactor); }
};
