#pragma once
// Lettering for the sample UI sheet: a small stroke font (capitals, figures and a few signs, each
// a few lines on a 4 x 6 grid) drawn anti-aliased with an outline and a drop shadow, so that
// titles, labels and score digits read at any size without a system font. Deterministic: the
// same text gives the same pixels on every machine.
#include "tools/DataWriters/Models/TextureFileWriter.h"

#include <cstdint>
#include <vector>

namespace tools {

struct S_LETTERING_STYLE {
    float fHeight = 14.0f;    // cap height in pixels
    float fStroke = 2.0f;     // pen width in pixels
    S_RGBA top = {255, 255, 255, 255}, bottom = {255, 255, 255, 255}; // fill, graded down the cap height
    float fOutline = 1.0f;    // dark rim around the strokes, in pixels (0 for none)
    S_RGBA outline = {0, 0, 0, 255};
    float fShadow = 0.0f;     // offset of the drop shadow down and right, in pixels (0 for none)
    S_RGBA shadow = {0, 0, 0, 160};
};

// Width in pixels that DrawLettering takes for the text (strokes and rim included).
float LetteringWidth(const char* text, const S_LETTERING_STYLE& style);

// Draws the text with its top-left corner (rim included) at (x, y) over the image of
// width x height pixels, blending over what is there, clipped to the rectangle (cx, cy, cw, ch).
void DrawLettering(std::vector<S_RGBA>& pixels, int width, int height, int cx, int cy, int cw, int ch, float x, float y,
                   const char* text, const S_LETTERING_STYLE& style);

// Blends c over the pixel at (x, y) with the given coverage (0..1); outside the image nothing.
void BlendPixel(std::vector<S_RGBA>& pixels, int width, int height, int x, int y, S_RGBA c, float coverage);

} // namespace tools
