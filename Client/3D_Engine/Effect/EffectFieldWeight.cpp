/*
 * Turns a point into a weight by reading and writing binary records in place at fixed byte
 * offsets. ValidateWeightField checks a record's counts, links and context reads in the image,
 * because the run-time functions follow them without checking ranges. Bind then derives the
 * working centre, axis or constant weight from the stored placement and a context, Update
 * refreshes it from a later context, and Evaluate works from the result. Combiners recurse into
 * sub-fields, while sphere, cylinder and plane reduce the point to a distance for their embedded
 * falloff.
 */
#include "EffectFieldWeight.h"

#include "EffectExpression.h"
#include "EffectRecordSpans.h"
#include "EffectRef.h"

#include <cmath>
#include <cstring>

namespace qel2 {

namespace {

inline float FloatAt(const uint8_t* p, uint32_t o)
{
    float f;
    std::memcpy(&f, p + o, 4);
    return f;
}
inline int32_t IntAt(const uint8_t* p, uint32_t o)
{
    int32_t v;
    std::memcpy(&v, p + o, 4);
    return v;
}
// Context offsets are checked for range but not for alignment, so the vector is copied out
// bytewise instead of being read through a cast pointer.
inline S_VECTOR4 VectorAt(const uint8_t* p, uint32_t o)
{
    S_VECTOR4 v;
    std::memcpy(&v, p + o, 16);
    return v;
}
inline void PutVector(uint8_t* p, uint32_t o, const S_VECTOR4& v) { std::memcpy(p + o, &v, 16); }

// The row must match the current kind, so kind 4 needs row 5. A zero row, or a kind changed after
// binding, counts as unbound.
bool IsBound(const S_OPERATOR_HEADER& h, int32_t count) { return h.nKind >= 0 && h.nKind < count && h.nRow == h.nKind + 1; }

S_FALLOFF* EmbeddedFalloff(S_WEIGHT_FIELD* w)
{
    switch (w->header.nKind) {
    case WF_SPHERE: return reinterpret_cast<S_FALLOFF*>(w->Bytes() + kSphereFalloffOffset);
    case WF_CYLINDER:
    case WF_PLANE: return reinterpret_cast<S_FALLOFF*>(w->Bytes() + kCylinderFalloffOffset);
    case WF_CONSTANT: return reinterpret_cast<S_FALLOFF*>(w->Bytes() + kConstantFalloffOffset);
    default: return nullptr;
    }
}
const S_FALLOFF* EmbeddedFalloff(const S_WEIGHT_FIELD* w) { return EmbeddedFalloff(const_cast<S_WEIGHT_FIELD*>(w)); }

// The sub-field of entry i of a combiner (each entry relative to itself).
S_WEIGHT_FIELD* SubField(const S_WEIGHT_FIELD* w, int32_t i)
{
    // The count sits at +16 and the links start at +20. A link of 40 stored at image offset 120
    // leads to the record at 160, which is how ValidateField resolves it too.
    const int32_t* entries = reinterpret_cast<const int32_t*>(w->Bytes() + 20);
    return RefGet<S_WEIGHT_FIELD>(entries[i]);
}

void BindFalloffOnce(S_FALLOFF* f)
{
    // A falloff that already has a row is left alone, so binding the field again only refreshes
    // its placement.
    if (f->header.nRow == 0)
        S_FALLOFF::Bind(f);
}

// Cylinder and plane: centre and axis from the context where the offsets name them, else from
// the placement's rows 3 and 1.
void PlaceAxis(S_WEIGHT_FIELD* w, const uint8_t* context, bool defaults)
{
    // Layout used here: working centre at +16, working axis at +32, placement matrix at +48,
    // context offsets of point and direction at +112 and +116. An offset of 0 or less means the
    // context supplies nothing. With defaults false, such a value keeps what an earlier Bind
    // stored.
    uint8_t* b = w->Bytes();
    S_MATRIX44 m;
    std::memcpy(&m, b + 48, 64);
    const int32_t pointOff = IntAt(b, 112);
    const int32_t dirOff = IntAt(b, 116);
    if (pointOff > 0 && context) {
        const S_VECTOR4 p = VectorAt(context, uint32_t(pointOff));
        // Row-vector transform: the translation in row 3 is scaled by p.w, so a point with w = 1
        // is moved by it and one with w = 0 is not.
        const S_VECTOR4 c = {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + p.w * m.m[3][0],
                             p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + p.w * m.m[3][1],
                             p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + p.w * m.m[3][2],
                             p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + p.w * m.m[3][3]};
        PutVector(b, 16, c);
    } else if (defaults) {
        PutVector(b, 16, VectorAt(b, 48 + 48));
    }
    if (dirOff > 0 && context) {
        const S_VECTOR4 d = VectorAt(context, uint32_t(dirOff));
        // A direction takes only the upper three rows, leaving translation out, and carries its
        // own w through. The result is not normalised.
        const S_VECTOR4 a = {d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0],
                             d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
                             d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2], d.w};
        PutVector(b, 32, a);
    } else if (defaults) {
        PutVector(b, 32, VectorAt(b, 48 + 16));
    }
}

} // namespace

