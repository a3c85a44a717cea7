/*
 * Fills the two packed colours of effect vertices, and for some modes also w and u, from an item's
 * colour and the prepared lighting state. WriteEffectColors looks up a writer by draw mode and
 * geometry, then hands over to a quad path that writes four vertices or a single path that writes
 * one. Colour arithmetic runs on separate bytes, with alpha held apart from RGB and joined again
 * at the end. The lighting state is only read here, so its packed tints, axes and corner colours
 * must be ready before the first call.
 */
#include "Client/3D_Engine/Effect/EffectColorModes.h"

#include "Client/3D_Engine/Effect/EffectMath.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qel2 {

#define W_(b, r, f, vn, v) {kWriter##b, kWriter##r, kWriter##f, kWriter##vn, kWriter##v}
// Indexed directly by mode and geometry, so rows and columns must keep the order of those
// constants. The first three columns are quads and the last two single vertices. A None entry
// leaves the vertices untouched. Moving a writer to another column needs care: the quad and single
// paths each handle only some kinds, and Grazing and Normal read the frame pointer without a test
// of their own.
const uint8_t kEffectColorWriters[kEffectDrawModeCount][kGeometryCount] = {
    W_(Plain, Plain, Plain, Plain, Plain),                                     // 0
    W_(Tinted, Tinted, Tinted, Tinted, Tinted),                                // 1
    W_(Tinted, Tinted, FaceLit, FaceLit, Tinted),                              // 2
    W_(Plain, Plain, Grazing, Grazing, Plain),                                 // 3
    W_(Split, Split, Split, Split, Split),                                     // 4
    W_(Split, Split, FaceLitSplit, FaceLitSplit, Split),                       // 5
    W_(Plain, Plain, Plain, Plain, Plain),                                     // 6
    W_(Plain, Plain, Plain, Plain, Plain),                                     // 7
    W_(Plain, Plain, Plain, Plain, Plain),                                     // 8
    W_(Angle, None, None, None, None),                                         // 9
    W_(Angle, None, None, None, None),                                         // 10
    W_(Angle, None, None, None, None),                                         // 11
    W_(Angle, None, None, None, None),                                         // 12
    W_(Angle, None, None, None, None),                                         // 13
    W_(Angle, None, None, None, None),                                         // 14
    W_(Angle, None, None, None, None),                                         // 15
    W_(Angle, None, None, None, None),                                         // 16
    W_(CornerLit, CornerLit, CornerLit, FaceLit, Tinted),                      // 17
    W_(CornerLitSplit, CornerLitSplit, CornerLitSplit, FaceLitSplit, Split),   // 18
    W_(HalfWidth, HalfWidth, None, None, None),                                // 19
    W_(CornerNormals, CornerNormals, None, None, None),                        // 20
    W_(CornerNormals, CornerNormals, None, None, None),                        // 21
    W_(HalfWidth, HalfWidth, None, None, None),                                // 22
    W_(Axes, Axes, Axes, None, Axes),                                          // 23
    W_(AxesWithKey, AxesWithKey, AxesWithKey, None, None),                     // 24
    W_(AxesWithKey, AxesWithKey, AxesWithKey, None, None),                     // 25
    W_(None, None, Normal, None, None),                                        // 26
    W_(None, None, Normal, None, None),                                        // 27
    W_(None, None, Normal, None, None),                                        // 28
    W_(None, None, Normal, None, None),                                        // 29
};
#undef W_

