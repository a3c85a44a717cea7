/*
 * Turns RGBA pixels into GT1G texture files in two stages. A make function checks its input,
 * encodes each level through EncodeGt1gImage and shrinks the pixels with HalveImage for the next
 * one, which fills an S_GT1G_TEXTURE. WriteGt1gFile then lays out a list of such textures behind a
 * header and an offset table. Block formats go through EncodeBlocks, while the others are packed
 * pixel by pixel. The functions share no state and store multi-byte values little-endian. The make
 * and write functions report failure as false with a message in error, whereas EncodeGt1gImage
 * returns an empty vector.
 */
#include "tools/DataWriters/Models/TextureFileWriter.h"

#include <algorithm>
#include <cstring>

namespace tools {

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Patches a word whose value was not known when its place was reserved. The four bytes must
// already exist, as nothing is appended.
void PutU32At(std::vector<std::uint8_t>& out, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutF32(std::vector<std::uint8_t>& out, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}

// Half float of a value in [0, 1] (normal numbers and zero are all that occur here).
std::uint16_t ToHalf(float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    const std::uint32_t sign = (v >> 16) & 0x8000;
    // Moves the exponent from bias 127 to bias 15: 1.0 has 127 stored, gives 15 and ends as
    // 0x3C00, and 0.5 gives 14 and 0x3800.
    const int exponent = static_cast<int>((v >> 23) & 0xFF) - 127 + 15;
    // Values too small for a normal half become zero. The smallest nonzero channel, 1/255, still
    // has exponent 7 here.
    if (exponent <= 0)
        return static_cast<std::uint16_t>(sign);
    if (exponent >= 31)
        return static_cast<std::uint16_t>(sign | 0x7C00);
    std::uint32_t mantissa = (v >> 13) & 0x3FF;
    // Round to nearest.
    if (v & 0x1000)
        ++mantissa;
    std::uint32_t h = sign | (static_cast<std::uint32_t>(exponent) << 10);
    // The sum, unlike an OR, lets a mantissa rounded up to 0x400 carry into the exponent, which
    // gives the next larger half.
    return static_cast<std::uint16_t>(h + mantissa);
}

bool IsBlockFormat(int f)
{
    return f == GT1G_DXT1 || f == GT1G_DXT3 || f == GT1G_DXT5;
}

std::uint16_t To565(const S_RGBA& c)
{
    // Low bits are cut off without rounding: r 255, g 128, b 0 gives 31, 32, 0 and packs to
    // 0xFC00.
    return static_cast<std::uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

S_RGBA From565(std::uint16_t v)
{
    // The top bits are repeated in the freed low bits so that both ends of the range survive: 31
    // becomes 248 | 7 = 255, and 0 stays 0.
    const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return {static_cast<std::uint8_t>((r << 3) | (r >> 2)), static_cast<std::uint8_t>((g << 2) | (g >> 4)),
            static_cast<std::uint8_t>((b << 3) | (b >> 2)), 255};
}

// Squared distance over red, green and blue; alpha plays no part. The largest result, 3 * 255 *
// 255 = 195075, fits an int.
int ColorDistance(const S_RGBA& a, const S_RGBA& b)
{
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// Colour half of a block: two 565 end points in four-colour order and 2-bit indices.
void EncodeColorBlock(const S_RGBA block[16], std::vector<std::uint8_t>& out)
{
    // End points: the texels with the lowest and highest brightness.
    int lo = 0, hi = 0;
    // Only the order of the sums matters, so they are not scaled back to 0..255. Green counts most
    // and blue least.
    auto luma = [](const S_RGBA& c) { return c.r * 2 + c.g * 4 + c.b; };
    for (int i = 1; i < 16; ++i) {
        if (luma(block[i]) < luma(block[lo]))
            lo = i;
        if (luma(block[i]) > luma(block[hi]))
            hi = i;
    }
    std::uint16_t c0 = To565(block[hi]), c1 = To565(block[lo]);
    // Brightness order and numeric 565 order can differ: pure green is brighter than pure red
    // here, yet 0x07E0 is below 0xF800. In DXT1 a first end point that is not the larger selects
    // the three-colour mode, where index 3 means transparent black, so the larger must come first.
    if (c0 < c1)
        std::swap(c0, c1);
    std::uint32_t indices = 0;
    // With equal end points the indices stay 0, so each texel takes c0 whichever mode the decoder
    // picks.
    if (c0 != c1) {
        // The palette is built from the end points after 565 rounding, so texels are matched
        // against what a decoder will rebuild and not against the source colours.
        const S_RGBA e0 = From565(c0), e1 = From565(c1);
        S_RGBA pal[4] = {e0, e1, {}, {}};
        pal[2] = {static_cast<std::uint8_t>((2 * e0.r + e1.r) / 3), static_cast<std::uint8_t>((2 * e0.g + e1.g) / 3),
                  static_cast<std::uint8_t>((2 * e0.b + e1.b) / 3), 255};
        pal[3] = {static_cast<std::uint8_t>((e0.r + 2 * e1.r) / 3), static_cast<std::uint8_t>((e0.g + 2 * e1.g) / 3),
                  static_cast<std::uint8_t>((e0.b + 2 * e1.b) / 3), 255};
        for (int i = 0; i < 16; ++i) {
            int best = 0;
            for (int k = 1; k < 4; ++k)
                if (ColorDistance(block[i], pal[k]) < ColorDistance(block[i], pal[best]))
                    best = k;
            // Texel 0 takes the lowest two bits and texel 15 bits 30 and 31, row after row.
            indices |= static_cast<std::uint32_t>(best) << (2 * i);
        }
    }
    PutU16(out, c0);
    PutU16(out, c1);
    PutU32(out, indices);
}

// Writes the 8-byte DXT3 alpha half, which stores each texel's alpha on its own with no end
// points.
void EncodeExplicitAlpha(const S_RGBA block[16], std::vector<std::uint8_t>& out)
{
    for (int i = 0; i < 16; i += 2) {
        // Only the top four bits are kept, so 255 becomes 15 and 127 becomes 7. The even texel
        // goes into the low nibble.
        const int a0 = block[i].a >> 4, a1 = block[i + 1].a >> 4;
        out.push_back(static_cast<std::uint8_t>(a0 | (a1 << 4)));
    }
}

void EncodeInterpolatedAlpha(const S_RGBA block[16], std::vector<std::uint8_t>& out)
{
    // The start values are crossed on purpose: the first texel replaces both, after which a0 holds
    // the maximum and a1 the minimum.
    int a0 = 0, a1 = 255;
    for (int i = 0; i < 16; ++i) {
        a0 = std::max<int>(a0, block[i].a);
        a1 = std::min<int>(a1, block[i].a);
    }
    std::uint64_t bits = 0;
    // Here a0 is above a1, which in DXT5 selects the mode with six values in between. For uniform
    // alpha the indices stay 0 and each texel reads a0.
    if (a0 != a1) {
        int pal[8] = {a0, a1};
        // Fills entries 2 to 7 in falling order: for a0 = 255 and a1 = 0, entry 2 is 6 * 255 / 7 =
        // 218 and entry 7 is 255 / 7 = 36.
        for (int k = 1; k <= 6; ++k)
            pal[k + 1] = ((7 - k) * a0 + k * a1) / 7;
        for (int i = 0; i < 16; ++i) {
            int best = 0;
            for (int k = 1; k < 8; ++k)
                if (std::abs(block[i].a - pal[k]) < std::abs(block[i].a - pal[best]))
                    best = k;
            // Sixteen 3-bit indices fill 48 bits, hence the 64-bit accumulator and the six bytes
            // written from it.
            bits |= static_cast<std::uint64_t>(best) << (3 * i);
        }
    }
    out.push_back(static_cast<std::uint8_t>(a0));
    out.push_back(static_cast<std::uint8_t>(a1));
    for (int i = 0; i < 6; ++i)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

std::vector<std::uint8_t> EncodeBlocks(int format, const std::vector<S_RGBA>& px, std::uint32_t w, std::uint32_t h)
{
    std::vector<std::uint8_t> out;
    // Partial blocks count as whole ones, so a 5 x 1 image takes 2 x 1 blocks. A zero width or
    // height gives no blocks, and w - 1 and h - 1 below are then not reached.
    const std::uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
    for (std::uint32_t by = 0; by < bh; ++by) {
        for (std::uint32_t bx = 0; bx < bw; ++bx) {
            S_RGBA block[16];
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    // Texels past the edge repeat the last row and column.
                    const std::uint32_t sx = std::min(bx * 4 + x, w - 1), sy = std::min(by * 4 + y, h - 1);
                    block[y * 4 + x] = px[sy * w + sx];
                }
            // The alpha half must precede the colour half, making 16 bytes per block. DXT1 has the
            // colour half alone, 8 bytes, and its alpha input is dropped.
            if (format == GT1G_DXT3)
                EncodeExplicitAlpha(block, out);
            else if (format == GT1G_DXT5)
                EncodeInterpolatedAlpha(block, out);
            EncodeColorBlock(block, out);
        }
    }
    return out;
}

} // namespace

// The zero result doubles as the test for formats that cannot be written, so a format added here
// also needs a case in EncodeGt1gImage or a place in IsBlockFormat.
std::uint32_t Gt1gBitsPerPixel(int format)
{
    switch (format) {
    case GT1G_A8B8G8R8:
    case GT1G_A8R8G8B8:
    case GT1G_X8R8G8B8:
    case GT1G_R32F:
    case GT1G_G16R16:
        return 32;
    case GT1G_A16B16G16R16F:
        return 64;
    case GT1G_A32B32G32R32F:
        return 128;
    case GT1G_DXT1:
        return 4;
    case GT1G_DXT3:
    case GT1G_DXT5:
    case GT1G_A8:
        return 8;
    case GT1G_R5G6B5:
    case GT1G_A1R5G5B5:
    case GT1G_A4R4G4B4:
        return 16;
    default:
        return 0;
    }
}

std::uint64_t Gt1gImageBytes(int format, std::uint32_t w, std::uint32_t h)
{
    const std::uint64_t b = Gt1gBitsPerPixel(format);
    // Sizes follow the pixel count and are not rounded up to whole blocks: DXT1 at 4 x 4 gives 4 *
    // 2 * 4 / 4 = 8 bytes, at 2 x 2 it gives 2, and at 1 x 1 it gives 0. DXT5 at 1 x 1 gives 1.
    if (IsBlockFormat(format))
        return (static_cast<std::uint64_t>(w) * (b / 2) * h) / 4;
    return static_cast<std::uint64_t>(w) * h * (b / 8);
}

std::vector<std::uint8_t> EncodeGt1gImage(int format, const std::vector<S_RGBA>& px, std::uint32_t w, std::uint32_t h)
{
    std::vector<std::uint8_t> out;
    // Too few pixels or an unknown format gives an empty result and no message, so the make
    // functions check both beforehand. Surplus pixels are ignored.
    if (px.size() < static_cast<size_t>(w) * h || Gt1gBitsPerPixel(format) == 0)
        return out;
    if (IsBlockFormat(format)) {
        out = EncodeBlocks(format, px, w, h);
        // Levels below one block keep only the bytes the file gives them.
        out.resize(static_cast<size_t>(Gt1gImageBytes(format, w, h)));
        return out;
    }
    for (std::uint32_t i = 0; i < w * h; ++i) {
        const S_RGBA& c = px[i];
        switch (format) {
        case GT1G_A8B8G8R8:
            out.insert(out.end(), {c.r, c.g, c.b, c.a});
            break;
        case GT1G_A8R8G8B8:
            out.insert(out.end(), {c.b, c.g, c.r, c.a});
            break;
        case GT1G_X8R8G8B8:
            // The source alpha is discarded and the unused byte is filled with 0xFF.
            out.insert(out.end(), {c.b, c.g, c.r, 0xFF});
            break;
        case GT1G_A8:
            out.push_back(c.a);
            break;
        case GT1G_R5G6B5:
            PutU16(out, To565(c));
            break;
        case GT1G_A1R5G5B5:
            // Alpha is reduced to one bit by a threshold: 127 gives 0 and 128 gives 1.
            PutU16(out, static_cast<std::uint16_t>(((c.a >= 128) << 15) | ((c.r >> 3) << 10) | ((c.g >> 3) << 5) |
                                                   (c.b >> 3)));
            break;
        case GT1G_A4R4G4B4:
            PutU16(out, static_cast<std::uint16_t>(((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) |
                                                   (c.b >> 4)));
            break;
        case GT1G_G16R16:
            // Multiplying by 257 repeats the byte in both halves, so 0 stays 0 and 255 becomes
            // exactly 65535. Blue and alpha are not stored.
            PutU16(out, static_cast<std::uint16_t>(c.r * 257));
            PutU16(out, static_cast<std::uint16_t>(c.g * 257));
            break;
        case GT1G_R32F:
            PutF32(out, c.r / 255.0f);
            break;
        case GT1G_A16B16G16R16F:
            PutU16(out, ToHalf(c.r / 255.0f));
            PutU16(out, ToHalf(c.g / 255.0f));
            PutU16(out, ToHalf(c.b / 255.0f));
            PutU16(out, ToHalf(c.a / 255.0f));
            break;
        case GT1G_A32B32G32R32F:
            PutF32(out, c.r / 255.0f);
            PutF32(out, c.g / 255.0f);
            PutF32(out, c.b / 255.0f);
            PutF32(out, c.a / 255.0f);
            break;
        default:
            break;
        }
    }
    return out;
}

std::vector<S_RGBA> HalveImage(const std::vector<S_RGBA>& px, std::uint32_t w, std::uint32_t h)
{
    // Odd sizes round down, so a width of 5 gives 2 and the fifth column is not sampled.
    const std::uint32_t nw = std::max<std::uint32_t>(w / 2, 1), nh = std::max<std::uint32_t>(h / 2, 1);
    std::vector<S_RGBA> out(static_cast<size_t>(nw) * nh);
    for (std::uint32_t y = 0; y < nh; ++y)
        for (std::uint32_t x = 0; x < nw; ++x) {
            int sum[4] = {};
            int n = 0;
            for (std::uint32_t dy = 0; dy < 2; ++dy)
                for (std::uint32_t dx = 0; dx < 2; ++dx) {
                    // The clamp matters once a side is 1: the same texel is then read twice, and
                    // the sum still has four samples.
                    const std::uint32_t sx = std::min(x * 2 + dx, w - 1), sy = std::min(y * 2 + dy, h - 1);
                    const S_RGBA& c = px[sy * w + sx];
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                    sum[3] += c.a;
                    ++n;
                }
            // The division truncates: 255, 255, 255 and 254 average to 254.
            out[y * nw + x] = {static_cast<std::uint8_t>(sum[0] / n), static_cast<std::uint8_t>(sum[1] / n),
                               static_cast<std::uint8_t>(sum[2] / n), static_cast<std::uint8_t>(sum[3] / n)};
        }
    return out;
}

bool MakeGt1gTexture2D(int format, const std::vector<S_RGBA>& pixels, std::uint32_t widthLog2,
                       std::uint32_t heightLog2, std::uint32_t levels, S_GT1G_TEXTURE& out, std::string& error)
{
    if (Gt1gBitsPerPixel(format) == 0) {
        error = "format cannot be written";
        return false;
    }
    // Both logarithms and the level count are later packed into four bits each by WriteGt1gFile,
    // so 15 is the largest value that fits.
    if (widthLog2 > 15 || heightLog2 > 15 || levels < 1 || levels > 15) {
        error = "size or level count out of range";
        return false;
    }
    std::uint32_t w = 1u << widthLog2, h = 1u << heightLog2;
    if (pixels.size() != static_cast<size_t>(w) * h) {
        error = "pixel count does not match the size";
        return false;
    }
    // Resets the address, filter and extra-record fields to their defaults as well, so a caller
    // sets those after this call. On the failures above, out is left untouched.
    out = S_GT1G_TEXTURE{};
    out.nType = 0;
    out.nFormat = format;
    out.nWidthLog2 = widthLog2;
    out.nHeightLog2 = heightLog2;
    out.nLevels = levels;
    std::vector<S_RGBA> level = pixels;
    for (std::uint32_t i = 0; i < levels; ++i) {
        const std::vector<std::uint8_t> img = EncodeGt1gImage(format, level, w, h);
        out.levelData.insert(out.levelData.end(), img.begin(), img.end());
        // The next level is made from the unencoded pixels, so block compression losses do not
        // build up from level to level.
        level = HalveImage(level, w, h);
        // Must follow the same halving rule as HalveImage, or w and h would no longer describe the
        // pixels in level. Levels requested past 1 x 1 repeat a 1 x 1 image.
        w = std::max<std::uint32_t>(w / 2, 1);
        h = std::max<std::uint32_t>(h / 2, 1);
    }
    return true;
}

bool MakeGt1gCubeTexture(int format, const std::vector<S_RGBA> faces[6], std::uint32_t edgeLog2,
                         std::uint32_t levels, S_GT1G_TEXTURE& out, std::string& error)
{
    if (Gt1gBitsPerPixel(format) == 0 || edgeLog2 > 15 || levels < 1 || levels > 15) {
        error = "cube format, size or level count out of range";
        return false;
    }
    const std::uint32_t edge = 1u << edgeLog2;
    std::vector<S_RGBA> cur[6];
    // The faces are copied because each one is shrunk in place below. All six are checked before
    // out is changed.
    for (int f = 0; f < 6; ++f) {
        if (faces[f].size() != static_cast<size_t>(edge) * edge) {
            error = "cube face pixel count does not match the size";
            return false;
        }
        cur[f] = faces[f];
    }
    out = S_GT1G_TEXTURE{};
    out.nType = 1;
    out.nFormat = format;
    out.nWidthLog2 = edgeLog2;
    out.nHeightLog2 = edgeLog2;
    out.nLevels = levels;
    std::uint32_t e = edge;
    for (std::uint32_t i = 0; i < levels; ++i) {
        // The faces are the inner loop, so level 0 of all six comes before level 1 of the first.
        // With A8, edge 4 and two levels, that is 6 * 16 bytes followed by 6 * 4.
        for (int f = 0; f < 6; ++f) {
            const std::vector<std::uint8_t> img = EncodeGt1gImage(format, cur[f], e, e);
            out.levelData.insert(out.levelData.end(), img.begin(), img.end());
            cur[f] = HalveImage(cur[f], e, e);
        }
        e = std::max<std::uint32_t>(e / 2, 1);
    }
    return true;
}

bool WriteGt1gFile(const std::vector<S_GT1G_TEXTURE>& textures, int version, std::vector<std::uint8_t>& out,
                   std::string& error)
{
    // Every failure below returns before anything is appended, so a false result leaves out empty.
    out.clear();
    if (version != 200 && version != 300 && version != 400 && version != 500) {
        error = "unknown version";
        return false;
    }
    // Collects the records of all textures in texture order before the header is written, because
    // the header states their total size. Nothing in the block names a texture; only the record
    // count in each descriptor tells how it is divided.
    std::vector<std::uint8_t> extra;
    for (const S_GT1G_TEXTURE& t : textures) {
        // The count goes into the top four bits of descriptor word 0.
        if (t.extra.size() > 15) {
            error = "more than 15 extra records for one texture";
            return false;
        }
        for (const S_GT1G_EXTRA_RECORD& r : t.extra) {
            // The word count is stored in one byte. A record takes 4 bytes plus 4 per word, so one
            // with 3 words takes 16.
            if (r.words.size() > 255) {
                error = "extra record with more than 255 words";
                return false;
            }
            extra.insert(extra.end(), {r.nByte0, r.nByte1, static_cast<std::uint8_t>(r.words.size()), 0});
            for (std::uint32_t w : r.words)
                PutU32(extra, w);
        }
    }
    if (!extra.empty() && version != 500) {
        error = "extra records need version 0500";
        return false;
    }
    // Version 500 adds the two words at +20 and +24, and the offset table starts right after the
    // header.
    const std::uint32_t headerSize = version == 500 ? 28 : 20;
    const char* versionText = version == 200 ? "0200" : version == 300 ? "0300" : version == 400 ? "0400" : "0500";
    out.insert(out.end(), {'G', 'T', '1', 'G'});                   // +0 magic
    out.insert(out.end(), versionText, versionText + 4);            // +4 version digits
    PutU32(out, 0);                                                 // +8 file size, patched below
    PutU32(out, headerSize);                                        // +12 header size
    PutU32(out, static_cast<std::uint32_t>(textures.size()));       // +16 texture count
    if (version == 500) {
        PutU32(out, 0);                                             // +20 unused
        PutU32(out, static_cast<std::uint32_t>(extra.size()));      // +24 extra block size
    }
    // The texture offset table, the extra block, then each texture's two descriptor words and
    // its level data.
    const size_t tableAt = out.size();
    // Reserves the table with zeros, since a texture's offset is known only once the data before
    // it has been appended.
    out.resize(out.size() + 4 * textures.size());
    out.insert(out.end(), extra.begin(), extra.end());
    for (size_t i = 0; i < textures.size(); ++i) {
        const S_GT1G_TEXTURE& t = textures[i];
        // Offsets count from the start of the file. For two textures in version 500 without extra
        // records, the first is 28 + 2 * 4 = 36.
        const std::uint32_t at = static_cast<std::uint32_t>(out.size());
        PutU32At(out, tableAt + 4 * i, at);
        // Word 0: bits 0-3 type, 4-7 levels, 8-15 format, 16-19/20-23/24-27 log2 width/height/
        // depth, 28-31 extra records. Word 1: bits 0-3 address U, 4-7 address V, 12-15 mag
        // filter, 16-19 min filter, 20-23 mip filter, 24-27 anisotropy.
        const std::uint32_t w0 = (t.nType & 0xF) | ((t.nLevels & 0xF) << 4) | ((t.nFormat & 0xFF) << 8) |
                                 ((t.nWidthLog2 & 0xF) << 16) | ((t.nHeightLog2 & 0xF) << 20) |
                                 ((t.nDepthLog2 & 0xF) << 24) | ((static_cast<std::uint32_t>(t.extra.size()) & 0xF) << 28);
        // Each field is masked to four bits, so larger values lose their upper part without an
        // error. Bits 8-11 and 28-31 stay zero.
        const std::uint32_t w1 = (t.nAddressU & 0xF) | ((t.nAddressV & 0xF) << 4) | ((t.nMagFilter & 0xF) << 12) |
                                 ((t.nMinFilter & 0xF) << 16) | ((t.nMipFilter & 0xF) << 20) |
                                 ((t.nAnisotropy & 0xF) << 24);
        PutU32(out, w0);
        PutU32(out, w1);
        out.insert(out.end(), t.levelData.begin(), t.levelData.end());
    }
    // Taken last, so the size covers the header, table, extra block and all level data.
    const std::uint32_t size = static_cast<std::uint32_t>(out.size());
    PutU32At(out, 8, size);
    return true;
}

} // namespace tools
