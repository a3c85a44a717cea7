#include "tools/DataWriters/UISampleAtlas.h"

#include "tools/DataWriters/UISampleLettering.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tools {

namespace {

constexpr std::uint32_t N = S_UI_SAMPLE_SHEET::kSize;

struct S_CANVAS {
    std::vector<S_RGBA>& px;
    void Put(int x, int y, S_RGBA c)
    {
        if (x >= 0 && y >= 0 && x < int(N) && y < int(N))
            px[size_t(y) * N + size_t(x)] = c;
    }
    void Fill(int x, int y, int w, int h, S_RGBA c)
    {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                Put(x + i, y + j, c);
    }
    void VGradient(int x, int y, int w, int h, S_RGBA top, S_RGBA bottom)
    {
        for (int j = 0; j < h; ++j) {
            const float t = h > 1 ? float(j) / float(h - 1) : 0.0f;
            auto mix = [t](std::uint8_t a, std::uint8_t b) { return std::uint8_t(a + (b - a) * t + 0.5f); };
            Fill(x, y + j, w, 1, {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), mix(top.a, bottom.a)});
        }
    }
    void Border(int x, int y, int w, int h, int t, S_RGBA c)
    {
        Fill(x, y, w, t, c);
        Fill(x, y + h - t, w, t, c);
        Fill(x, y, t, h, c);
        Fill(x + w - t, y, t, h, c);
    }
    void Disc(float cx, float cy, float r, S_RGBA c)
    {
        for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
            for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x)
                if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r)
                    Put(x, y, c);
    }
    void Line(float x0, float y0, float x1, float y1, float r, S_RGBA c)
    {
        const int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * 2) + 1;
        for (int i = 0; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r, c);
        }
    }
    void Blend(int x, int y, S_RGBA c, float coverage) { BlendPixel(px, int(N), int(N), x, y, c, coverage); }
    // Lettering clipped to the picture at (x, y, w, h).
    void Text(int x, int y, int w, int h, float tx, float ty, const char* text, const S_LETTERING_STYLE& style)
    {
        DrawLettering(px, int(N), int(N), x, y, w, h, tx, ty, text, style);
    }
    // Lettering centred in the picture at (x, y, w, h).
    void CentredText(int x, int y, int w, int h, const char* text, const S_LETTERING_STYLE& style)
    {
        const float tw = LetteringWidth(text, style);
        const float th = style.fHeight + 2.0f * style.fOutline + style.fShadow;
        Text(x, y, w, h, x + (w - tw) * 0.5f, y + (h - th) * 0.5f, text, style);
    }
};