namespace {

// Scales a corner direction of (±1, ±1) to unit length.
constexpr float kHalfRoot2 = 0.70710677f;
// Side signs of the quad corners along the width and height axes: left-top, left-bottom,
// right-top, right-bottom.
constexpr float kSideA[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
constexpr float kSideB[4] = {1.0f, -1.0f, 1.0f, -1.0f};
// Encoded in-plane corner directions of a billboard (red, green, blue).
constexpr uint32_t kBillboardCornerNormals[4] = {0x25DACCu, 0x2525CCu, 0xDADACCu, 0xDA25CCu};

uint32_t ByteOf(uint32_t c, int shift)
{
    return (c >> shift) & 0xFFu;
}

// The negated test also sends NaN to 0, so the integer conversion only sees values above 0 and
// below 255.
uint32_t ClampByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<uint32_t>(TruncateToInt(v));
}

// Item RGB times the matching bytes of a packed colour, shifted right by 8.
uint32_t MulPacked(uint32_t color, uint32_t packed)
{
    // Shifting by 8 divides by 256, not 255, so full white times full white gives 65025 >> 8 =
    // 254. The result's top byte stays clear, which lets callers OR an alpha in.
    uint32_t r = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        r |= ((ByteOf(color, shift) * ByteOf(packed, shift)) >> 8) << shift;
    return r;
}

// The same for four packed colours at once (one per quad corner).
void MulPacked4(uint32_t color, const uint32_t packed[4], uint32_t out[4])
{
#if defined(__SSE2__)
    // Bytes widened to 16 bits: each product of two bytes fits, and its top byte is the
    // product shifted right by 8; the alpha lanes are masked off afterwards.
    const __m128i zero = _mm_setzero_si128();
    const __m128i item = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), zero);
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed));
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), item), 8);
    // After the shift no lane exceeds 254, so the saturating pack below changes nothing.
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), item), 8);
    const __m128i rgb = _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0xFFFFFF));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), rgb);
#else
    for (int k = 0; k < 4; ++k)
        out[k] = MulPacked(color, packed[k]);
#endif
}

// Item RGB times float channels, truncated.
uint32_t MulFloat(uint32_t color, float red, float green, float blue)
{
    // A factor of 1.0 keeps a byte exactly, unlike the packed product, which loses a step.
    return ClampByte(float(ByteOf(color, 16)) * red) << 16 | ClampByte(float(ByteOf(color, 8)) * green) << 8 |
           ClampByte(float(ByteOf(color, 0)) * blue);
}

