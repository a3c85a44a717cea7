/*
 * Draws short texts into an RGBA pixel buffer from built-in stroke glyphs, with no font file.
 * DrawLettering runs Pass up to three times, for shadow, outline and fill, each painting over the
 * last. Pass turns each character into line segments and blends every nearby pixel by its distance
 * to the closest one. LetteringWidth repeats the pen arithmetic of Pass without drawing, so a
 * change to the spacing must be made in both.
 */
#include "tools/DataWriters/UISampleLettering.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

// Each glyph is a list of strokes on a grid 4 wide and 6 high (y down); a stroke is a run of
// points written as two digits "xy", and '|' starts the next stroke. Round letters are cut at
// their corners, which reads well at the small sizes of the UI.
struct S_GLYPH {
    char c;
    const char* strokes;
};

// Keep x within 0..4 and y within 0..6: Pass sizes its pixel box from the grid, so strokes beyond
// it would be cut off.
const S_GLYPH kGlyphs[] = {
    {'A', "060210304246|0343"},
    {'B', "00063645443303|0030414233"},
    {'C', "4130100105163645"},
    {'D', "00063645413000"},
    {'E', "40000646|0333"},
    {'F', "400006|0333"},
    {'G', "41301001051636454323"},
    {'H', "0006|4046|0343"},
    {'I', "1030|2026|1636"},
    {'J', "4045361605"},
    {'K', "0006|4004|1346"},
    {'L', "000646"},
    {'M', "0600234046"},
    {'N', "06004640"},
    {'O', "103041453616050110"},
    {'P', "06003041423303"},
    {'Q', "103041453616050110|2446"},
    {'R', "06003041423303|2346"},
    {'S', "413010010213334445361605"},
    {'T', "0040|2026"},
    {'U', "000516364540"},
    {'V', "002640"},
    {'W', "0016233640"},
    {'X', "0046|4006"},
    {'Y', "002340|2326"},
    {'Z', "00400646"},
    {'0', "103041453616050110"},
    {'1', "1120|2026|1636"},
    {'2', "01103041420646"},
    {'3', "0110304142334445361605|2333"},
    {'4', "36300444"},
    {'5', "400003334445361605"},
    {'6', "4130100105163645443303"},
    {'7', "004016"},
    {'8', "13020110304142331304051636454433"},
    {'9', "4313020110304145361605"},
    {'x', "0246|4206"},
    {'-', "1333"},
    {'.', "26"},
    {':', "2222|2525"},
    {'/', "4006"},
};

constexpr float kGridWidth = 4.0f;
constexpr float kGridHeight = 6.0f;

struct S_SEGMENT {
    float x0, y0, x1, y1;
};

// Lower case falls back to the capitals, except 'x', which has its own smaller glyph. A character
// without an entry, such as a space, gives null, and Pass then leaves a gap of normal width.
const S_GLYPH* FindGlyph(char c)
{
    if (c >= 'a' && c <= 'z' && c != 'x')
        c = static_cast<char>(c - 'a' + 'A');
    for (const S_GLYPH& g : kGlyphs)
        if (g.c == c)
            return &g;
    return nullptr;
}

// The glyph's strokes as segments in pixels, the grid's origin at (ox, oy), `unit` pixels a step.
std::vector<S_SEGMENT> Segments(const S_GLYPH& glyph, float ox, float oy, float unit)
{
    std::vector<S_SEGMENT> out;
    bool havePoint = false;
    float px = 0.0f, py = 0.0f;
    for (const char* p = glyph.strokes; *p; ++p) {
        if (*p == '|') {
            havePoint = false;
            continue;
        }
        // A terminator in p[1] also fails this test, so an odd digit at the end never leads past
        // the string.
        if (*p < '0' || *p > '9' || p[1] < '0' || p[1] > '9')
            continue;
        const float x = ox + float(p[0] - '0') * unit, y = oy + float(p[1] - '0') * unit;
        // Steps over the y digit; the loop's own increment then reaches the next pair. With origin
        // 0 and unit 2, "0006" gives a dot at (0,0) and a line from (0,0) to (0,12).
        ++p;
        // A point repeated alone makes a dot.
        out.push_back(havePoint ? S_SEGMENT{px, py, x, y} : S_SEGMENT{x, y, x, y});
        px = x;
        py = y;
        havePoint = true;
    }
    return out;
}

// Projects the point onto the segment and clamps to its ends, which gives strokes round caps. For
// (0,0)-(0,12) and the point (3,16), t is 1.33, clamped to 1, and the distance is 5. A dot has
// zero length, so t stays 0 instead of dividing by zero.
float SegmentDistance(const S_SEGMENT& s, float x, float y)
{
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const float length2 = dx * dx + dy * dy;
    float t = length2 > 0.0f ? ((x - s.x0) * dx + (y - s.y0) * dy) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = s.x0 + dx * t - x, ey = s.y0 + dy * t - y;
    return std::sqrt(ex * ex + ey * ey);
}

float Unit(const S_LETTERING_STYLE& style)
{
    // Half a stroke sticks out above and below the grid, so one stroke width comes off first:
    // height 14 and stroke 2 give unit 2, and 6 * 2 + 2 is 14 again.
    return std::max(0.5f, (style.fHeight - style.fStroke) / kGridHeight);
}