float S_FALLOFF::Evaluate(float x) const
{
    if (!IsBound(header, kFalloffKindCount))
        return 0.0f;
    const float p0 = fFull, p1 = fFade;
    if (header.nKind == FO_STREAM) {
        float v = x;
        // The stream sees a context of just these four bytes, the distance x, matching the size of
        // 4 that ValidateFalloff passes when checking it.
        const S_EVAL_CONTEXT ctx{reinterpret_cast<uint8_t*>(&v), 4, nullptr};
        return EvaluateFloat(reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(this) + kFalloffStreamOffset), ctx);
    }
    if (x < p0)
        return 1.0f;
    // Distance past the full-strength zone. With fFull 2, fFade 4 and x 3, u is 1: linear gives
    // 0.75, smooth 0.84375 and hyperbolic 0.8. FO_STEP lands in the default case and gives 0 from
    // fFull onward.
    const float u = x - p0;
    switch (header.nKind) {
    case FO_LINEAR: return u < p1 ? 1.0f - u / p1 : 0.0f;
    case FO_EXPONENTIAL: return std::exp(-u / p1);
    case FO_SMOOTH: {
        // Written as a negated comparison so that a NaN distance also ends in 0 instead of passing
        // through the polynomial.
        if (!(u < p1))
            return 0.0f;
        const float a = 1.0f - u / p1;
        return (3.0f - 2.0f * a) * a * a;
    }
    case FO_HYPERBOLIC: return p1 / (p1 + u);
    default: return 0.0f;
    }
}

void S_FALLOFF::Bind(S_FALLOFF* record)
{
    const int32_t k = record->header.nKind;
    record->header.nRow = k >= 0 && k < kFalloffKindCount ? k + 1 : 0;
}

void S_FALLOFF::Unbind(S_FALLOFF* record) { record->header.nRow = 0; }

float S_WEIGHT_FIELD::Evaluate(const S_VECTOR4& pt) const
{
    if (!IsBound(header, kWeightFieldKindCount))
        return 0.0f;
    const uint8_t* b = Bytes();
    const int32_t kind = header.nKind;
    if (kind <= WF_AVERAGE) {
        const int32_t n = IntAt(b, 16);
        float r = 0.0f;
        for (int32_t i = 0; i < n; ++i) {
            const float v = SubField(this, i)->Evaluate(pt);
            if (i == 0) {
                r = v;
            } else if (kind == WF_PRODUCT) {
                r *= v;
            } else if (kind == WF_MAX_ABS) {
                // Magnitudes are compared but the signed value is kept: -3 beats 2 here, and on
                // equal magnitudes the earlier sub-field stays.
                if (std::fabs(v) > std::fabs(r))
                    r = v;
            } else if (kind == WF_MIN_ABS) {
                if (std::fabs(v) < std::fabs(r))
                    r = v;
            } else {
                r += v;
            }
            // Once the running value is 0, no later factor or smaller magnitude is expected to
            // change it, so the remaining sub-fields are skipped.
            if ((kind == WF_PRODUCT || kind == WF_MIN_ABS) && r == 0.0f)
                return 0.0f;
        }
        // Validation refuses a count below 1, so the divisor is at least 1.
        return kind == WF_AVERAGE ? r / float(n) : r;
    }
    const S_FALLOFF* f = EmbeddedFalloff(this);
    // Bind and Update have already run the falloff and stored its weight at +16, so the point
    // plays no part.
    if (kind == WF_CONSTANT)
        return FloatAt(b, 16);
    const S_VECTOR4 c = VectorAt(b, 16);
    const S_VECTOR4 u = {pt.x - c.x, pt.y - c.y, pt.z - c.z, 0.0f};
    if (kind == WF_SPHERE)
        return f->Evaluate(std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z));
    const S_VECTOR4 a = VectorAt(b, 32);
    // Signed distance along the axis, a true distance only when the axis has unit length. For a
    // plane, points behind the centre give negative values, which a falloff with fFull of 0 or
    // more weighs as 1, unless it is a stream.
    const float d = a.x * u.x + a.y * u.y + a.z * u.z;
    if (kind == WF_PLANE)
        return f->Evaluate(d);
    // Removing the part along the axis leaves the radial offset, so the cylinder has no ends.
    const S_VECTOR4 r = {u.x - a.x * d, u.y - a.y * d, u.z - a.z * d, 0.0f};
    return f->Evaluate(std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z));
}