float Dot3(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Views four consecutive floats of the matrix as a vector without copying; the reference is good
// only as long as the matrix lives.
const S_VECTOR4& Row(const S_MATRIX44& m, int r)
{
    return *reinterpret_cast<const S_VECTOR4*>(m.m[r]);
}

// Maps each component from -1..1 to 0..255: -1 gives 0, 0 gives 127 and 1 gives 255.
uint32_t EncodeE(const S_VECTOR4& v)
{
    return ClampByte((v.x + 1.0f) * 127.5f) << 16 | ClampByte((v.y + 1.0f) * 127.5f) << 8 |
           ClampByte((v.z + 1.0f) * 127.5f);
}

// Encodes the opposite of the vector, so passing an up axis stores the down direction, in keeping
// with the packed down axis used for billboards.
uint32_t EncodeF(const S_VECTOR4& v)
{
    return ClampByte((1.0f - v.x) * 127.5f) << 16 | ClampByte((1.0f - v.y) * 127.5f) << 8 |
           ClampByte((1.0f - v.z) * 127.5f);
}

// The scale is 127.5 times kHalfRoot2, so a component of 1 gives 217 and -1 gives 37 rather than
// the full byte range.
uint32_t EncodeG(const S_VECTOR4& v)
{
    return ClampByte(v.x * 90.15611f + 127.5f) << 16 | ClampByte(v.y * 90.15611f + 127.5f) << 8 |
           ClampByte(v.z * 90.15611f + 127.5f);
}

// The frame's face normal turned toward the camera.
S_VECTOR4 FacingNormal(const S_EFFECT_DRAW_STATE& s, const S_MATRIX44& frame)
{
    S_VECTOR4 n = Row(frame, 2);
    // Makes both sides of a frame light alike: a normal pointing away from the camera is reversed
    // before use.
    if (Dot3(s.cameraBack, n) < 0.0f)
        n = {-n.x, -n.y, -n.z, -n.w};
    return n;
}

// The light direction points the way the light travels, hence the minus sign: light (0, -1, 0) on
// normal (0, 1, 0) gives 1. Faces turned away give 0. There is no upper limit here; the colour
// functions cap the sum.
float LightFactor(const S_EFFECT_DRAW_STATE& s, const S_VECTOR4& n)
{
    const float d = -Dot3(s.lightDirection, n);
    return d > 0.0f ? d : 0.0f;
}

float Min1(float v)
{
    return v < 1.0f ? v : 1.0f;
}

uint32_t LitColor(const S_EFFECT_DRAW_STATE& s, uint32_t color, float d)
{
    // With ambient 0.25, light 1.0 and a factor of 0.5 the channel is scaled by 0.75, so a byte of
    // 200 becomes 150.
    return MulFloat(color, Min1(s.ambient.x + s.lightColor.x * d), Min1(s.ambient.y + s.lightColor.y * d),
                    Min1(s.ambient.z + s.lightColor.z * d));
}

// Leaves the ambient part out because the split writers put it in the first colour.
uint32_t LightOnly(const S_EFFECT_DRAW_STATE& s, uint32_t color, float d)
{
    return MulFloat(color, Min1(s.lightColor.x * d), Min1(s.lightColor.y * d), Min1(s.lightColor.z * d));
}

uint32_t GrazingAlpha(const S_EFFECT_DRAW_STATE& s, uint32_t color, const S_VECTOR4& n)
{
    const uint32_t a = ByteOf(color, 24);
    const float facing = std::fabs(Dot3(s.cameraBack, n));
    // Alpha grows as the surface turns edge-on: 100 at a facing of 0.5 becomes 200, and at 0.25 it
    // is held at 255. Testing by multiplication first also catches a facing of 0, so the division
    // below never has a zero divisor.
    if (float(a) >= 255.0f * facing)
        return 255;
    return ClampByte(float(a) / facing);
}

// Light factors of the four corners of a quad, by geometry.
void CornerFactors(const S_EFFECT_DRAW_STATE& s, int geometry, const S_EFFECT_WRITE_ARGS& args, float d[4])
{
    // Works in view space with the light already transformed. The px and py values are the outward
    // corner directions negated, and 0.6 is subtracted along z, so the sum is already the negated
    // dot product that LightFactor would form.
    if (geometry == kGeometryRotated) {
        const float D = (args.fSin + args.fCos) * kHalfRoot2;
        const float V = (args.fCos - args.fSin) * kHalfRoot2;
        const float px[4] = {D, V, -V, -D};
        const float py[4] = {-V, D, -D, V};
        const S_VECTOR4& l = s.viewLight;
        for (int k = 0; k < 4; ++k) {
            const float f = l.x * px[k] + l.y * py[k] - 0.6f * l.z;
            d[k] = f > 0.0f ? f : 0.0f;
        }
        return;
    }
    const S_MATRIX44& frame = *args.pFrame;
    const S_VECTOR4 n = FacingNormal(s, frame);
    const S_VECTOR4& A = Row(frame, 0);
    const S_VECTOR4& B = Row(frame, 1);
    for (int k = 0; k < 4; ++k) {
        // Each corner's normal is the facing normal tilted outward along the diagonal. It is not
        // normalised: with unit, perpendicular axes its length is about 1.17, so a factor may pass
        // 1 and is capped later.
        const S_VECTOR4 bent = {kHalfRoot2 * (kSideA[k] * A.x + kSideB[k] * B.x) + 0.6f * n.x,
                                kHalfRoot2 * (kSideA[k] * A.y + kSideB[k] * B.y) + 0.6f * n.y,
                                kHalfRoot2 * (kSideA[k] * A.z + kSideB[k] * B.z) + 0.6f * n.z, 0.0f};
        d[k] = LightFactor(s, bent);
    }
}

// The encoded width and height axes of a quad (E of the width axis, F of the height axis).
void QuadAxes(const S_EFFECT_DRAW_STATE& s, int geometry, const S_EFFECT_WRITE_ARGS& args, uint32_t* e, uint32_t* f)
{
    if (geometry == kGeometryBillboard) {
        *e = s.nPackedRight & 0xFFFFFFu;
        *f = s.nPackedDown & 0xFFFFFFu;
        return;
    }
    // Spins the camera axes in the view plane. At sine 1 and cosine 0 the width axis becomes
    // camera up and the height axis becomes camera right reversed.
    if (geometry == kGeometryRotated) {
        const float c = args.fCos, sn = args.fSin;
        const S_VECTOR4& r = s.cameraRight;
        const S_VECTOR4& u = s.cameraUp;
        *e = EncodeE(S_VECTOR4{c * r.x + sn * u.x, c * r.y + sn * u.y, c * r.z + sn * u.z, 0.0f});
        *f = EncodeF(S_VECTOR4{c * u.x - sn * r.x, c * u.y - sn * r.y, c * u.z - sn * r.z, 0.0f});
        return;
    }
    *e = EncodeE(Row(*args.pFrame, 0));
    *f = EncodeF(Row(*args.pFrame, 1));
}

// Works in three steps: choose both colours per corner, store them, then let some writers
// overwrite the second colour or fill w and u. The last step must follow the store, or its second
// colours would be lost. An unknown kind returns before anything is stored.
void WriteQuad(const S_EFFECT_DRAW_STATE& s, int kind, int geometry, S_EFFECT_VERTEX* v, const S_EFFECT_WRITE_ARGS& args)
{
    const uint32_t color = args.nColor;
    const uint32_t alpha = color & 0xFF000000u;
    const uint32_t rgb = color & 0xFFFFFFu;
    // Without an item the second alpha and the page are both 0.
    const uint32_t second = uint32_t(args.pItem ? args.pItem->nSecondAlpha : 0) << 24;
    const uint32_t page = args.pItem ? args.pItem->nPage : 0;
    uint32_t c0[4], c1[4];
    for (int k = 0; k < 4; ++k) {
        c0[k] = color;
        c1[k] = second;
    }
    // Frames light the whole face by its camera-facing normal.
    float face = 0.0f;
    if (geometry == kGeometryFrame && args.pFrame)
        face = LightFactor(s, FacingNormal(s, *args.pFrame));
    switch (kind) {
    // These kinds keep the item's colour as the first colour; all but Plain add their own data in
    // the switch after the store.
    case kWriterPlain:
    case kWriterAngle:
    case kWriterHalfWidth:
    case kWriterCornerNormals:
    case kWriterNormal:
        break;
    case kWriterTinted:
        for (uint32_t& c : c0)
            c = alpha | MulPacked(rgb, s.nPackedTint);
        break;
    case kWriterSplit:
        for (int k = 0; k < 4; ++k) {
            c0[k] = alpha | MulPacked(rgb, s.nPackedAmbient);
            c1[k] = second | MulPacked(rgb, s.nPackedLight);
        }
        break;
    case kWriterFaceLit:
        for (uint32_t& c : c0)
            c = alpha | LitColor(s, rgb, face);
        break;
    case kWriterGrazing: {
        const uint32_t a = GrazingAlpha(s, color, FacingNormal(s, *args.pFrame));
        for (uint32_t& c : c0)
            c = a << 24 | rgb;
        break;
    }
    case kWriterFaceLitSplit:
        for (int k = 0; k < 4; ++k) {
            c0[k] = alpha | MulPacked(rgb, s.nPackedAmbient);
            c1[k] = second | LightOnly(s, rgb, face);
        }
        break;
    case kWriterCornerLit:
    case kWriterCornerLitSplit: {
        const bool split = kind == kWriterCornerLitSplit;
        // Billboards share the camera's orientation, so their corner lighting comes ready-made
        // from the state instead of from CornerFactors.
        if (geometry == kGeometryBillboard) {
            // (WriteEffectColors hands the unsplit form to WriteCornerLitBillboard.)
            for (int k = 0; k < 4; ++k) {
                c0[k] = alpha | MulPacked(rgb, split ? s.nPackedAmbient : s.anCornerColors[k]);
                if (split)
                    c1[k] = second | MulPacked(rgb, s.anCornerLights[k]);
            }
            break;
        }
        float d[4];
        CornerFactors(s, geometry, args, d);
        for (int k = 0; k < 4; ++k) {
            c0[k] = alpha | (split ? MulPacked(rgb, s.nPackedAmbient) : LitColor(s, rgb, d[k]));
            if (split)
                c1[k] = second | LightOnly(s, rgb, d[k]);
        }
        break;
    }
    case kWriterAxes:
    case kWriterAxesWithKey: {
        uint32_t e, f;
        QuadAxes(s, geometry, args, &e, &f);
        for (int k = 0; k < 4; ++k) {
            c0[k] = alpha | e;
            c1[k] = second | f;
        }
        break;
    }
    default:
        return;
    }
    for (int k = 0; k < 4; ++k) {
        v[k].nColor0 = c0[k];
        v[k].nColor1 = c1[k];
    }
    switch (kind) {
    case kWriterAngle:
        for (int k = 0; k < 4; ++k) {
            // Page goes in the top byte and the second alpha is repeated in the three below: page
            // 3 with alpha 0x40 gives 0x03404040.
            v[k].nColor1 = page << 24 | uint32_t(args.pItem ? args.pItem->nSecondAlpha : 0) * 0x010101u;
            v[k].w = args.fAngle;
        }
        break;
    case kWriterHalfWidth:
        for (int k = 0; k < 4; ++k)
            v[k].w = args.fWidth * 0.5f;
        break;
    case kWriterCornerNormals:
        for (int k = 0; k < 4; ++k) {
            v[k].w = args.fWidth * 0.5f;
            uint32_t dir = kBillboardCornerNormals[k];
            // A turned quad needs its corner directions turned as well, while blue stays fixed. At
            // angle 0 the first corner comes to 0x25D9CC, one green step from the fixed table
            // because of truncation.
            if (geometry == kGeometryRotated) {
                const float D = (args.fSin + args.fCos) * kHalfRoot2;
                const float V = (args.fCos - args.fSin) * kHalfRoot2;
                const float dx[4] = {-D, -V, V, D};
                const float dy[4] = {V, -D, D, -V};
                dir = ClampByte(127.5f + 127.5f * dx[k]) << 16 | ClampByte(127.5f + 127.5f * dy[k]) << 8 | 0xCCu;
            }
            v[k].nColor1 = second | dir;
        }
        break;
    case kWriterAxesWithKey: {
        // The axis has replaced the item's RGB in the first colour, so RGB travels in w as one
        // number: 0x010203 becomes 66051. A float holds every 24-bit integer exactly.
        const float key = float(ByteOf(color, 16) * 65536u + ByteOf(color, 8) * 256u + ByteOf(color, 0));
        for (int k = 0; k < 4; ++k) {
            v[k].w = key;
            // Packs page and coordinate together: u 1.0 on page 3 becomes 3.5. This changes u in
            // place, so u must be written beforehand and the writer run once per quad; a second
            // run would halve it again.
            v[k].u = v[k].u * 0.5f + float(page);
        }
        break;
    }
    case kWriterNormal:
        for (int k = 0; k < 4; ++k) {
            // Uses the frame's own normal, not the one turned toward the camera, so the two sides
            // stay distinct.
            v[k].nColor1 = second | EncodeG(Row(*args.pFrame, 2));
            v[k].w = args.fAngle * 0.5f;
        }
        break;
    default:
        break;
    }
}

// The corner-lit billboard, the commonest particle quad: the precomputed corner colours times
// the item's colour, the second colour its second alpha alone. WriteQuad's general form gives
// the same words.
void WriteCornerLitBillboard(const S_EFFECT_DRAW_STATE& s, S_EFFECT_VERTEX* v, const S_EFFECT_WRITE_ARGS& args)
{
    const uint32_t alpha = args.nColor & 0xFF000000u;
    const uint32_t second = uint32_t(args.pItem ? args.pItem->nSecondAlpha : 0) << 24;
    uint32_t c0[4];
    // The products come back with a clear top byte, ready for the alpha to be joined on.
    MulPacked4(args.nColor & 0xFFFFFFu, s.anCornerColors, c0);
    for (int k = 0; k < 4; ++k) {
        v[k].nColor0 = alpha | c0[k];
        v[k].nColor1 = second;
    }
}

void WriteSingle(const S_EFFECT_DRAW_STATE& s, int kind, S_EFFECT_VERTEX* v, const S_EFFECT_WRITE_ARGS& args)
{
    const uint32_t color = args.nColor;
    const uint32_t alpha = color & 0xFF000000u;
    const uint32_t rgb = color & 0xFFFFFFu;
    uint32_t c0 = color;
    // A single vertex starts with a second alpha of 0x80 instead of the item's; only the Axes
    // writer replaces it.
    uint32_t c1 = 0x80000000u;
    // Taken from the vertex's normal as given, without turning it toward the camera. Only the
    // face-lit kinds use the result, and the table gives those to the vertex-normal column alone.
    const float f = LightFactor(s, args.normal);
    switch (kind) {
    case kWriterPlain:
        break;
    case kWriterTinted:
        c0 = alpha | MulPacked(rgb, s.nPackedTint);
        break;
    case kWriterSplit:
        c0 = alpha | MulPacked(rgb, s.nPackedAmbient);
        c1 = 0x80000000u | MulPacked(rgb, s.nPackedLight);
        break;
    case kWriterFaceLit:
        c0 = alpha | LitColor(s, rgb, f);
        break;
    case kWriterGrazing:
        c0 = GrazingAlpha(s, color, args.normal) << 24 | rgb;
        break;
    case kWriterFaceLitSplit:
        c0 = alpha | MulPacked(rgb, s.nPackedAmbient);
        c1 = 0x80000000u | LightOnly(s, rgb, f);
        break;
    case kWriterAxes:
        c0 = alpha | (s.nPackedRight & 0xFFFFFFu);
        c1 = uint32_t(args.pItem ? args.pItem->nSecondAlpha : 0) << 24 | (s.nPackedDown & 0xFFFFFFu);
        break;
    default:
        // Quad-only kinds end here with the vertex unchanged.
        return;
    }
    v->nColor0 = c0;
    v->nColor1 = c1;
}

} // namespace

// Returns the pointer it was given, not one past the written vertices, so the caller must advance
// by four or one itself.
S_EFFECT_VERTEX* WriteEffectColors(const S_EFFECT_DRAW_STATE& state, int mode, int geometry,
                                   S_EFFECT_VERTEX* vertices, const S_EFFECT_WRITE_ARGS& args)
{
    // Must come before the table lookup, which has no bounds check of its own.
    if (mode < 0 || mode >= kEffectDrawModeCount || geometry < 0 || geometry >= kGeometryCount)
        return vertices;
    const int kind = kEffectColorWriters[mode][geometry];
    if (kind == kWriterNone)
        return vertices;
    // Frame writers need the frame.
    if (geometry == kGeometryFrame && !args.pFrame)
        return vertices;
    // The split form does not take this shortcut, since it also needs corner lights in the second
    // colour. The next test relies on the single-vertex geometries being numbered after the quads.
    if (kind == kWriterCornerLit && geometry == kGeometryBillboard)
        WriteCornerLitBillboard(state, vertices, args);
    else if (geometry >= kGeometryVertexNormal)
        WriteSingle(state, kind, vertices, args);
    else
        WriteQuad(state, kind, geometry, vertices, args);
    return vertices;
}

} // namespace qel2