// One pass over the text: the strokes widened by `grow` pixels and shifted by (sx, sy), in the
// colour the callback gives for a pixel's row.
template <class COLOUR>
void Pass(std::vector<S_RGBA>& pixels, int width, int height, int cx, int cy, int cw, int ch, float x, float y,
          const char* text, const S_LETTERING_STYLE& style, float grow, float sx, float sy, COLOUR colourAt)
{
    const float unit = Unit(style);
    const float radius = style.fStroke * 0.5f + grow;
    const float rim = style.fOutline;
    // The inset uses the style's outline, not `grow`, so that all passes put their glyphs on the
    // same spot.
    float pen = x + rim + style.fStroke * 0.5f;
    const float top = y + rim + style.fStroke * 0.5f;
    for (const char* p = text; *p; ++p) {
        const S_GLYPH* glyph = FindGlyph(*p);
        if (glyph) {
            const std::vector<S_SEGMENT> segments = Segments(*glyph, pen + sx, top + sy, unit);
            // The box is the glyph plus its radius and a pixel for the soft edge, cut to the cell
            // cx, cy, cw, ch.
            const int x0 = std::max(cx, int(std::floor(pen + sx - radius - 1)));
            const int x1 = std::min(cx + cw, int(std::ceil(pen + sx + kGridWidth * unit + radius + 1)));
            const int y0 = std::max(cy, int(std::floor(top + sy - radius - 1)));
            const int y1 = std::min(cy + ch, int(std::ceil(top + sy + kGridHeight * unit + radius + 1)));
            for (int py = y0; py < y1; ++py)
                for (int px = x0; px < x1; ++px) {
                    // Taking the nearest segment first blends each pixel once per glyph, so
                    // crossing strokes don't darken a translucent colour.
                    float d = 1e9f;
                    for (const S_SEGMENT& s : segments)
                        d = std::min(d, SegmentDistance(s, px + 0.5f, py + 0.5f));
                    // The edge fades over one pixel: with radius 1, distance 0.5 gives 1, distance
                    // 1 gives 0.5 and distance 1.5 gives 0.
                    const float coverage = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
                    if (coverage > 0.0f)
                        BlendPixel(pixels, width, height, px, py, colourAt(py), coverage);
                }
        }
        pen += (kGridWidth + 1.5f) * unit + style.fStroke * 0.5f;
    }
}

std::uint8_t Mix(std::uint8_t a, std::uint8_t b, float t)
{
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * std::clamp(t, 0.0f, 1.0f)));
}

} // namespace

// With unit 2, stroke 2 and no outline or shadow, two characters take 2 * 12 - 4 + 2 = 22 pixels.
// Empty text still returns the stroke, outline and shadow margins.
float LetteringWidth(const char* text, const S_LETTERING_STYLE& style)
{
    const float unit = Unit(style);
    float width = 0.0f;
    int count = 0;
    for (const char* p = text; *p; ++p, ++count)
        width += (kGridWidth + 1.5f) * unit + style.fStroke * 0.5f;
    if (count > 0)
        width -= 1.5f * unit + style.fStroke * 0.5f; // no spacing after the last glyph
    return width + style.fStroke + 2.0f * style.fOutline + style.fShadow;
}

// Source-over blending with straight alpha; pixels outside the buffer are ignored. Dividing by the
// resulting alpha keeps edge colours pure: opaque white at half coverage over a clear pixel stays
// 255 white with alpha 128.
void BlendPixel(std::vector<S_RGBA>& pixels, int width, int height, int x, int y, S_RGBA c, float coverage)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    S_RGBA& d = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    const float sa = (c.a / 255.0f) * std::clamp(coverage, 0.0f, 1.0f);
    const float da = d.a / 255.0f;
    const float oa = sa + da * (1.0f - sa);
    if (oa <= 0.0f) {
        d = {0, 0, 0, 0};
        return;
    }
    auto channel = [&](std::uint8_t s, std::uint8_t t) {
        return static_cast<std::uint8_t>(std::lround((s * sa + t * da * (1.0f - sa)) / oa));
    };
    d = {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), static_cast<std::uint8_t>(std::lround(oa * 255.0f))};
}

void DrawLettering(std::vector<S_RGBA>& pixels, int width, int height, int cx, int cy, int cw, int ch, float x, float y,
                   const char* text, const S_LETTERING_STYLE& style)
{
    // The shadow grows by the outline width too, so it matches the outlined shape.
    if (style.fShadow > 0.0f)
        Pass(pixels, width, height, cx, cy, cw, ch, x, y, text, style, style.fOutline, style.fShadow, style.fShadow,
             [&](int) { return style.shadow; });
    if (style.fOutline > 0.0f)
        Pass(pixels, width, height, cx, cy, cw, ch, x, y, text, style, style.fOutline, 0.0f, 0.0f,
             [&](int) { return style.outline; });
    const float top = y + style.fOutline;
    Pass(pixels, width, height, cx, cy, cw, ch, x, y, text, style, 0.0f, 0.0f, 0.0f, [&](int row) {
        // Measured at the pixel's centre; rows above or below the letter height take the end
        // colours, since Mix clamps t.
        const float t = (row + 0.5f - top) / std::max(1.0f, style.fHeight);
        return S_RGBA{Mix(style.top.r, style.bottom.r, t), Mix(style.top.g, style.bottom.g, t),
                      Mix(style.top.b, style.bottom.b, t), Mix(style.top.a, style.bottom.a, t)};
    });
}

} // namespace tools