// A shelf packer over the sheet with one pixel between pictures.
struct S_PACKER {
    int x = 0, y = 0, rowHeight = 0;
    bool Place(int w, int h, int& outX, int& outY)
    {
        if (x + w > int(N)) {
            x = 0;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        if (y + h > int(N) || w > int(N))
            return false;
        outX = x;
        outY = y;
        x += w + 1;
        rowHeight = std::max(rowHeight, h);
        return true;
    }
};

struct S_LOOK {
    S_RGBA border, inner, top, bottom;
    int borderWidth;
};

const S_LOOK kLooks[kSampleLookCount] = {
    {{214, 178, 92, 255}, {90, 70, 30, 255}, {28, 40, 78, 235}, {12, 18, 40, 235}, 2},      // 0 window
    {{120, 220, 255, 255}, {60, 160, 255, 160}, {0, 0, 0, 0}, {0, 0, 0, 0}, 3},             // 1 glow
    {{70, 50, 20, 255}, {230, 200, 120, 255}, {190, 140, 60, 255}, {120, 80, 30, 255}, 1},  // 2 button
    {{90, 70, 30, 255}, {255, 240, 170, 255}, {240, 200, 110, 255}, {170, 120, 50, 255}, 1}, // 3 hover
    {{40, 30, 10, 255}, {90, 60, 20, 255}, {100, 70, 30, 255}, {160, 115, 50, 255}, 1},      // 4 pressed
    {{140, 200, 255, 255}, {140, 200, 255, 255}, {40, 90, 200, 150}, {30, 70, 170, 150}, 1}, // 5 selection
    {{20, 20, 24, 255}, {20, 20, 24, 255}, {45, 45, 52, 220}, {35, 35, 40, 220}, 1},         // 6 track
    {{60, 60, 60, 255}, {200, 200, 200, 255}, {170, 170, 175, 255}, {120, 120, 125, 255}, 1}, // 7 thumb
    {{150, 130, 90, 255}, {150, 130, 90, 255}, {150, 130, 90, 255}, {150, 130, 90, 255}, 0}, // 8 separator
    {{130, 130, 130, 255}, {60, 60, 60, 255}, {0, 0, 0, 230}, {10, 10, 10, 230}, 1},        // 9 edit box
};

// The character popup's gauge fill: only the centre piece, so that a bar a few pixels high
// shows the look's face.
constexpr int kCentreOnlyGaugeFill = 154;

// Which look each frame skin uses; -1 for skins the sample leaves empty.
int LookOfSkin(int skin)
{
    switch (skin) {
    case 103: case 119: case 127: case 129: case 160: return 0;
    // The character select screen's slot window and info panel.
    case 20: case 23: return 0;
    // The character make screens: the card toggle (16 to 19), the model buttons (21, 22 chosen)
    // and the choice pages' hover frame 24.
    case 16: case 21: return 2;
    case 18: return 3;
    case 19: return 4;
    case 17: case 24: return 1;
    case 22: return 5;
    // The server prompts' title bar, list hover and selection, and item slots' frames.
    case 144: return 2;
    case 78: case 145: return 3;
    case 79: case 86: return 5;
    case 126: case 130: return 6;
    case 75: case 81: case 85: case 101: case 104: case 120: case 128: case 191: return 1;
    case 106: return 2;
    case 66: case 121: return 3;
    case 122: return 4;
    case 116: return 7;
    case 73: case 74: case 166: case 169: case 190: case 193: case 228: case 231: case 234: case 240:
    case 235: case 238: case 239: case 241: case 46: case 49: case 111: case 123: return 2;
    case 77: case 168: case 171: case 194: case 230: case 233: case 236: case 242: case 47: case 50: case 112:
    case 125: case 113: case 157: return 3;
    case 76: case 167: case 170: case 192: case 229: case 232: case 237: case 243: case 48: case 51: case 114:
    case 124: return 4;
    case 14: case 82: case 100: case 154: case 155: case 115: return 5;
    case 52: case 164: return 6;
    case 15: case 53: case 102: case 165: return 7;
    case 90: return 8;
    case 80: case 83: case 84: return 9;
    default: return -1;
    }
}

S_RGBA Scaled(S_RGBA c, float f)
{
    auto ch = [f](std::uint8_t v) { return std::uint8_t(std::clamp(v * f, 0.0f, 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

void PaintLook(S_CANVAS& c, int x, int y, const S_LOOK& look)
{
    // 24 x 24: three 8-pixel bands each way; the frame sits in the outer band. The edge pieces
    // are stretched along their length, so every pixel depends only on its distance from the
    // outline (and the face on its row): an outer border, a bevel line lit on the top and left
    // and shaded on the bottom and right, then the face; the corners are rounded.
    if (look.borderWidth == 0 || look.top.a == 0) {
        c.VGradient(x, y, 24, 24, look.top, look.bottom);
        if (look.borderWidth > 0) { // a glow: soft rings fading inwards
            for (int i = 0; i < 4; ++i) {
                S_RGBA ring = look.border;
                ring.a = std::uint8_t(255 - i * 60);
                c.Border(x + i, y + i, 24 - 2 * i, 24 - 2 * i, 1, ring);
            }
            const S_RGBA none = {0, 0, 0, 0};
            c.Put(x, y, none);
            c.Put(x + 23, y, none);
            c.Put(x, y + 23, none);
            c.Put(x + 23, y + 23, none);
        }
        return;
    }
    const float radius = 3.0f;
    const float bw = float(look.borderWidth);
    for (int j = 0; j < 24; ++j)
        for (int i = 0; i < 24; ++i) {
            const float dx = std::min(i + 0.5f, 23.5f - i), dy = std::min(j + 0.5f, 23.5f - j);
            const float d = dx < radius && dy < radius ? radius - std::hypot(radius - dx, radius - dy) : std::min(dx, dy);
            const float t = float(j) / 23.0f;
            auto mix = [t](std::uint8_t a, std::uint8_t b) { return std::uint8_t(a + (b - a) * t + 0.5f); };
            S_RGBA face = {mix(look.top.r, look.bottom.r), mix(look.top.g, look.bottom.g), mix(look.top.b, look.bottom.b),
                           mix(look.top.a, look.bottom.a)};
            const bool lit = dy < dx ? j < 12 : i < 12;
            S_RGBA colour;
            if (d < bw)
                colour = look.border;
            else if (d < bw + 1.0f)
                colour = lit ? look.inner : Scaled(look.inner, 0.55f);
            else if (d < bw + 2.0f)
                colour = lit ? Scaled(face, 1.12f) : Scaled(face, 0.85f);
            else
                colour = face;
            const float coverage = std::clamp(d + 0.5f, 0.0f, 1.0f);
            c.Put(x + i, y + j, {0, 0, 0, 0});
            c.Blend(x + i, y + j, colour, coverage);
        }
}

// A title plate: the window's name in light gold capitals on a dark red banner with a gold rim.
void PaintTitle(S_CANVAS& c, int x, int y, int w, int h, const char* title, float capHeight)
{
    const float radius = 4.0f;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const float dx = std::min(i + 0.5f, w - 0.5f - i), dy = std::min(j + 0.5f, h - 0.5f - j);
            const float d = dx < radius && dy < radius ? radius - std::hypot(radius - dx, radius - dy) : std::min(dx, dy);
            const float t = float(j) / float(h - 1);
            S_RGBA colour = {std::uint8_t(120 - 70 * t), std::uint8_t(42 - 22 * t), std::uint8_t(30 - 16 * t), 235};
            if (d < 1.0f)
                colour = {214, 178, 92, 255};
            else if (d < 2.0f)
                colour = j < h / 2 ? S_RGBA{250, 226, 150, 255} : S_RGBA{90, 60, 20, 255};
            c.Put(x + i, y + j, {0, 0, 0, 0});
            c.Blend(x + i, y + j, colour, std::clamp(d + 0.5f, 0.0f, 1.0f));
        }
    S_LETTERING_STYLE style;
    style.fHeight = capHeight;
    style.fStroke = std::max(1.6f, capHeight * 0.18f);
    style.top = {255, 246, 214, 255};
    style.bottom = {236, 190, 96, 255};
    style.fOutline = 1.0f;
    style.outline = {40, 16, 8, 255};
    c.CentredText(x + 2, y + 2, w - 4, h - 4, title, style);
}

// The width a title plate needs for its text.
int TitleWidth(const char* title, float capHeight)
{
    S_LETTERING_STYLE style;
    style.fHeight = capHeight;
    style.fStroke = std::max(1.6f, capHeight * 0.18f);
    return int(std::ceil(LetteringWidth(title, style))) + 20;
}

// A five-pointed star of outer radius r, anti-aliased by sampling each pixel four times.
void Star(S_CANVAS& c, float cx, float cy, float r, S_RGBA colour)
{
    float vx[10], vy[10];
    for (int k = 0; k < 10; ++k) {
        const float a = -1.5707963f + float(k) * 3.14159265f / 5.0f;
        const float rr = k % 2 ? r * 0.42f : r;
        vx[k] = cx + rr * std::cos(a);
        vy[k] = cy + rr * std::sin(a);
    }
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
            int inside = 0;
            for (int s = 0; s < 4; ++s) {
                const float px = x + 0.25f + 0.5f * (s % 2), py = y + 0.25f + 0.5f * (s / 2);
                bool in = false;
                for (int i = 0, j = 9; i < 10; j = i++)
                    if ((vy[i] > py) != (vy[j] > py) && px < (vx[j] - vx[i]) * (py - vy[i]) / (vy[j] - vy[i]) + vx[i])
                        in = !in;
                inside += in;
            }
            if (inside)
                c.Blend(x, y, colour, inside / 4.0f);
        }
}

} // namespace

void BuildUISampleSheet(S_UI_SAMPLE_SHEET& sheet)
{
    sheet.pixels.assign(size_t(N) * N, S_RGBA{0, 0, 0, 0});
    sheet.images.assign(2140, S_UI_IMAGE_ENTRY{0, 0, 0, 0, 0, 0});
    sheet.skins.assign(244, std::vector<std::int32_t>(9, -1));
    S_CANVAS c{sheet.pixels};
    S_PACKER pack;
    auto add = [&](int id, int w, int h, int& x, int& y) {
        if (!pack.Place(w, h, x, y))
            return false;
        sheet.images[size_t(id)] = {0, 0, std::uint16_t(x), std::uint16_t(y), std::uint16_t(w), std::uint16_t(h)};
        return true;
    };
    int x = 0, y = 0;

    // Looks and their nine pieces.
    for (int look = 0; look < kSampleLookCount; ++look) {
        if (!pack.Place(24, 24, x, y))
            return;
        PaintLook(c, x, y, kLooks[look]);
        for (int piece = 0; piece < 9; ++piece)
            sheet.images[size_t(kSkinPieceBase + 9 * look + piece)] = {
                0, 0, std::uint16_t(x + (piece % 3) * 8), std::uint16_t(y + (piece / 3) * 8), 8, 8};
    }
    for (int skin = 0; skin < int(sheet.skins.size()); ++skin) {
        const int look = LookOfSkin(skin);
        if (look < 0)
            continue;
        for (int piece = 0; piece < 9; ++piece)
            sheet.skins[size_t(skin)][size_t(piece)] =
                (look == 8 || skin == kCentreOnlyGaugeFill) && piece != 4 ? -1 : kSkinPieceBase + 9 * look + piece;
    }

    // Digits 368..377: white figures with a dark rim, 16 x 22 (the score draws them 14 apart, so
    // the rims of neighbours overlap); tinted by the colour they are drawn in. The figure one has
    // its flag and foot and sits in the middle of its cell like the others.
    S_LETTERING_STYLE digitStyle;
    digitStyle.fHeight = 18.0f;
    digitStyle.fStroke = 3.0f;
    digitStyle.top = {255, 255, 255, 255};
    digitStyle.bottom = {206, 212, 224, 255};
    digitStyle.fOutline = 1.5f;
    digitStyle.outline = {16, 16, 24, 255};
    for (int d = 0; d < 10; ++d) {
        if (!add(368 + d, 16, 22, x, y))
            return;
        c.Fill(x, y, 16, 22, {0, 0, 0, 0});
        const char figure[2] = {char('0' + d), 0};
        c.Text(x, y, 16, 22, float(x), y + 0.5f, figure, digitStyle);
    }

    // The item icons (item icon n is image n + 414) of the sample items 1..8 (sword, shield, cap,
    // armour, bag, potion, herb, ring): coloured gems.
    const S_RGBA gems[8] = {{220, 60, 60, 255},  {60, 200, 90, 255},  {70, 120, 240, 255}, {200, 200, 210, 255},
                            {150, 100, 50, 255}, {230, 80, 200, 255}, {120, 220, 60, 255}, {240, 200, 40, 255}};
    for (int i = 0; i < 8; ++i) {
        if (!add(415 + i, 40, 40, x, y))
            return;
        c.VGradient(x, y, 40, 40, {50, 40, 30, 255}, {20, 15, 10, 255});
        c.Disc(x + 20.0f, y + 20.0f, 14.0f, gems[i]);
        c.Border(x, y, 40, 40, 1, {200, 170, 100, 255});
    }
    // The equipment-kind images of the item tooltips (kind k is image k + 264, kinds 1..11): a
    // dark plate with k bars.
    for (int kind = 1; kind <= 11; ++kind) {
        if (!add(264 + kind, 28, 28, x, y))
            return;
        c.VGradient(x, y, 28, 28, {60, 70, 90, 255}, {25, 30, 40, 255});
        c.Border(x, y, 28, 28, 1, {160, 190, 230, 255});
        for (int b = 0; b < kind; ++b)
            c.Fill(x + 3 + (b % 6) * 4, y + 6 + (b / 6) * 10, 2, 8, {230, 230, 240, 255});
    }
    // The centre of an empty item slot of the server prompts.
    if (add(1855, 40, 40, x, y)) {
        c.VGradient(x, y, 40, 40, {36, 40, 56, 255}, {16, 18, 28, 255});
        c.Border(x, y, 40, 40, 1, {110, 100, 80, 255});
    }

    // Title-bar icons: close, pin, collapse, help.
    const int icons[4] = {176, 182, 192, 198};
    for (int i = 0; i < 4; ++i) {
        if (!add(icons[i], 14, 14, x, y))
            return;
        const S_RGBA ink = {255, 245, 220, 255};
        if (i == 0) {
            c.Line(x + 3.0f, y + 3.0f, x + 10.0f, y + 10.0f, 1.0f, ink);
            c.Line(x + 10.0f, y + 3.0f, x + 3.0f, y + 10.0f, 1.0f, ink);
        } else if (i == 1) {
            c.Disc(x + 7.0f, y + 5.0f, 3.5f, ink);
            c.Line(x + 7.0f, y + 7.0f, x + 7.0f, y + 12.0f, 0.7f, ink);
        } else if (i == 2) {
            c.Fill(x + 3, y + 9, 8, 2, ink);
        } else {
            c.Border(x + 4, y + 2, 6, 5, 1, ink);
            c.Fill(x + 6, y + 8, 2, 2, ink);
            c.Fill(x + 6, y + 11, 2, 2, ink);
        }
    }

    // Start screen: logo, its tag, the splash prompt and its overlay, the bottom caption.
    S_LETTERING_STYLE logoStyle;
    logoStyle.fHeight = 40.0f;
    logoStyle.fStroke = 7.0f;
    logoStyle.top = {255, 240, 170, 255};
    logoStyle.bottom = {214, 140, 40, 255};
    logoStyle.fOutline = 2.5f;
    logoStyle.outline = {30, 16, 6, 255};
    logoStyle.fShadow = 3.0f;
    logoStyle.shadow = {0, 0, 0, 150};
    if (add(1821, 320, 80, x, y)) {
        c.VGradient(x, y, 320, 80, {40, 90, 170, 255}, {10, 30, 70, 255});
        c.Border(x, y, 320, 80, 3, {230, 190, 90, 255});
        c.Border(x + 3, y + 3, 314, 74, 1, {120, 90, 40, 255});
        c.CentredText(x + 4, y + 4, 312, 72, "CALYXO", logoStyle);
    }
    if (add(2139, 128, 40, x, y)) {
        c.VGradient(x, y, 128, 40, {200, 60, 50, 255}, {120, 20, 20, 255});
        c.Border(x, y, 128, 40, 1, {240, 200, 120, 255});
        S_LETTERING_STYLE tag;
        tag.fHeight = 22.0f;
        tag.fStroke = 3.5f;
        tag.fOutline = 1.5f;
        tag.outline = {60, 10, 10, 255};
        c.CentredText(x + 2, y + 2, 124, 36, "2026", tag);
    }
    if (add(1822, 220, 24, x, y)) {
        c.VGradient(x, y, 220, 24, {255, 255, 255, 230}, {200, 200, 200, 230});
        c.Border(x, y, 220, 24, 1, {60, 60, 60, 255});
        S_LETTERING_STYLE prompt;
        prompt.fHeight = 11.0f;
        prompt.fStroke = 2.0f;
        prompt.top = prompt.bottom = {30, 40, 70, 255};
        prompt.fOutline = 0.0f;
        c.CentredText(x + 1, y + 1, 218, 22, "CLICK TO START", prompt);
    }
    if (add(1823, 220, 24, x, y))
        c.Border(x, y, 220, 24, 2, {255, 255, 255, 255});
    if (add(1824, 260, 16, x, y)) {
        c.VGradient(x, y, 260, 16, {60, 60, 60, 170}, {20, 20, 20, 170});
        S_LETTERING_STYLE caption;
        caption.fHeight = 8.0f;
        caption.fStroke = 1.5f;
        caption.top = caption.bottom = {224, 224, 224, 255};
        caption.fOutline = 0.0f;
        c.CentredText(x, y, 260, 16, "CALYXO BENCHMARK 2026", caption);
    }

    // Preset buttons' pictures: the resolution as figures; the hover variants brighter.
    const char* presets[3] = {"1024x768", "1280x1024", "800x600"};
    for (int p = 0; p < 3; ++p)
        for (int hover = 0; hover < 2; ++hover) {
            if (!add(2122 + p * 2 + hover, 216, 36, x, y))
                return;
            S_LETTERING_STYLE preset;
            preset.fHeight = 20.0f;
            preset.fStroke = 3.0f;
            preset.top = hover ? S_RGBA{255, 255, 220, 255} : S_RGBA{245, 245, 245, 255};
            preset.bottom = hover ? S_RGBA{255, 210, 110, 255} : S_RGBA{190, 196, 210, 255};
            preset.fOutline = 1.5f;
            preset.outline = {20, 20, 30, 255};
            preset.fShadow = 1.5f;
            c.CentredText(x, y, 216, 36, presets[p], preset);
        }
    // Exit button pictures: a cross in a ring.
    for (int hover = 0; hover < 2; ++hover) {
        if (!add(hover ? 1841 : 1837, 132, 36, x, y))
            return;
        const S_RGBA ink = hover ? S_RGBA{255, 120, 100, 255} : S_RGBA{220, 90, 80, 255};
        c.Disc(x + 66.0f, y + 18.0f, 15.0f, ink);
        c.Disc(x + 66.0f, y + 18.0f, 12.0f, {0, 0, 0, 0});
        c.Line(x + 59.0f, y + 11.0f, x + 73.0f, y + 25.0f, 1.5f, ink);
        c.Line(x + 73.0f, y + 11.0f, x + 59.0f, y + 25.0f, 1.5f, ink);
    }

    // Score and finish windows.
    if (add(2130, 150, 86, x, y)) {
        c.VGradient(x, y, 150, 86, {30, 80, 160, 235}, {10, 20, 60, 235});
        c.Border(x, y, 150, 86, 2, {230, 190, 90, 255});
        c.Border(x + 2, y + 2, 146, 82, 1, {110, 80, 30, 255});
        S_LETTERING_STYLE name = logoStyle;
        name.fHeight = 20.0f;
        name.fStroke = 3.5f;
        name.fOutline = 1.5f;
        name.fShadow = 1.5f;
        c.CentredText(x + 3, y + 8, 144, 40, "CALYXO", name);
        S_LETTERING_STYLE small;
        small.fHeight = 9.0f;
        small.fStroke = 1.6f;
        small.top = small.bottom = {220, 230, 255, 255};
        small.fOutline = 1.0f;
        small.outline = {5, 10, 30, 255};
        c.CentredText(x + 3, y + 50, 144, 26, "BENCHMARK", small);
    }
    if (add(2131, 256, 26, x, y))
        c.VGradient(x, y, 256, 26, {0, 0, 0, 40}, {0, 0, 0, 200});
    // The score labels are drawn tinted (blue for the best score, red for the current one): white
    // capitals with a dark rim, set to the right where the figures follow.
    S_LETTERING_STYLE label;
    label.fHeight = 16.0f;
    label.fStroke = 3.0f;
    label.top = {255, 255, 255, 255};
    label.bottom = {200, 200, 200, 255};
    label.fOutline = 1.5f;
    label.outline = {10, 10, 16, 255};
    label.fShadow = 1.5f;
    const struct {
        int id, w;
        const char* text;
    } labels[] = {{2132, 128, "BEST"}, {2133, 70, "NOW"}};
    for (const auto& l : labels)
        if (add(l.id, l.w, 32, x, y)) {
            const float tw = LetteringWidth(l.text, label);
            c.Text(x, y, l.w, 32, x + l.w - tw - 2.0f, y + 6.0f, l.text, label);
        }
    if (add(2134, TitleWidth("BENCHMARK RESULT", 12.0f), 24, x, y))
        PaintTitle(c, x, y, TitleWidth("BENCHMARK RESULT", 12.0f), 24, "BENCHMARK RESULT", 12.0f);
    // Rating pictures 2135..2138: one to four stars on a light plate; drawn grey, the one reached
    // cyan.
    for (int k = 0; k < 4; ++k)
        if (add(2135 + k, 56, 28, x, y)) {
            c.VGradient(x, y, 56, 28, {255, 255, 255, 255}, {176, 176, 180, 255});
            c.Border(x, y, 56, 28, 1, {150, 150, 156, 255});
            const float step = 12.5f;
            const float first = x + 28.0f - step * 0.5f * float(k);
            for (int s = 0; s <= k; ++s) {
                Star(c, first + s * step + 0.6f, y + 14.8f, 8.0f, {60, 40, 10, 255});
                Star(c, first + s * step, y + 14.2f, 6.8f, {255, 200, 60, 255});
            }
        }
    if (add(1752, 200, 100, x, y)) {
        c.VGradient(x, y, 200, 100, {20, 20, 40, 255}, {70, 70, 120, 255});
        c.Disc(x + 100.0f, y + 50.0f, 36.0f, {240, 240, 255, 255});
        c.Disc(x + 112.0f, y + 42.0f, 30.0f, {20, 20, 40, 255});
    }
    if (add(1753, 100, 50, x, y)) {
        c.VGradient(x, y, 100, 50, {20, 20, 40, 255}, {70, 70, 120, 255});
        c.Disc(x + 50.0f, y + 25.0f, 18.0f, {240, 240, 255, 255});
        c.Disc(x + 56.0f, y + 21.0f, 15.0f, {20, 20, 40, 255});
    }

    // Wait icon 1778 (a ring) and its twelve animation frames 1779..1790 (a dot going round).
    if (add(1778, 32, 24, x, y)) {
        c.Disc(x + 16.0f, y + 12.0f, 10.0f, {255, 255, 255, 255});
        c.Disc(x + 16.0f, y + 12.0f, 7.0f, {0, 0, 0, 0});
    }
    for (int f = 0; f < 12; ++f)
        if (add(1779 + f, 32, 24, x, y)) {
            const float a = float(f) * 6.2831853f / 12.0f;
            c.Disc(x + 16.0f + 8.5f * std::sin(a), y + 12.0f - 8.5f * std::cos(a), 3.0f, {255, 255, 255, 255});
        }

    // The full-screen overlay 1869: a translucent dark square stretched over the screen.
    if (add(1869, 8, 8, x, y))
        c.Fill(x, y, 8, 8, {0, 0, 0, 160});
    // Check boxes: frame skin 69 an empty 14 x 14 box, 71 a marked one (the radio buttons' look);
    // each is a centre piece only, on two private images after the looks' pieces.
    for (int marked = 0; marked < 2; ++marked) {
        const int id = kSkinPieceBase + 9 * kSampleLookCount + marked;
        if (!add(id, 14, 14, x, y))
            return;
        c.Fill(x, y, 14, 14, {20, 20, 30, 220});
        c.Border(x, y, 14, 14, 1, {230, 200, 120, 255});
        if (marked)
            c.Fill(x + 4, y + 4, 6, 6, {120, 255, 120, 255});
        sheet.skins[size_t(marked ? 71 : 69)][4] = id;
    }

    // Menus and options. Option check boxes 65 (empty) and 67 (marked), radio buttons 69 and 71
    // (68, 70 their hover looks): 12 x 12 boxes.
    for (int id = 65; id <= 71; ++id) {
        if (id == 66 || !add(id, 12, 12, x, y))
            continue;
        const bool radio = id >= 68;
        const bool marked = id == 67 || id == 71;
        if (radio) {
            c.Disc(x + 6.0f, y + 6.0f, 5.5f, {230, 200, 120, 255});
            c.Disc(x + 6.0f, y + 6.0f, 4.5f, {20, 20, 30, 230});
            if (marked)
                c.Disc(x + 6.0f, y + 6.0f, 2.5f, {120, 255, 120, 255});
        } else {
            c.Fill(x, y, 12, 12, {20, 20, 30, 230});
            c.Border(x, y, 12, 12, 1, {230, 200, 120, 255});
            if (marked)
                c.Fill(x + 3, y + 3, 6, 6, {120, 255, 120, 255});
        }
    }
    // The separator line 90, the slider's arrows 181..183 (left) and 184..186 (right) and its
    // track 191.
    if (add(90, 8, 2, x, y))
        c.Fill(x, y, 8, 2, {150, 130, 90, 255});
    for (int i = 0; i < 6; ++i)
        if (add(181 + i, 14, 20, x, y)) {
            const int shade = 150 + 40 * (i % 3);
            c.Fill(x, y, 14, 20, {40, 30, 10, 255});
            const bool right = i >= 3;
            for (int k = 0; k < 5; ++k)
                c.Fill(right ? x + 4 + k : x + 9 - k, y + 5 + k, 1, 10 - 2 * k,
                       {std::uint8_t(shade), std::uint8_t(shade), 120, 255});
        }
    if (add(191, 8, 20, x, y)) {
        c.Fill(x, y, 8, 20, {0, 0, 0, 0});
        c.Fill(x, y + 8, 8, 4, {90, 80, 60, 255});
    }
    // Window headers: system menu 341, key window 330, option windows 1848 and 1849, the list
    // window 2109, the login window 348, the server list 349 and the world list 350: title
    // plates with the window's name.
    const struct {
        int id;
        const char* title;
    } headers[] = {{341, "SYSTEM MENU"}, {330, "KEY CONFIGURATION"}, {1848, "OPTIONS"}, {1849, "MORE OPTIONS"},
                   {2109, "LISTS"}, {348, "LOGIN"}, {349, "SERVERS"}, {350, "WORLDS"}};
    for (const auto& h : headers) {
        const int w = TitleWidth(h.title, 10.0f);
        if (add(h.id, w, 20, x, y))
            PaintTitle(c, x, y, w, 20, h.title, 10.0f);
    }
    // The pre-game screens' strips 1564..1566 (top) and 1567..1569 (bottom), stretched across the
    // screen: a dark band fading out towards the middle of the screen; and the title plate 1802.
    for (int k = 0; k < 6; ++k)
        if (add(1564 + k, 16, 16, x, y)) {
            const bool top = k < 3;
            const S_RGBA dark = {12, 10, 8, 235}, faded = {40, 32, 20, 120};
            c.VGradient(x, y, 16, 16, top ? dark : faded, top ? faded : dark);
        }
    if (add(1802, 276, 40, x, y))
        PaintTitle(c, x, y, 276, 40, "CHARACTERS", 16.0f);
    // The main menu's background 1750 (stretched over the screen) and the banner 1751.
    if (add(1750, 32, 32, x, y))
        c.VGradient(x, y, 32, 32, {30, 50, 90, 255}, {8, 12, 24, 255});
    if (add(1751, 256, 28, x, y)) {
        c.VGradient(x, y, 256, 28, {60, 45, 20, 230}, {20, 15, 5, 230});
        c.Border(x, y, 256, 28, 1, {214, 178, 92, 255});
    }
    // Slider arrows 1035..1040 (increase normal, hover, pressed, then decrease) and its thumb
    // 1034: triangles on a button face, and a round knob.
    for (int k = 0; k < 6; ++k) {
        if (!add(1035 + k, 15, 15, x, y))
            return;
        const int state = k % 3;
        const S_RGBA face = state == 0 ? S_RGBA{190, 140, 60, 255} : (state == 1 ? S_RGBA{240, 200, 110, 255}
                                                                               : S_RGBA{100, 70, 30, 255});
        c.Fill(x, y, 15, 15, face);
        c.Border(x, y, 15, 15, 1, {70, 50, 20, 255});
        const bool right = k < 3;
        for (int col = 0; col < 5; ++col)
            c.Fill(right ? x + 5 + col : x + 9 - col, y + 3 + col, 1, 9 - 2 * col, {255, 245, 220, 255});
    }
    if (add(1034, 14, 14, x, y)) {
        c.Disc(x + 7.0f, y + 7.0f, 6.5f, {60, 60, 60, 255});
        c.Disc(x + 7.0f, y + 7.0f, 5.0f, {220, 220, 225, 255});
    }
    // The screenshot mark 2107, drawn in the bottom corner of a frame being shot: a camera.
    if (add(2107, 40, 26, x, y)) {
        c.Fill(x + 4, y + 7, 32, 17, {40, 40, 40, 230});
        c.Fill(x + 12, y + 3, 12, 5, {40, 40, 40, 230});
        c.Disc(x + 20.0f, y + 15.0f, 6.0f, {230, 230, 230, 255});
        c.Disc(x + 20.0f, y + 15.0f, 3.5f, {40, 40, 40, 255});
    }

    // The world overlay: the chat balloon frame (skins 31 to 34 share one white bubble whose
    // pieces are images 1970 to 1978), the drift icons of misses and blocks, clan emblems, the
    // two battle sides and the three status marks.
    if (pack.Place(24, 24, x, y)) {
        c.Fill(x, y, 24, 24, {250, 250, 244, 235});
        c.Border(x, y, 24, 24, 2, {60, 50, 40, 255});
        const S_RGBA none = {0, 0, 0, 0};
        c.Put(x, y, none);
        c.Put(x + 23, y, none);
        c.Put(x, y + 23, none);
        c.Put(x + 23, y + 23, none);
        for (int piece = 0; piece < 9; ++piece)
            sheet.images[size_t(1970 + piece)] = {0, 0, std::uint16_t(x + (piece % 3) * 8),
                                                  std::uint16_t(y + (piece / 3) * 8), 8, 8};
        for (int skin = 31; skin <= 34; ++skin)
            for (int piece = 0; piece < 9; ++piece)
                sheet.skins[size_t(skin)][size_t(piece)] = 1970 + piece;
    }
    const S_RGBA driftInk[3] = {{200, 200, 200, 255}, {250, 170, 110, 255}, {250, 200, 90, 255}};
    for (int k = 0; k < 3; ++k) {
        if (!add(378 + k, 24, 24, x, y))
            break;
        c.Disc(x + 12.0f, y + 12.0f, 10.0f, {40, 30, 20, 255});
        c.Disc(x + 12.0f, y + 12.0f, 8.0f, driftInk[k]);
        c.Line(x + 6.0f, y + 18.0f, x + 18.0f, y + 6.0f, 1.2f, {40, 30, 20, 255});
    }
    for (int n = 0; n <= 25; ++n) {
        if (!add(1944 + n, 24, 24, x, y))
            break;
        const S_RGBA field = {std::uint8_t(60 + (n * 67) % 190), std::uint8_t(60 + (n * 113) % 190),
                              std::uint8_t(60 + (n * 41) % 190), 255};
        c.Fill(x + 3, y + 2, 18, 12, field);
        for (int row = 0; row < 8; ++row)
            c.Fill(x + 3 + row, y + 14 + row, 18 - 2 * row, 1, field);
        c.Border(x + 3, y + 2, 18, 12, 1, {240, 220, 150, 255});
        c.Disc(x + 12.0f, y + 9.0f, 3.0f, {240, 220, 150, 255});
    }
    const struct {
        int id;
        S_RGBA ink;
    } marks[6] = {{2059, {220, 60, 50, 255}},   {2060, {60, 110, 230, 255}}, {1064, {240, 210, 60, 255}},
                  {1065, {170, 90, 220, 255}}, {1066, {150, 150, 150, 255}},
                  // The friend list's status image of an online friend (status values 0 and 1).
                  {1063, {70, 200, 90, 255}}};
    for (const auto& m : marks) {
        if (!add(m.id, 24, 24, x, y))
            break;
        c.Disc(x + 12.0f, y + 12.0f, 10.0f, {30, 30, 30, 255});
        c.Disc(x + 12.0f, y + 12.0f, 8.0f, m.ink);
    }

    // The popup windows' icons: class icons 240 (the default) to 246 and the appearance icons
    // 1555 to 1562 of the character popup (30 x 28 badges, one colour each), the table-entry
    // popup's value icons 502 (a gold coin) and 429 (a blue gem), and skill icon 1168 (icon
    // code 1: a white star on violet).
    const S_RGBA badges[7] = {{150, 150, 150, 255}, {200, 60, 50, 255}, {60, 110, 210, 255}, {60, 170, 80, 255},
                              {170, 80, 200, 255}, {230, 200, 70, 255}, {90, 200, 210, 255}};
    for (int i = 0; i < 15; ++i) {
        const int id = i < 7 ? 240 + i : 1555 + (i - 7);
        if (!add(id, 30, 28, x, y))
            break;
        const S_RGBA face = i < 7 ? badges[i] : Scaled(badges[(i - 7) % 7], 0.7f);
        c.VGradient(x, y, 30, 28, Scaled(face, 1.2f), Scaled(face, 0.6f));
        c.Border(x, y, 30, 28, 1, {240, 230, 200, 255});
        c.Disc(x + 15.0f, y + 14.0f, 6.0f, {250, 245, 230, 255});
    }
    if (add(502, 40, 40, x, y)) {
        c.VGradient(x, y, 40, 40, {50, 40, 30, 255}, {20, 15, 10, 255});
        c.Disc(x + 20.0f, y + 20.0f, 15.0f, {235, 190, 60, 255});
        c.Disc(x + 20.0f, y + 20.0f, 10.0f, {200, 150, 40, 255});
        c.Border(x, y, 40, 40, 1, {200, 170, 100, 255});
    }
    if (add(429, 40, 40, x, y)) {
        c.VGradient(x, y, 40, 40, {30, 35, 50, 255}, {10, 12, 20, 255});
        c.Disc(x + 20.0f, y + 20.0f, 14.0f, {60, 140, 250, 255});
        c.Border(x, y, 40, 40, 1, {200, 170, 100, 255});
    }
    if (add(1168, 40, 40, x, y)) {
        c.VGradient(x, y, 40, 40, {120, 60, 170, 255}, {50, 20, 80, 255});
        Star(c, x + 20.0f, y + 21.0f, 15.0f, {255, 255, 255, 255});
        c.Border(x, y, 40, 40, 1, {200, 170, 100, 255});
    }
    // The sample skills: the skill card's category icons 248 (category 2, the slash's) and 254
    // (category 52, the guard's), and the skill icons of the slash (skill 1001: image 1536, a pale
    // blade on red) and the guard (skill 1002: image 1537, a shield on blue). Skills 2001 and
    // 2002 have no icon image and categories 8 and 10 no card icon.
    const struct {
        int id;
        S_RGBA top, bottom;
        bool blade;
    } skillIcons[4] = {{248, {210, 90, 60, 255}, {90, 30, 20, 255}, true},
                       {254, {70, 120, 210, 255}, {20, 40, 90, 255}, false},
                       {1536, {230, 70, 50, 255}, {110, 20, 15, 255}, true},
                       {1537, {60, 110, 230, 255}, {15, 30, 100, 255}, false}};
    for (const auto& icon : skillIcons) {
        if (!add(icon.id, 40, 40, x, y))
            break;
        c.VGradient(x, y, 40, 40, icon.top, icon.bottom);
        if (icon.blade) {
            c.Line(x + 9.0f, y + 31.0f, x + 31.0f, y + 9.0f, 3.0f, {235, 235, 240, 255});
            c.Line(x + 10.0f, y + 24.0f, x + 16.0f, y + 30.0f, 2.0f, {200, 160, 70, 255});
        } else {
            c.Disc(x + 20.0f, y + 20.0f, 12.0f, {220, 220, 225, 255});
            c.Disc(x + 20.0f, y + 20.0f, 8.0f, Scaled(icon.top, 0.8f));
        }
        c.Border(x, y, 40, 40, 1, {200, 170, 100, 255});
    }

    // Macro icons 0 to 3 (UI images 1158 to 1161): a coloured tile with three white text lines,
    // as the macro bar's cells show them.
    const S_RGBA macroTiles[4] = {{220, 120, 40, 255}, {60, 170, 90, 255}, {60, 110, 220, 255}, {160, 80, 200, 255}};
    for (int icon = 0; icon < 4; ++icon) {
        if (!add(1158 + icon, 40, 40, x, y))
            break;
        c.VGradient(x, y, 40, 40, macroTiles[icon], Scaled(macroTiles[icon], 0.45f));
        for (int line = 0; line < 3; ++line)
            c.Fill(x + 8, y + 11 + 8 * line, line == 2 ? 14 : 24, 3, {250, 250, 245, 255});
        c.Border(x, y, 40, 40, 1, {200, 170, 100, 255});
    }

    // The character make screens: the card's skin 1570 and its opening frames 1571..1576 (gold
    // frames of growing weight, stretched over the card), the name plate 1601, the slider track
    // 1602, the voice cell 1631 with the voice icons 1632..1639, the swatches (tones 1640..1647,
    // colours 1648..1655, 1656..1667 and 1668..1677), the viewport backgrounds 1812 and 1814, and
    // the title plates and page headers.
    if (add(1570, 16, 16, x, y))
        c.VGradient(x, y, 16, 16, {30, 26, 20, 235}, {12, 10, 8, 235});
    for (int k = 0; k < 6; ++k)
        if (add(1571 + k, 16, 16, x, y)) {
            c.Fill(x, y, 16, 16, {0, 0, 0, 0});
            c.Border(x, y, 16, 16, 1 + k % 3, {230, 200, 120, std::uint8_t(120 + 25 * k)});
        }
    if (add(1601, 128, 22, x, y)) {
        c.VGradient(x, y, 128, 22, {70, 55, 25, 235}, {25, 18, 8, 235});
        c.Border(x, y, 128, 22, 1, {214, 178, 92, 255});
    }
    if (add(1602, 8, 8, x, y)) {
        c.Fill(x, y, 8, 8, {20, 18, 14, 220});
        c.Fill(x + 3, y + 3, 2, 2, {214, 178, 92, 255});
    }
    if (add(1631, 52, 48, x, y)) {
        c.VGradient(x, y, 52, 48, {50, 40, 24, 230}, {16, 12, 6, 230});
        c.Border(x, y, 52, 48, 1, {150, 120, 60, 255});
    }
    for (int k = 0; k < 8; ++k)
        if (add(1632 + k, 32, 32, x, y)) {
            const std::uint8_t shade = std::uint8_t(120 + 16 * k);
            c.Disc(x + 10.0f, y + 16.0f, 7.0f, {shade, 200, 255, 255});
            for (int bar = 0; bar <= k % 4; ++bar)
                c.Fill(x + 19 + 3 * bar, y + 12 - 2 * bar, 2, 8 + 4 * bar, {240, 230, 200, 255});
        }
    const struct {
        int first;
        int count;
        S_RGBA from;
        S_RGBA to;
    } swatches[] = {{1640, 8, {250, 220, 190, 255}, {120, 80, 50, 255}},
                    {1648, 8, {60, 120, 200, 255}, {60, 180, 90, 255}},
                    {1656, 12, {240, 220, 120, 255}, {40, 30, 30, 255}},
                    {1668, 10, {200, 60, 60, 255}, {90, 60, 170, 255}}};
    for (const auto& row : swatches)
        for (int k = 0; k < row.count; ++k)
            if (add(row.first + k, 30, 30, x, y)) {
                const float f = row.count > 1 ? float(k) / float(row.count - 1) : 0.0f;
                auto mix = [f](std::uint8_t a, std::uint8_t b) { return std::uint8_t(a + (b - a) * f); };
                c.Fill(x, y, 30, 30, {mix(row.from.r, row.to.r), mix(row.from.g, row.to.g), mix(row.from.b, row.to.b), 255});
                c.Border(x, y, 30, 30, 1, {20, 16, 10, 255});
            }
    if (add(1812, 16, 16, x, y))
        c.VGradient(x, y, 16, 16, {60, 70, 90, 255}, {20, 24, 34, 255});
    if (add(1814, 16, 16, x, y))
        c.VGradient(x, y, 16, 16, {50, 60, 84, 255}, {14, 16, 26, 255});
    if (add(1800, 276, 40, x, y))
        PaintTitle(c, x, y, 276, 40, "CHARACTER MAKE", 16.0f);
    if (add(1801, 276, 40, x, y))
        PaintTitle(c, x, y, 276, 40, "CHOOSE A CHARACTER", 14.0f);
    const struct {
        int id;
        const char* title;
    } makeHeaders[] = {{1805, "BODY"},     {1804, "PART 1"},   {1803, "PART 2"},   {2108, "PART 3"},
                       {1806, "COLOUR 1"}, {1808, "COLOUR 2"}, {1807, "COLOUR 3"}, {1811, "TONE"},
                       {1809, "VOICE"},    {1810, "NAME"}};
    for (const auto& h : makeHeaders) {
        const int w = TitleWidth(h.title, 10.0f);
        if (add(h.id, w, 20, x, y))
            PaintTitle(c, x, y, w, 20, h.title, 10.0f);
    }

    // Cursor shapes: 0, 1, 4, 5 an arrow; 2 vertical and 3 horizontal resize arrows; 6, 7 a
    // crosshair (target selection).
    sheet.cursors.assign(8, S_UI_CURSOR_ENTRY{});
    auto put = [](S_UI_CURSOR_ENTRY& cur, int px, int py, std::uint32_t argb) {
        if (px >= 0 && py >= 0 && px < 32 && py < 32)
            cur.anPixels[py * 32 + px] = argb;
    };
    for (int i = 0; i < 8; ++i) {
        S_UI_CURSOR_ENTRY& cur = sheet.cursors[size_t(i)];
        std::fill(std::begin(cur.anPixels), std::end(cur.anPixels), 0u);
        if (i == 6 || i == 7) {
            cur.nHotX = cur.nHotY = 15;
            const std::uint32_t ink = i == 6 ? 0xFFFF4040u : 0xFF40FF40u;
            for (int k = 2; k < 30; ++k)
                if (k < 12 || k > 18) {
                    put(cur, k, 15, ink);
                    put(cur, 15, k, ink);
                }
            for (int a = 0; a < 64; ++a)
                put(cur, 15 + int(std::lround(9 * std::cos(a * 0.0982))), 15 + int(std::lround(9 * std::sin(a * 0.0982))), ink);
        } else if (i == 2 || i == 3) {
            cur.nHotX = cur.nHotY = 15;
            for (int k = 4; k < 28; ++k) {
                const int half = k < 10 ? k - 4 : (k > 21 ? 27 - k : 1);
                for (int w = -half; w <= half; ++w)
                    i == 2 ? put(cur, 15 + w, k, 0xFFFFFFFFu) : put(cur, k, 15 + w, 0xFFFFFFFFu);
            }
        } else {
            cur.nHotX = cur.nHotY = 1;
            for (int row = 0; row < 20; ++row)
                for (int col = 0; col <= row * 2 / 3; ++col) {
                    const bool edge = col == 0 || col == row * 2 / 3 || row == 19;
                    put(cur, 1 + col, 1 + row, edge ? 0xFF000000u : 0xFFFFFFFFu);
                }
        }
    }
}

} // namespace tools