void S_WEIGHT_FIELD::Update(const uint8_t* context)
{
    if (!IsBound(header, kWeightFieldKindCount))
        return;
    uint8_t* b = Bytes();
    switch (header.nKind) {
    case WF_SPHERE: {
        const int32_t off = IntAt(b, 48);
        if (off > 0 && context) {
            const S_VECTOR4 base = VectorAt(b, 32), d = VectorAt(context, uint32_t(off));
            // The sum starts from the stored centre at +32, not the working one at +16, so
            // repeated updates do not accumulate the offset.
            PutVector(b, 16, {base.x + d.x, base.y + d.y, base.z + d.z, base.w + d.w});
        }
        break;
    }
    case WF_CYLINDER:
    case WF_PLANE: PlaceAxis(this, context, false); break;
    case WF_CONSTANT: {
        const float w = EmbeddedFalloff(this)->Evaluate(context ? FloatAt(context, 16) : 0.0f);
        std::memcpy(b + 16, &w, 4);
        break;
    }
    default:
        for (int32_t i = 0; i < IntAt(b, 16); ++i)
            SubField(this, i)->Update(context);
        break;
    }
}

void S_WEIGHT_FIELD::Bind(S_WEIGHT_FIELD* w, const uint8_t* context)
{
    const int32_t kind = w->header.nKind;
    if (kind < 0 || kind >= kWeightFieldKindCount)
        return;
    uint8_t* b = w->Bytes();
    switch (kind) {
    case WF_SPHERE: {
        S_VECTOR4 c = VectorAt(b, 32);
        const int32_t off = IntAt(b, 48);
        if (off > 0 && context) {
            const S_VECTOR4 d = VectorAt(context, uint32_t(off));
            c = {c.x + d.x, c.y + d.y, c.z + d.z, c.w + d.w};
        }
        PutVector(b, 16, c);
        BindFalloffOnce(EmbeddedFalloff(w));
        break;
    }
    case WF_CYLINDER:
    case WF_PLANE:
        PlaceAxis(w, context, true);
        BindFalloffOnce(EmbeddedFalloff(w));
        break;
    case WF_CONSTANT: {
        S_FALLOFF* f = EmbeddedFalloff(w);
        // The falloff must be bound before it is evaluated on the next line, since an unbound one
        // would store a weight of 0.
        BindFalloffOnce(f);
        const float v = f->Evaluate(context ? FloatAt(context, 16) : 0.0f);
        std::memcpy(b + 16, &v, 4);
        break;
    }
    default:
        for (int32_t i = 0; i < IntAt(b, 16); ++i)
            Bind(SubField(w, i), context);
        break;
    }
    // Set after the sub-fields and falloff are bound; until then Evaluate yields 0 and Update does
    // nothing.
    w->header.nRow = kind + 1;
}

void S_WEIGHT_FIELD::Unbind(S_WEIGHT_FIELD* w)
{
    const int32_t kind = w->header.nKind;
    uint8_t* b = w->Bytes();
    if (kind >= WF_PRODUCT && kind <= WF_AVERAGE) {
        for (int32_t i = 0; i < IntAt(b, 16); ++i) {
            S_WEIGHT_FIELD* sub = SubField(w, i);
            // Unbind leaves its record's own row untouched, so the combiner clears it for the
            // sub-field. The test also means a sub-field linked twice is unbound once.
            if (sub->header.nRow != 0) {
                Unbind(sub);
                sub->header.nRow = 0;
            }
        }
        return;
    }
    if (kind == WF_SPHERE)
        PutVector(b, 16, VectorAt(b, 32));
    else if (kind == WF_CYLINDER || kind == WF_PLANE)
        PlaceAxis(w, nullptr, true);
    if (S_FALLOFF* f = EmbeddedFalloff(w))
        S_FALLOFF::Unbind(f);
}

uint32_t ValidateFalloff(const uint8_t* image, uint32_t imageSize, uint32_t offset)
{
    if (!image || (offset & 3u) || uint64_t(offset) + sizeof(S_FALLOFF) > imageSize)
        return 0;
    const int32_t kind = IntAt(image, offset + 4);
    if (kind < 0 || kind >= kFalloffKindCount)
        return 0;
    if (kind == FO_STREAM) {
        const uint32_t words = ValidateEffectStream(image, imageSize, offset + kFalloffStreamOffset, EEvalType::Float, 4);
        // The size includes the stream behind the fixed 28 bytes: three words give 28 + 12 = 40.
        return words ? kFalloffStreamOffset + 4 * words : 0;
    }
    const float fade = FloatAt(image, offset + 20);
    // The other kinds divide by the fade width, so it must be positive; the negated test refuses
    // NaN as well. FO_STEP does not use it.
    if (kind != FO_STEP && !(fade > 0.0f))
        return 0;
    return sizeof(S_FALLOFF);
}

namespace {

// budget: records still allowed to be visited, so shared sub-fields cannot multiply the work.
// The sub-fields a combiner links join spans.
uint32_t ValidateField(const uint8_t* image, uint32_t imageSize, uint32_t offset, uint32_t ctx, uint32_t depth,
                       uint32_t& budget, CRecordSpans& spans)
{
    if (budget == 0)
        return 0;
    --budget;
    if (depth >= kWeightFieldMaxDepth || (offset & 3u) || uint64_t(offset) + 16 > imageSize)
        return 0;
    const int32_t kind = IntAt(image, offset + 4);
    auto contextRead = [&](uint32_t at, uint32_t bytes) {
        const int32_t o = IntAt(image, offset + at);
        // An offset of 0 or less reads nothing and passes. With a 64-byte context, a 16-byte read
        // at 48 fits and one at 52 is refused.
        return o <= 0 || uint64_t(uint32_t(o)) + bytes <= ctx;
    };
    auto withFalloff = [&](uint32_t at) -> uint32_t {
        const uint32_t f = ValidateFalloff(image, imageSize, offset + at);
        return f ? at + f : 0;
    };
    switch (kind) {
    case WF_PRODUCT:
    case WF_MAX_ABS:
    case WF_MIN_ABS:
    case WF_AVERAGE: {
        if (uint64_t(offset) + 20 > imageSize)
            return 0;
        const int32_t n = IntAt(image, offset + 16);
        if (n < 1 || uint64_t(offset) + 20 + 4ull * uint32_t(n) > imageSize)
            return 0;
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t at = offset + 20 + 4 * uint32_t(i);
            // Links are signed and may point backwards, so the target is computed in 64 bits,
            // where it cannot wrap before the range test.
            const int64_t target = int64_t(at) + IntAt(image, at);
            const int32_t rel = IntAt(image, at);
            if (rel == 0 || target < 0 || uint64_t(target) >= imageSize ||
                !spans.Add(uint64_t(target),
                           ValidateField(image, imageSize, uint32_t(target), ctx, depth + 1, budget, spans), RK_WEIGHT))
                return 0;
        }
        // Covers only the combiner's own table, 32 bytes for three links; the sub-fields are
        // recorded as separate spans.
        return 20 + 4 * uint32_t(n);
    }
    case WF_SPHERE:
        if (uint64_t(offset) + kSphereFalloffOffset > imageSize || !contextRead(48, 16))
            return 0;
        return withFalloff(kSphereFalloffOffset);
    case WF_CYLINDER:
    case WF_PLANE:
        if (uint64_t(offset) + kCylinderFalloffOffset > imageSize || !contextRead(112, 16) || !contextRead(116, 16))
            return 0;
        return withFalloff(kCylinderFalloffOffset);
    case WF_CONSTANT:
        // Bind and Update read a float at context +16, which needs 20 bytes.
        if (ctx < 20)
            return 0;
        return withFalloff(kConstantFalloffOffset);
    default: return 0;
    }
}

} // namespace

uint32_t ValidateWeightField(const uint8_t* image, uint32_t imageSize, uint32_t offset, uint32_t contextSize,
                             CRecordSpans* spans)
{
    if (!image)
        return 0;
    // Shared by the whole walk and charged per visit, so a sub-field reached through two links
    // costs two.
    uint32_t budget = 1024;
    if (spans)
        return ValidateField(image, imageSize, offset, contextSize, 0, budget, *spans);
    CRecordSpans own;
    // The root joins the list only here. A caller passing its own spans has to add the root and
    // call Apart itself.
    const uint32_t size = own.Add(offset, ValidateField(image, imageSize, offset, contextSize, 0, budget, own), RK_WEIGHT);
    return size && own.Apart() ? size : 0;
}

} // namespace qel2
