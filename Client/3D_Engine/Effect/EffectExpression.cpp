/*
 * Runs expressions stored as streams of 32-bit words: an operation index, then its operands, which
 * can be expressions themselves. A dispatcher per result type (float, vector, matrix, angle,
 * statement, object) reads the index and calls the handler at that place in its table, and
 * handlers call the dispatchers again for their operands. One cursor, passed by reference, runs
 * through this recursion, so a handler must consume exactly its own words even on a path that
 * discards the value. Loads read from a context of bytes, nested operations swap that context for
 * another record, and statements leave values in one shared set of registers for later
 * expressions.
 */
#include "EffectExpression.h"

#include "EffectEmitterVolume.h"
#include "EffectNoise.h"
#include "EffectStreamWalk.h"
#include "Client/3D_Engine/Scene/EngineMath.h"

#include <cmath>
#include <cstring>

namespace qel2 {

namespace {

using Cursor = const uint32_t*&;
using FloatOp = float (*)(Cursor, const S_EVAL_CONTEXT&);
using VectorOp = const S_VECTOR4* (*)(Cursor, const S_EVAL_CONTEXT&, S_VECTOR4*);
using MatrixOp = const S_MATRIX44* (*)(Cursor, const S_EVAL_CONTEXT&, S_MATRIX44*);
using AngleOp = void (*)(Cursor, const S_EVAL_CONTEXT&, float*, float*);
using StatementOp = void (*)(Cursor, const S_EVAL_CONTEXT&);
using ObjectOp = uint8_t* (*)(Cursor, const S_EVAL_CONTEXT&);

// Declared ahead of their definitions because dispatchers and handlers call each other: the
// dispatchers need the tables, and the tables need handlers built on the dispatchers.
extern const FloatOp kFloatOps[kEvalFloatOps];
extern const VectorOp kVectorOps[kEvalVectorOps];
extern const MatrixOp kMatrixOps[kEvalMatrixOps];
extern const AngleOp kAngleOps[kEvalAngleOps];
extern const StatementOp kStatementOps[kEvalStatementOps];
extern const ObjectOp kObjectOps[kEvalObjectOps];

// Slots 0-3 hold single vectors; slots 4-7 and 8-11 hold the rows of matrix registers 0 and 1. The
// set is shared by all evaluations, and a stored value stays until something overwrites it.
S_VECTOR4 g_aRegisters[12];

// Answers for vector and matrix reads that fail. They are returned by address, so they have to
// outlive the evaluation.
const S_VECTOR4 kZeroVector = {0.0f, 0.0f, 0.0f, 0.0f};
const S_MATRIX44 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

inline uint32_t U32(Cursor c) { return *c++; }
inline int32_t I32(Cursor c) { return static_cast<int32_t>(*c++); }
inline float F32(Cursor c)
{
    // The word is copied bit for bit: it already holds a float's pattern, and a numeric conversion
    // would change it.
    float f;
    std::memcpy(&f, c++, 4);
    return f;
}

// A context read of `bytes` at offset o, or null when it leaves the context.
inline const uint8_t* At(const S_EVAL_CONTEXT& x, uint32_t o, uint32_t bytes)
{
    // The sum is made in 64 bits, so an offset near the top of the 32-bit range cannot wrap round
    // and pass. With a size of 16, a 4-byte read at 12 passes and one at 13 gives null.
    return uint64_t(o) + bytes <= x.size ? x.base + o : nullptr;
}
inline float LoadFloat(const S_EVAL_CONTEXT& x, uint32_t o)
{
    // Stays 0 when the offset lies outside the context.
    float f = 0.0f;
    if (const uint8_t* p = At(x, o, 4))
        std::memcpy(&f, p, 4);
    return f;
}
inline const S_VECTOR4* LoadVector(const S_EVAL_CONTEXT& x, uint32_t o)
{
    // Gives a pointer into the context itself, not a copy, so the result lasts only as long as
    // those bytes do.
    const uint8_t* p = At(x, o, 16);
    return p ? reinterpret_cast<const S_VECTOR4*>(p) : &kZeroVector;
}

// Handler indexes of the operand forms most operations end in (a constant, a context load),
// evaluated in the dispatch itself rather than through a handler call; each gives what its
// handler in the table gives.
constexpr uint32_t kFloatConstOp = 0;
// These numbers must stay equal to the places of OpConst, OpLoad and VLoad in their tables; if an
// entry there moves, the dispatch would go on treating the old number as a constant or a load.
constexpr uint32_t kFloatLoadOp = 1;
constexpr uint32_t kVectorLoadOp = 2;

// Unchecked index reads would run off the table; the validator refuses such streams, and a
// stream that was not checked gets the neutral value of its type instead.
inline float F(Cursor c, const S_EVAL_CONTEXT& x)
{
    // Works on a local copy and writes the caller's cursor once per path, before any handler runs.
    const uint32_t* p = c;
    const uint32_t op = p[0];
    if (op == kFloatLoadOp) {
        c = p + 2;
        return LoadFloat(x, p[1]);
    }
    if (op == kFloatConstOp) {
        c = p + 2;
        float f;
        std::memcpy(&f, p + 1, 4);
        return f;
    }
    // Handlers expect the cursor on their first operand word, just past the index. An index
    // outside the table consumes only its own word.
    c = p + 1;
    return op < kEvalFloatOps ? kFloatOps[op](c, x) : 0.0f;
}
// The result may be buf, but also an address in the context, the constant data or the registers,
// in which case buf is left unwritten. Callers therefore have to use the returned pointer, or
// require an operand that fills the buffer.
inline const S_VECTOR4* V(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    const uint32_t* p = c;
    const uint32_t op = p[0];
    if (op == kVectorLoadOp) {
        c = p + 2;
        return LoadVector(x, p[1]);
    }
    c = p + 1;
    return op < kEvalVectorOps ? kVectorOps[op](c, x, buf) : &kZeroVector;
}
// Follows the same rule as V: the matrix is where the returned pointer says, which need not be
// buf.
inline const S_MATRIX44* M(Cursor c, const S_EVAL_CONTEXT& x, S_MATRIX44* buf)
{
    const uint32_t op = *c++;
    return op < kEvalMatrixOps ? kMatrixOps[op](c, x, buf) : &kIdentity;
}
// Gives an angle as its cosine and sine, in that order, so operations that turn things need no
// trigonometry of their own. The neutral answer, 1 and 0, is the zero angle.
inline void A(Cursor c, const S_EVAL_CONTEXT& x, float* co, float* si)
{
    const uint32_t op = *c++;
    if (op < kEvalAngleOps)
        kAngleOps[op](c, x, co, si);
    else
        *co = 1.0f, *si = 0.0f;
}
// Statements yield no value; their effect is what they leave in the registers. An unknown index
// does nothing.
inline void S(Cursor c, const S_EVAL_CONTEXT& x)
{
    const uint32_t op = *c++;
    if (op < kEvalStatementOps)
        kStatementOps[op](c, x);
}
inline uint8_t* O(Cursor c, const S_EVAL_CONTEXT& x)
{
    const uint32_t op = *c++;
    return op < kEvalObjectOps ? kObjectOps[op](c, x) : nullptr;
}

// The context a Relative operation names: the record at the slot's address plus the offset
// stored in the slot, when it lies inside the caller's bounds.
bool RelativeContext(const S_EVAL_CONTEXT& x, uint32_t o, S_EVAL_CONTEXT& out)
{
    // The slot itself must lie in the current context, while the record it names is tested against
    // the bounds, which can reach beyond that context.
    const uint8_t* slot = At(x, o, 4);
    if (!slot || !x.bounds)
        return false;
    // The offset is signed and counts from the slot, not from the base: a slot at 0x20 holding
    // 0x10 names the record at base + 0x30, and a negative value names one before the slot.
    int32_t d;
    std::memcpy(&d, slot, 4);
    uint8_t* c = x.base + o + d;
    // The new size runs to the end of the bounded region, not to the end of the record, whose own
    // length is not known here. Zero means the address is outside and the context must not be
    // used.
    out.size = x.bounds->Available(c);
    out.base = c;
    out.bounds = x.bounds;
    return out.size != 0;
}
// The context an Indirect operation names: the record the reference slot at o refers to
// (0 = none), inside the caller's bounds.
bool IndirectContext(const S_EVAL_CONTEXT& x, uint32_t o, S_EVAL_CONTEXT& out)
{
    const uint8_t* slot = At(x, o, 4);
    if (!slot)
        return false;
    // The zero test is the one difference from the relative form, where 0 would name the slot
    // itself.
    int32_t d;
    std::memcpy(&d, slot, 4);
    if (d == 0)
        return false;
    return RelativeContext(x, o, out);
}

using NestedContext = bool (*)(const S_EVAL_CONTEXT&, uint32_t, S_EVAL_CONTEXT&);

// Relative and Indirect forms of every kind: reads the slot offset and makes the named record's
// context. When the record does not lie inside the caller's bounds, the nested expression is
// stepped over unevaluated and the caller answers its kind's empty value.
template <NestedContext kContext>
inline bool EnterNested(Cursor c, const S_EVAL_CONTEXT& x, EEvalType type, S_EVAL_CONTEXT& inner)
{
    // Reading the slot offset moves the cursor to the nested expression, so evaluating it and
    // skipping it start from the same word.
    if (kContext(x, U32(c), inner))
        return true;
    // Without this step the enclosing operation would read its next operand from the middle of the
    // skipped expression.
    c = SkipEffectExpression(c, type);
    return false;
}

// Uses x, y and z only; w has no part in lengths, projections or angles.
float Dot3(const S_VECTOR4& a, const S_VECTOR4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// ---------------------------------------------------------------------------------------------
// Case blocks: entries of (threshold, length, result), then the default. Returns the cursor of
// the chosen result expression and sets the caller's cursor past the block.
const uint32_t* ChooseCase(Cursor c, const S_EVAL_CONTEXT& x, bool dynamic)
{
    // Layout: the tested value, the entry count n, the block's length k in words, then the block.
    // The first threshold greater than the value wins: with thresholds 1 and 3, a value of 0.5
    // takes the first result, 1 takes the second and 3 takes the default. A NaN value fails every
    // comparison and takes the default.
    const float v = F(c, x);
    const uint32_t n = U32(c);
    const uint32_t k = U32(c);
    // The search runs on its own cursor p, while the caller's cursor jumps the whole block at
    // once, so it ends in the same place whichever result is chosen.
    const uint32_t* p = c;
    c += k;
    for (uint32_t i = 0; i < n; ++i) {
        // Dynamic thresholds are expressions and are evaluated only up to the first match; fixed
        // ones are plain floats.
        const float t = dynamic ? F(p, x) : F32(p);
        const uint32_t len = U32(p);
        if (t > v)
            return p;
        // The length word lets a rejected result be passed over without evaluating it, so its
        // statements and random draws do not happen.
        p += len;
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// Float operations.
float OpConst(Cursor c, const S_EVAL_CONTEXT&) { return F32(c); }
float OpLoad(Cursor c, const S_EVAL_CONTEXT& x) { return LoadFloat(x, U32(c)); }
float OpRandom(Cursor c, const S_EVAL_CONTEXT&)
{
    // Each evaluation makes a new draw, so the same stream can give a different value every time
    // it runs.
    const float a = F32(c);
    const float b = F32(c);
    return a + b * RandomSigned();
}
float OpNoise(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float v = F(c, x);
    const float s = F32(c);
    const uint32_t n = U32(c);
    // The octave count comes from the stream, so it is capped to limit the work. The comparison is
    // made unsigned, before the conversion to int, so a huge count is capped rather than turned
    // negative.
    return FractalNoise(s * v, int(n < kEvalMaxOctaves ? n : kEvalMaxOctaves));
}
float OpSignedNoise(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float v = F(c, x);
    const float s = F32(c);
    const uint32_t n = U32(c);
    return SignedFractalNoise(s * v, int(n < kEvalMaxOctaves ? n : kEvalMaxOctaves));
}
float OpLet(Cursor c, const S_EVAL_CONTEXT& x)
{
    // The value becomes a context of its own, 4 bytes long. The body reads it as a load at offset
    // 0; a load at any other offset gives 0, and the outer context is out of its reach.
    float a = F(c, x);
    S_EVAL_CONTEXT inner{reinterpret_cast<uint8_t*>(&a), 4, x.bounds};
    return F(c, inner);
}
float OpCombine(Cursor c, const S_EVAL_CONTEXT& x)
{
    const uint32_t n = U32(c);
    float values[8] = {};
    // Value i is read by the body as a load at offset 4 * i, so offset 12 gives the fourth.
    // Operands past the eighth are still evaluated, because the cursor has to pass them, but their
    // values are dropped; slots not filled read as 0.
    for (uint32_t i = 0; i < n; ++i) {
        const float v = F(c, x);
        if (i < 8)
            values[i] = v;
    }
    S_EVAL_CONTEXT inner{reinterpret_cast<uint8_t*>(values), sizeof(values), x.bounds};
    return F(c, inner);
}
float OpNeg(Cursor c, const S_EVAL_CONTEXT& x) { return -F(c, x); }

// a modulo p into [0, p) in one step: the wrap loops of the stored form never end once a / p is
// large. A modulus that is not positive gives 0.
float Modulo(float a, float p)
{
    // Written as a negated test so that a NaN modulus is refused too.
    if (!(p > 0.0f))
        return 0.0f;
    // Done in double to keep the quotient accurate. A negative value wraps upwards: -0.5 modulo 2
    // is -0.5 - 2 * (-1) = 1.5.
    float v = static_cast<float>(double(a) - double(p) * std::floor(double(a) / double(p)));
    if (v < 0.0f)
        v += p;
    // Narrowing to float can round up to p itself: -1e-9 modulo 1 is just under 1 in double but
    // exactly 1 as a float, and becomes 0 here.
    if (v >= p)
        v -= p;
    // A value still out of range after both corrections becomes 0, while NaN is passed on so that
    // a bad input stays visible in the result.
    return (v >= 0.0f && v < p) || v != v ? v : 0.0f;
}
float OpMod(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float a = F(c, x);
    const float m = F(c, x);
    // The sign of an evaluated modulus is dropped, so -2 wraps like 2. The constant form below
    // passes its modulus as it stands, and a negative one gives 0.
    return Modulo(a, std::fabs(m));
}
float OpModConst(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float a = F(c, x);
    return Modulo(a, F32(c));
}
float OpAdd(Cursor c, const S_EVAL_CONTEXT& x)
{
    // The first operand is stored before the second is read. Both move the same cursor, and C++
    // does not fix the order of two calls inside one sum, so a single expression could swap them.
    const float a = F(c, x);
    return a + F(c, x);
}
float OpAddConst(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float a = F(c, x);
    return a + F32(c);
}
float OpSub(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float a = F(c, x);
    return a - F(c, x);
}
float OpMul(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float a = F(c, x);
    return a * F(c, x);
}
float OpMulConst(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float a = F(c, x);
    return a * F32(c);
}
float OpDiv(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float a = F(c, x);
    return a / F(c, x);
}
float OpSum(Cursor c, const S_EVAL_CONTEXT& x)
{
    const uint32_t n = U32(c);
    // The first term is read whatever the count says, so counts of 0 and 1 both consume one
    // operand.
    float s = F(c, x);
    for (uint32_t i = 1; i < n; ++i)
        s += F(c, x);
    return s;
}
float OpProduct(Cursor c, const S_EVAL_CONTEXT& x)
{
    const uint32_t n = U32(c);
    // As in OpSum, one factor is consumed even for a count of 0.
    float s = F(c, x);
    for (uint32_t i = 1; i < n; ++i)
        s *= F(c, x);
    return s;
}
float OpSquare(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float a = F(c, x);
    return a * a;
}
float OpCube(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float a = F(c, x);
    return a * a * a;
}
float OpPolynomial(Cursor c, const S_EVAL_CONTEXT& x)
{
    // Coefficients are stored from the constant term upwards, and power carries v to the i-th. For
    // v = 2 and coefficients 1, 3, 5 the sum is 1 + 3 * 2 + 5 * 4 = 27.
    const uint32_t n = U32(c);
    const float v = F(c, x);
    float sum = F32(c);
    float power = 1.0f;
    for (uint32_t i = 1; i < n; ++i) {
        power *= v;
        sum += F32(c) * power;
    }
    return sum;
}
float OpSqrt(Cursor c, const S_EVAL_CONTEXT& x) { return std::sqrt(F(c, x)); }
float OpSin(Cursor c, const S_EVAL_CONTEXT& x) { return std::sin(F(c, x)); }
float OpCos(Cursor c, const S_EVAL_CONTEXT& x) { return std::cos(F(c, x)); }
float OpTan(Cursor c, const S_EVAL_CONTEXT& x) { return std::tan(F(c, x)); }
float OpExp(Cursor c, const S_EVAL_CONTEXT& x) { return std::exp(F(c, x)); }
float OpLog(Cursor c, const S_EVAL_CONTEXT& x) { return std::log(F(c, x)); }
float OpIfNonNegative(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float v = F(c, x);
    const uint32_t k = U32(c);
    // The guarded expression runs on its own cursor, and the caller's moves past it by the stored
    // length in both cases. Only a value below zero skips it: -0 and NaN both evaluate the block.
    const uint32_t* block = c;
    c += k;
    if (v < 0.0f)
        return 0.0f;
    return F(block, x);
}
template <bool kDynamic> float OpChoose(Cursor c, const S_EVAL_CONTEXT& x)
{
    // p is a separate cursor inside the block; the caller's already stands behind it when the
    // chosen result is evaluated.
    const uint32_t* p = ChooseCase(c, x, kDynamic);
    return F(p, x);
}
constexpr FloatOp OpSelect = OpChoose<false>;
constexpr FloatOp OpSelectDynamic = OpChoose<true>;
float OpLinearTable(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float v = F(c, x);
    const uint32_t n = U32(c);
    // The table is n pairs of key and value, in ascending key order. The cursor passes all of it
    // here, before the first early return. Values before the first key or from the last key on are
    // held at the end values.
    const uint32_t* t = c;
    c += 2 * size_t(n);
    float t0, y0;
    std::memcpy(&t0, t, 4);
    std::memcpy(&y0, t + 1, 4);
    if (t0 > v)
        return y0;
    for (uint32_t i = 1; i < n; ++i) {
        float ti, yi;
        std::memcpy(&ti, t + 2 * i, 4);
        std::memcpy(&yi, t + 2 * i + 1, 4);
        if (ti > v) {
            float tp, yp;
            std::memcpy(&tp, t + 2 * i - 2, 4);
            std::memcpy(&yp, t + 2 * i - 1, 4);
            // The divisor is positive: the previous key was not greater than v and this one is.
            // For pairs (0, 10) and (2, 20), v = 0.5 gives 10 + 10 * 0.5 / 2 = 12.5. Two equal
            // keys make a step, since the search passes both.
            return yp + (yi - yp) * (v - tp) / (ti - tp);
        }
    }
    float yl;
    // The last value is word 2n - 1, which is word 3 for two pairs. A NaN input also ends here.
    std::memcpy(&yl, t + 2 * size_t(n) - 1, 4);
    return yl;
}
float OpCubicTable(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float v = F(c, x);
    const uint32_t n = U32(c);
    const uint32_t* t = c;
    // The table holds a start, n segments of five words and one closing value: 12 words for two
    // segments.
    c += 1 + 5 * size_t(n) + 1;
    float start;
    std::memcpy(&start, t, 4);
    if (start > v) {
        float first;
        // Word 2 is the first segment's constant coefficient, which is the curve's value at its
        // start, so inputs before the start hold that value.
        std::memcpy(&first, t + 2, 4);
        return first;
    }
    // Each segment: its end, then four coefficients, read only for the segment chosen.
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t* segment = t + 1 + 5 * size_t(i);
        float end;
        std::memcpy(&end, segment, 4);
        if (end > v) {
            float k[4];
            std::memcpy(k, segment + 1, sizeof(k));
            // The cubic is in the distance from the segment's own start, not in v. With a start of
            // 1, v = 1.5 and coefficients 1, 2, 0, 4, d is 0.5 and the result is 1 + 1 + 0 + 0.5 =
            // 2.5.
            const float d = v - start;
            return k[0] + k[1] * d + k[2] * d * d + k[3] * d * d * d;
        }
        // Segments store only their ends, so each one starts where the one before it stopped.
        start = end;
    }
    float end;
    // From the last end onwards the curve holds the closing value stored after the segments.
    std::memcpy(&end, t + 1 + 5 * size_t(n), 4);
    return end;
}
float OpLoadRatio3(Cursor c, const S_EVAL_CONTEXT& x)
{
    // The operand words here are bare context offsets with no operation index, so they are loaded
    // directly and not dispatched. Separate statements keep the stream order, with the divisor
    // last.
    const float a = LoadFloat(x, U32(c));
    const float b = LoadFloat(x, U32(c));
    const float d = LoadFloat(x, U32(c));
    return a * b / d;
}
float OpLoadRatio5(Cursor c, const S_EVAL_CONTEXT& x)
{
    float v[5];
    // Stream order decides each load's part: the first three are multiplied and the last two
    // divide.
    for (float& f : v)
        f = LoadFloat(x, U32(c));
    return v[0] * v[1] * v[2] / (v[3] * v[4]);
}
float OpLoadRatio7(Cursor c, const S_EVAL_CONTEXT& x)
{
    float v[7];
    // Four factors come first, then three divisors.
    for (float& f : v)
        f = LoadFloat(x, U32(c));
    return v[0] * v[1] * v[2] * v[3] / (v[4] * v[5] * v[6]);
}
float OpMax(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float a = F(c, x);
    const float b = F(c, x);
    // Both operands are evaluated in every case, since the cursor must pass them. If either is NaN
    // the comparison fails, so this gives the first operand, whereas OpMin gives the second.
    return b > a ? b : a;
}
float OpMaxConst(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float a = F(c, x);
    const float k = F32(c);
    return k > a ? k : a;
}
float OpMin(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float a = F(c, x);
    const float b = F(c, x);
    return b > a ? a : b;
}
float OpMinConst(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float a = F(c, x);
    const float k = F32(c);
    return k > a ? a : k;
}
float OpLength(Cursor c, const S_EVAL_CONTEXT& x)
{
    S_VECTOR4 b;
    const S_VECTOR4& v = *V(c, x, &b);
    return std::sqrt(Dot3(v, v));
}
float OpLengthSquared(Cursor c, const S_EVAL_CONTEXT& x)
{
    S_VECTOR4 b;
    const S_VECTOR4& v = *V(c, x, &b);
    return Dot3(v, v);
}
float OpDot(Cursor c, const S_EVAL_CONTEXT& x)
{
    S_VECTOR4 b1, b2;
    const S_VECTOR4& a = *V(c, x, &b1);
    return Dot3(a, *V(c, x, &b2));
}
float DistanceSquared(Cursor c, const S_EVAL_CONTEXT& x)
{
    S_VECTOR4 b1, b2;
    const S_VECTOR4& a = *V(c, x, &b1);
    const S_VECTOR4& b = *V(c, x, &b2);
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
float OpDistance(Cursor c, const S_EVAL_CONTEXT& x) { return std::sqrt(DistanceSquared(c, x)); }
float OpDistanceSquared(Cursor c, const S_EVAL_CONTEXT& x) { return DistanceSquared(c, x); }
float OpDoThen(Cursor c, const S_EVAL_CONTEXT& x)
{
    // The statement runs first, so the value expression can read the registers it has just set.
    S(c, x);
    return F(c, x);
}
template <NestedContext kContext> float OpNested(Cursor c, const S_EVAL_CONTEXT& x)
{
    S_EVAL_CONTEXT inner;
    // A record that is absent or out of bounds gives 0, with the cursor still moved past the
    // nested expression.
    return EnterNested<kContext>(c, x, EEvalType::Float, inner) ? F(c, inner) : 0.0f;
}
constexpr FloatOp OpRelative = OpNested<RelativeContext>;
constexpr FloatOp OpIndirect = OpNested<IndirectContext>;
float OpHarmonics(Cursor c, const S_EVAL_CONTEXT& x)
{
    const float v = F(c, x);
    const float f = F32(c);
    const uint32_t n = U32(c);
    const float a = F32(c);
    const float b = F32(c);
    // Only the first term calls sin and cos. Each later one doubles the angle and halves the
    // weight: three terms use f * v, 2 * f * v and 4 * f * v with weights 1, 0.5 and 0.25. A count
    // of 0 still gives the first term.
    float s = std::sin(f * v), co = std::cos(f * v);
    float sum = a * s + b * co;
    float w = 1.0f;
    const uint32_t terms = n < kEvalMaxHarmonics ? n : kEvalMaxHarmonics;
    for (uint32_t k = 1; k < terms; ++k) {
        // Both double-angle values are worked out from the old pair before either is replaced;
        // updating s first would spoil the cosine.
        const float s2 = 2.0f * s * co;
        const float c2 = 2.0f * co * co - 1.0f;
        s = s2, co = c2;
        w *= 0.5f;
        sum += w * (a * s + b * co);
    }
    return sum;
}

// An entry's place is its operation number in stored streams, so moving or inserting one changes
// what existing streams mean. The dispatch tests against the declared size, and a list shorter
// than that would leave null handlers at the end.
const FloatOp kFloatOps[kEvalFloatOps] = {
    OpConst, OpLoad, OpRandom, OpNoise, OpSignedNoise, OpLet, OpCombine, OpNeg,
    OpMod, OpModConst, OpAdd, OpAddConst, OpSub, OpMul, OpMulConst, OpDiv,
    OpSum, OpProduct, OpSquare, OpCube, OpPolynomial, OpSqrt, OpSin, OpCos,
    OpTan, OpExp, OpLog, OpIfNonNegative, OpSelect, OpSelectDynamic, OpLinearTable, OpCubicTable,
    OpLoadRatio3, OpLoadRatio5, OpLoadRatio7, OpMax, OpMaxConst, OpMin, OpMinConst, OpLength,
    OpLengthSquared, OpDot, OpDistance, OpDistanceSquared, OpDoThen, OpRelative, OpHarmonics, OpIndirect,
};

// ---------------------------------------------------------------------------------------------
// Vector operations.
const S_VECTOR4* VCopy(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    // Forces the value into the caller's buffer. Loads, constants and registers answer with a
    // pointer elsewhere, which is no use where the buffer is the destination, as in register
    // stores and MRows.
    S_VECTOR4 t;
    *buf = *V(c, x, &t);
    return buf;
}
const S_VECTOR4* VConst(Cursor c, const S_EVAL_CONTEXT&, S_VECTOR4*)
{
    // The link is a signed byte distance from its own word, so that address is kept before the
    // cursor moves on. The vector is used in place and not copied: -32 names the one starting 32
    // bytes before the link.
    const uint32_t* link = c;
    const int32_t l = I32(c);
    return reinterpret_cast<const S_VECTOR4*>(reinterpret_cast<const uint8_t*>(link) + l);
}
const S_VECTOR4* VLoad(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4*) { return LoadVector(x, U32(c)); }
const S_VECTOR4* VNormalize(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    S_VECTOR4 t;
    const S_VECTOR4 a = *V(c, x, &t);
    // The length comes from x, y and z, and w passes through unscaled: (3, 4, 0, 1) becomes (0.6,
    // 0.8, 0, 1).
    const float r = 1.0f / std::sqrt(Dot3(a, a));
    *buf = {a.x * r, a.y * r, a.z * r, a.w};
    return buf;
}
const S_VECTOR4* VAdd(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    S_VECTOR4 t1, t2;
    // Operands are copied out at once. The returned pointer may be a register, and evaluating the
    // next operand can run a statement that overwrites it.
    const S_VECTOR4 a = *V(c, x, &t1);
    const S_VECTOR4 b = *V(c, x, &t2);
    *buf = {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    return buf;
}
const S_VECTOR4* VSub(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    S_VECTOR4 t1, t2;
    const S_VECTOR4 a = *V(c, x, &t1);
    const S_VECTOR4 b = *V(c, x, &t2);
    *buf = {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    return buf;
}
template <bool kDynamic> const S_VECTOR4* VWeightedSum(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    const uint32_t n = U32(c);
    S_VECTOR4 sum = {0, 0, 0, 0};
    // At least one term is read, even for a count of 0. The weight follows its vector, as an
    // expression or a plain float, and applies to w as well: (2, 0, 0, 1) at 0.25 plus (4, 0, 0,
    // 1) at 0.75 is (3.5, 0, 0, 1).
    for (uint32_t i = 0; i < (n ? n : 1); ++i) {
        S_VECTOR4 t;
        const S_VECTOR4 u = *V(c, x, &t);
        const float w = kDynamic ? F(c, x) : F32(c);
        sum = {sum.x + w * u.x, sum.y + w * u.y, sum.z + w * u.z, sum.w + w * u.w};
    }
    *buf = sum;
    return buf;
}
const S_VECTOR4* VScale(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    S_VECTOR4 t;
    const S_VECTOR4 a = *V(c, x, &t);
    const float s = F(c, x);
    *buf = {a.x * s, a.y * s, a.z * s, a.w * s};
    return buf;
}
const S_VECTOR4* VScaleConst(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    S_VECTOR4 t;
    const S_VECTOR4 a = *V(c, x, &t);
    const float s = F32(c);
    *buf = {a.x * s, a.y * s, a.z * s, a.w * s};
    return buf;
}
const S_VECTOR4* VCross(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    S_VECTOR4 t1, t2;
    const S_VECTOR4 a = *V(c, x, &t1);
    // Operand order sets the sign: x cross y is +z, and y cross x is -z. The result is a
    // direction, hence w = 0.
    const S_VECTOR4 b = *V(c, x, &t2);
    *buf = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
    return buf;
}
const S_VECTOR4* VTransform(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    S_VECTOR4 t;
    S_MATRIX44 tm;
    const S_VECTOR4 a = *V(c, x, &t);
    // The vector is a row on the left of the matrix, so row 3 is the translation and w scales it:
    // w = 1 moves a point, w = 0 leaves a direction unmoved.
    const S_MATRIX44& m = *M(c, x, &tm);
    *buf = {a.x * m.m[0][0] + a.y * m.m[1][0] + a.z * m.m[2][0] + a.w * m.m[3][0],
            a.x * m.m[0][1] + a.y * m.m[1][1] + a.z * m.m[2][1] + a.w * m.m[3][1],
            a.x * m.m[0][2] + a.y * m.m[1][2] + a.z * m.m[2][2] + a.w * m.m[3][2],
            a.x * m.m[0][3] + a.y * m.m[1][3] + a.z * m.m[2][3] + a.w * m.m[3][3]};
    return buf;
}
const S_VECTOR4* VProjectAxis(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    S_VECTOR4 t1, t2;
    const S_VECTOR4 a = *V(c, x, &t1);
    const S_VECTOR4 k = *V(c, x, &t2);
    return ProjectOntoAxis(buf, k, a);
}
const S_VECTOR4* VProjectLine(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    S_VECTOR4 t1, t2, t3;
    const S_VECTOR4 a = *V(c, x, &t1);
    const S_VECTOR4 k = *V(c, x, &t2);
    const S_VECTOR4 p = *V(c, x, &t3);
    const S_VECTOR4 d = {a.x - p.x, a.y - p.y, a.z - p.z, 0.0f};
    // k must have unit length, as the distance along the line is taken straight from the dot
    // product. For k = (0, 1, 0), p = (1, 0, 0) and a = (5, 3, 2), s is 3 and the result (1, 3,
    // 0).
    const float s = Dot3(k, d);
    *buf = {p.x + k.x * s, p.y + k.y * s, p.z + k.z * s, a.w};
    return buf;
}
const S_VECTOR4* VRejectAxis(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    S_VECTOR4 t1, t2;
    const S_VECTOR4 a = *V(c, x, &t1);
    const S_VECTOR4 k = *V(c, x, &t2);
    // Takes out the part of a along k, leaving what is perpendicular to it. This holds for a unit
    // k only; one of length 2 would remove four times that part.
    const float s = Dot3(k, a);
    *buf = {a.x - k.x * s, a.y - k.y * s, a.z - k.z * s, a.w};
    return buf;
}
const S_VECTOR4* VProjectPlane(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    S_VECTOR4 t1, t2, t3;
    const S_VECTOR4 a = *V(c, x, &t1);
    const S_VECTOR4 k = *V(c, x, &t2);
    const S_VECTOR4 p = *V(c, x, &t3);
    const S_VECTOR4 d = {a.x - p.x, a.y - p.y, a.z - p.z, 0.0f};
    // s is the height of a above the plane through p with unit normal k. With the numbers k = (0,
    // 1, 0), p = (1, 0, 0), a = (5, 3, 2), it is 3 and a drops to (5, 0, 2).
    const float s = Dot3(k, d);
    *buf = {p.x + d.x - k.x * s, p.y + d.y - k.y * s, p.z + d.z - k.z * s, a.w};
    return buf;
}
const S_VECTOR4* VMul(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    S_VECTOR4 t1, t2;
    const S_VECTOR4 a = *V(c, x, &t1);
    const S_VECTOR4 b = *V(c, x, &t2);
    *buf = {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    return buf;
}
const S_VECTOR4* VRotate(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    S_VECTOR4 t1, t2;
    const S_VECTOR4 a = *V(c, x, &t1);
    const S_VECTOR4 k = *V(c, x, &t2);
    float co, si;
    A(c, x, &co, &si);
    // RotateAboutAxis takes the sine before the cosine, the reverse of the order in A and
    // MatrixRotationAxis.
    return RotateAboutAxis(buf, a, k, si, co);
}
const S_VECTOR4* VRotateAbout(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    S_VECTOR4 t1, t2, t3;
    const S_VECTOR4 a = *V(c, x, &t1);
    const S_VECTOR4 k = *V(c, x, &t2);
    const S_VECTOR4 p = *V(c, x, &t3);
    float co, si;
    A(c, x, &co, &si);
    S_VECTOR4 r;
    // Turns the offset from the pivot p and adds the pivot back afterwards; a point lying on p
    // stays where it is.
    RotateAboutAxis(&r, {a.x - p.x, a.y - p.y, a.z - p.z, a.w}, k, si, co);
    *buf = {p.x + r.x, p.y + r.y, p.z + r.z, a.w};
    return buf;
}
const S_VECTOR4* VMake(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    const float vx = F(c, x);
    const float vy = F(c, x);
    const float vz = F(c, x);
    *buf = {vx, vy, vz, F32(c)};
    return buf;
}
const S_VECTOR4* VSpherical(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    // The first angle is the heading about y, the second the tilt away from +y. A tilt of 0 gives
    // (0, r, 0); heading 0 with a quarter-turn tilt gives (0, 0, r).
    float tc, ts, fc, fs;
    A(c, x, &tc, &ts);
    A(c, x, &fc, &fs);
    const float r = F(c, x);
    *buf = {r * ts * fs, r * fc, r * tc * fs, F32(c)};
    return buf;
}
const S_VECTOR4* VCylindrical(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    float tc, ts;
    // Stream order is heading, height, radius, then w as a plain float. A heading of 0 points
    // along +z, as in VSpherical.
    A(c, x, &tc, &ts);
    const float y = F(c, x);
    const float r = F(c, x);
    *buf = {r * ts, y, r * tc, F32(c)};
    return buf;
}
template <bool kDynamic> const S_VECTOR4* VChoose(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    const uint32_t* p = ChooseCase(c, x, kDynamic);
    return V(p, x, buf);
}
constexpr VectorOp VSelect = VChoose<false>;
constexpr VectorOp VSelectDynamic = VChoose<true>;
template <int kSlot> const S_VECTOR4* VRegister(Cursor, const S_EVAL_CONTEXT&, S_VECTOR4*)
{
    // Gives the register itself, so a later store shows through the pointer. Slots 4 to 11 read
    // single rows of the matrix registers.
    return &g_aRegisters[kSlot];
}
const S_VECTOR4* VDoThen(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    S(c, x);
    return V(c, x, buf);
}
template <NestedContext kContext> const S_VECTOR4* VNested(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    S_EVAL_CONTEXT inner;
    if (EnterNested<kContext>(c, x, EEvalType::Vector, inner))
        return V(c, inner, buf);
    *buf = kZeroVector;
    return buf;
}
constexpr VectorOp VRelative = VNested<RelativeContext>;
constexpr VectorOp VIndirect = VNested<IndirectContext>;
const S_VECTOR4* VFromObject(Cursor c, const S_EVAL_CONTEXT& x, S_VECTOR4* buf)
{
    const uint8_t* obj = O(c, x);
    // A null object, or a context without bounds, counts as 0 bytes available, so no volume is
    // sampled and the answer is the zero vector. Otherwise each evaluation takes a new sample.
    const uint32_t available = obj && x.bounds ? x.bounds->Available(obj) : 0;
    if (!SampleBoundVolume(obj, available, buf))
        *buf = kZeroVector;
    return buf;
}

// Operation numbers are places in this list; place 2 must stay VLoad because V handles that number
// itself.
const VectorOp kVectorOps[kEvalVectorOps] = {
    VCopy, VConst, VLoad, VNormalize, VAdd, VSub, VWeightedSum<false>, VWeightedSum<true>,
    VScale, VScaleConst, VCross, VTransform, VProjectAxis, VProjectLine, VRejectAxis, VProjectPlane,
    VMul, VRotate, VRotateAbout, VMake, VSpherical, VCylindrical, VSelect, VSelectDynamic,
    VRegister<0>, VRegister<1>, VRegister<2>, VRegister<3>, VRegister<4>, VRegister<5>, VRegister<6>, VRegister<7>,
    VRegister<8>, VRegister<9>, VRegister<10>, VRegister<11>, VDoThen, VRelative, VFromObject, VIndirect,
};

// ---------------------------------------------------------------------------------------------
// Matrix operations.
const S_MATRIX44* MCopy(Cursor c, const S_EVAL_CONTEXT& x, S_MATRIX44* buf)
{
    // Like VCopy, puts the matrix in the caller's buffer even when the operand answers with a
    // pointer elsewhere.
    S_MATRIX44 t;
    *buf = *M(c, x, &t);
    return buf;
}
const S_MATRIX44* MConst(Cursor c, const S_EVAL_CONTEXT&, S_MATRIX44*)
{
    const uint32_t* link = c;
    const int32_t l = I32(c);
    return reinterpret_cast<const S_MATRIX44*>(reinterpret_cast<const uint8_t*>(link) + l);
}
const S_MATRIX44* MLoad(Cursor c, const S_EVAL_CONTEXT& x, S_MATRIX44*)
{
    // All 64 bytes must lie in the context; a matrix that runs over its end is replaced whole by
    // the identity, not read in part.
    const uint8_t* p = At(x, U32(c), 64);
    return p ? reinterpret_cast<const S_MATRIX44*>(p) : &kIdentity;
}
const S_MATRIX44* MIdentity(Cursor, const S_EVAL_CONTEXT&, S_MATRIX44* buf)
{
    *buf = kIdentity;
    return buf;
}
const S_MATRIX44* MMul(Cursor c, const S_EVAL_CONTEXT& x, S_MATRIX44* buf)
{
    S_MATRIX44 t1, t2;
    // Copied because evaluating the second operand can store to the register this one may point
    // at.
    const S_MATRIX44 a = *M(c, x, &t1);
    const S_MATRIX44& b = *M(c, x, &t2);
    // a applied first: the engine's MatrixMultiply(out, p, q) gives q x p.
    return MatrixMultiply(buf, b, a);
}
const S_MATRIX44* MScaleColumns(Cursor c, const S_EVAL_CONTEXT& x, S_MATRIX44* buf)
{
    S_MATRIX44 t;
    S_VECTOR4 tv;
    const S_MATRIX44 a = *M(c, x, &t);
    // The copy matters when buf is a matrix register and v is one of its rows: writing row 0 would
    // otherwise change the scale used for the rows after it.
    const S_VECTOR4 v = *V(c, x, &tv);
    for (int r = 0; r < 4; ++r) {
        buf->m[r][0] = a.m[r][0] * v.x;
        buf->m[r][1] = a.m[r][1] * v.y;
        buf->m[r][2] = a.m[r][2] * v.z;
        buf->m[r][3] = a.m[r][3] * v.w;
    }
    return buf;
}
const S_MATRIX44* MRotate(Cursor c, const S_EVAL_CONTEXT& x, S_MATRIX44* buf)
{
    S_MATRIX44 t;
    S_VECTOR4 tv;
    const S_MATRIX44 a = *M(c, x, &t);
    const S_VECTOR4 k = *V(c, x, &tv);
    float co, si;
    A(c, x, &co, &si);
    S_MATRIX44 r;
    MatrixRotationAxis(&r, k, co, si);
    // With the argument order described in MMul, the operand matrix applies first and the rotation
    // after it.
    return MatrixMultiply(buf, r, a);
}
const S_MATRIX44* MTranslate(Cursor c, const S_EVAL_CONTEXT& x, S_MATRIX44* buf)
{
    S_MATRIX44 t;
    S_VECTOR4 tv;
    const S_MATRIX44 a = *M(c, x, &t);
    const S_VECTOR4 v = *V(c, x, &tv);
    return MatrixMultiplyTranslation(buf, a, v);
}
const S_MATRIX44* MScaling(Cursor c, const S_EVAL_CONTEXT& x, S_MATRIX44* buf)
{
    S_VECTOR4 tv;
    // Only x, y and z are used, so the corner element stays 1; MScaleColumns, by contrast, scales
    // the fourth column by w.
    const S_VECTOR4 v = *V(c, x, &tv);
    *buf = kIdentity;
    buf->m[0][0] = v.x;
    buf->m[1][1] = v.y;
    buf->m[2][2] = v.z;
    return buf;
}
const S_MATRIX44* MRotation(Cursor c, const S_EVAL_CONTEXT& x, S_MATRIX44* buf)
{
    S_VECTOR4 tv;
    const S_VECTOR4 k = *V(c, x, &tv);
    float co, si;
    A(c, x, &co, &si);
    return MatrixRotationAxis(buf, k, co, si);
}
const S_MATRIX44* MInverse(Cursor c, const S_EVAL_CONTEXT& x, S_MATRIX44* buf)
{
    S_MATRIX44 t;
    const S_MATRIX44 a = *M(c, x, &t);
    // The engine's inverse leaves its output alone for a singular input: start from the input.
    *buf = a;
    return MatrixInverseAffine(buf, a);
}
const S_MATRIX44* MTranspose(Cursor c, const S_EVAL_CONTEXT& x, S_MATRIX44* buf)
{
    S_MATRIX44 t;
    const S_MATRIX44 a = *M(c, x, &t);
    return MatrixTranspose(buf, a);
}
const S_MATRIX44* MRows(Cursor c, const S_EVAL_CONTEXT& x, S_MATRIX44* buf)
{
    // The returned pointers are ignored, so each row operand has to be one that writes its buffer,
    // such as VCopy or VMake.
    for (int r = 0; r < 4; ++r)
        V(c, x, reinterpret_cast<S_VECTOR4*>(buf->m[r]));
    return buf;
}
template <bool kDynamic> const S_MATRIX44* MChoose(Cursor c, const S_EVAL_CONTEXT& x, S_MATRIX44* buf)
{
    const uint32_t* p = ChooseCase(c, x, kDynamic);
    return M(p, x, buf);
}
constexpr MatrixOp MSelect = MChoose<false>;
constexpr MatrixOp MSelectDynamic = MChoose<true>;
template <int kIndex> const S_MATRIX44* MRegister(Cursor, const S_EVAL_CONTEXT&, S_MATRIX44*)
{
    // Matrix register 0 starts at slot 4 and register 1 at slot 8; the four consecutive vectors
    // are read as the four rows.
    return reinterpret_cast<const S_MATRIX44*>(&g_aRegisters[4 + 4 * kIndex]);
}
const S_MATRIX44* MDoThen(Cursor c, const S_EVAL_CONTEXT& x, S_MATRIX44* buf)
{
    S(c, x);
    return M(c, x, buf);
}
template <NestedContext kContext> const S_MATRIX44* MNested(Cursor c, const S_EVAL_CONTEXT& x, S_MATRIX44* buf)
{
    S_EVAL_CONTEXT inner;
    if (EnterNested<kContext>(c, x, EEvalType::Matrix, inner))
        return M(c, inner, buf);
    *buf = kIdentity;
    return buf;
}
constexpr MatrixOp MRelative = MNested<RelativeContext>;
constexpr MatrixOp MIndirect = MNested<IndirectContext>;

const MatrixOp kMatrixOps[kEvalMatrixOps] = {
    MCopy, MConst, MLoad, MIdentity, MMul, MScaleColumns, MRotate, MTranslate, MScaling, MRotation,
    MInverse, MTranspose, MRows, MSelect, MSelectDynamic, MRegister<0>, MRegister<1>, MDoThen, MRelative, MIndirect,
};

// ---------------------------------------------------------------------------------------------
// Angle, statement and object operations.
void AConst(Cursor c, const S_EVAL_CONTEXT&, float* co, float* si)
{
    *co = F32(c);
    *si = F32(c);
}
void AAngle(Cursor c, const S_EVAL_CONTEXT& x, float* co, float* si)
{
    const float t = F(c, x);
    *co = std::cos(t);
    *si = std::sin(t);
}
void ABetween(Cursor c, const S_EVAL_CONTEXT& x, float* co, float* si)
{
    S_VECTOR4 t1, t2;
    const S_VECTOR4 a = *V(c, x, &t1);
    const S_VECTOR4 b = *V(c, x, &t2);
    // A single square root serves both lengths. For (1, 0, 0) and (1, 1, 0) the cosine is 1 /
    // sqrt(1 * 2), about 0.707.
    const float v = Dot3(a, b) / std::sqrt(Dot3(a, a) * Dot3(b, b));
    *co = v;
    *si = std::sqrt(1.0f - v * v);
}
void ABetweenUnit(Cursor c, const S_EVAL_CONTEXT& x, float* co, float* si)
{
    S_VECTOR4 t1, t2;
    const S_VECTOR4 a = *V(c, x, &t1);
    const S_VECTOR4 b = *V(c, x, &t2);
    // Takes both vectors as unit length, so the dot product is the cosine as it stands. The sine,
    // as in ABetween, is the positive root: the angle lies between 0 and pi and does not say which
    // way to turn.
    const float v = Dot3(a, b);
    *co = v;
    *si = std::sqrt(1.0f - v * v);
}
const AngleOp kAngleOps[kEvalAngleOps] = {AConst, AAngle, ABetween, ABetweenUnit};

// The register is handed over as the result buffer and the returned pointer is dropped, so the
// operand must be an operation that writes its buffer; VCopy turns a load or constant into one.
template <int kSlot> void SStoreVector(Cursor c, const S_EVAL_CONTEXT& x) { V(c, x, &g_aRegisters[kSlot]); }
template <int kIndex> void SStoreMatrix(Cursor c, const S_EVAL_CONTEXT& x)
{
    M(c, x, reinterpret_cast<S_MATRIX44*>(&g_aRegisters[4 + 4 * kIndex]));
}
const StatementOp kStatementOps[kEvalStatementOps] = {
    SStoreVector<0>, SStoreVector<1>, SStoreVector<2>, SStoreVector<3>, SStoreMatrix<0>, SStoreMatrix<1>,
};

uint8_t* OPointer(Cursor c, const S_EVAL_CONTEXT& x)
{
    S_EVAL_CONTEXT inner;
    // Follows the reference slot to the record's address without reading the record. Null means a
    // slot of 0 or a target outside the bounds.
    return IndirectContext(x, U32(c), inner) ? inner.base : nullptr;
}
uint8_t* OAt(Cursor c, const S_EVAL_CONTEXT& x)
{
    const uint32_t o = U32(c);
    // Names a part embedded in the current context. Only its first byte is known to be inside, so
    // a user has to ask how much room follows, as VFromObject does.
    return o < x.size ? x.base + o : nullptr;
}
template <NestedContext kContext> uint8_t* ONested(Cursor c, const S_EVAL_CONTEXT& x)
{
    S_EVAL_CONTEXT inner;
    return EnterNested<kContext>(c, x, EEvalType::Object, inner) ? O(c, inner) : nullptr;
}
constexpr ObjectOp ORelative = ONested<RelativeContext>;
constexpr ObjectOp OIndirect = ONested<IndirectContext>;
const ObjectOp kObjectOps[kEvalObjectOps] = {OPointer, OAt, ORelative, OIndirect};

} // namespace

uint32_t S_EVAL_BOUNDS::Available(const void* p) const
{
    // Addresses are compared as integers because p may belong to neither region, and ordering
    // pointers into different objects is not defined in C++.
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    for (int i = 0; i < 2; ++i) {
        const uintptr_t b = reinterpret_cast<uintptr_t>(begin[i]);
        const uintptr_t e = reinterpret_cast<uintptr_t>(end[i]);
        // A region includes its begin and excludes its end, and a null begin marks one not in use.
        // For 0x1000 to 0x1100, address 0x10F0 has 0x10 bytes left and 0x1100 has none.
        if (begin[i] && a >= b && a < e) {
            const uint64_t n = e - a;
            // Capped, not cut to 32 bits: a region of exactly 4 GB would otherwise report 0, which
            // means outside.
            return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
        }
    }
    return 0;
}

// The Eval functions move the caller's cursor past the expression, for code that reads on from
// there. The Evaluate and Execute forms take the pointer by value and leave the caller's stream
// where it was.
float EvalFloat(const uint32_t*& cursor, const S_EVAL_CONTEXT& context) { return F(cursor, context); }
const S_VECTOR4* EvalVector(const uint32_t*& cursor, const S_EVAL_CONTEXT& context, S_VECTOR4* buffer)
{
    return V(cursor, context, buffer);
}
const S_MATRIX44* EvalMatrix(const uint32_t*& cursor, const S_EVAL_CONTEXT& context, S_MATRIX44* buffer)
{
    return M(cursor, context, buffer);
}
void EvalAngle(const uint32_t*& cursor, const S_EVAL_CONTEXT& context, float* outCos, float* outSin)
{
    A(cursor, context, outCos, outSin);
}
void EvalStatement(const uint32_t*& cursor, const S_EVAL_CONTEXT& context) { S(cursor, context); }
uint8_t* EvalObject(const uint32_t*& cursor, const S_EVAL_CONTEXT& context) { return O(cursor, context); }

float EvaluateFloat(const uint32_t* stream, const S_EVAL_CONTEXT& context) { return F(stream, context); }

bool ConstantFloatStream(const uint32_t* stream, float* value)
{
    // Recognises only a stream that starts with the constant operation; a sum of constants, say,
    // is not folded. value is left alone when the answer is false.
    if (stream[0] != kFloatConstOp)
        return false;
    std::memcpy(value, stream + 1, 4);
    return true;
}
// As with V, the result is at the returned pointer, and buffer may be unwritten.
const S_VECTOR4* EvaluateVector(const uint32_t* stream, const S_EVAL_CONTEXT& context, S_VECTOR4* buffer)
{
    return V(stream, context, buffer);
}
const S_MATRIX44* EvaluateMatrix(const uint32_t* stream, const S_EVAL_CONTEXT& context, S_MATRIX44* buffer)
{
    return M(stream, context, buffer);
}
void EvaluateAngle(const uint32_t* stream, const S_EVAL_CONTEXT& context, float* outCos, float* outSin)
{
    A(stream, context, outCos, outSin);
}
void ExecuteStatement(const uint32_t* stream, const S_EVAL_CONTEXT& context) { S(stream, context); }
uint8_t* EvaluateObject(const uint32_t* stream, const S_EVAL_CONTEXT& context) { return O(stream, context); }

// Hands out the live registers, so writes through the pointer are seen by later expressions.
S_VECTOR4* EvalRegisters() { return g_aRegisters; }

S_VECTOR4* RotateAboutAxis(S_VECTOR4* out, const S_VECTOR4& v, const S_VECTOR4& k, float s, float c)
{
    // Adds three parts: v scaled by the cosine, k cross v scaled by the sine, and the share along
    // k that the turn leaves alone. k must be a unit vector and is not normalised here. Turning
    // (1, 0, 0) a quarter about (0, 0, 1) has s = 1, c = 0 and gives (0, 1, 0).
    const float d = Dot3(k, v) * (1.0f - c);
    const S_VECTOR4 kxv = {k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x, 0.0f};
    const float w = v.w;
    *out = {v.x * c + kxv.x * s + k.x * d, v.y * c + kxv.y * s + k.y * d, v.z * c + kxv.z * s + k.z * d, w};
    return out;
}

S_VECTOR4* ProjectOntoAxis(S_VECTOR4* out, const S_VECTOR4& k, const S_VECTOR4& v)
{
    // Needs a unit k, since the dot product is used as the length along it. The result keeps v's
    // w, not the axis's.
    const float d = Dot3(k, v);
    const float w = v.w;
    *out = {k.x * d, k.y * d, k.z * d, w};
    return out;
}

S_MATRIX44* MatrixRotationAxis(S_MATRIX44* out, const S_VECTOR4& axis, float c, float s)
{
    S_VECTOR4 k = axis;
    // The test on this is negated so that a NaN length also ends in the identity.
    const float l2 = Dot3(k, k);
    // A volume may sample the zero axis, which has no direction to turn about: it turns nothing
    // rather than giving the particles positions of NaN.
    if (!(l2 > 0.0f)) {
        *out = kIdentity;
        return out;
    }
    // An axis already close to unit length is used as it is, which saves the square root. Others
    // are scaled: (0, 0, 2) has a squared length of 4, so r is 0.5.
    if (!(l2 > 0.9999881f && l2 < 1.0000119f)) {
        const float r = 1.0f / std::sqrt(l2);
        k = {k.x * r, k.y * r, k.z * r, k.w};
    }
    // Laid out for row vectors, so it turns the same way as RotateAboutAxis: about +z the first
    // row is (c, s, 0, 0), which takes +x towards +y.
    const float d = 1.0f - c;
    *out = {{{c + d * k.x * k.x, d * k.x * k.y + s * k.z, d * k.x * k.z - s * k.y, 0.0f},
             {d * k.x * k.y - s * k.z, c + d * k.y * k.y, d * k.y * k.z + s * k.x, 0.0f},
             {d * k.x * k.z + s * k.y, d * k.y * k.z - s * k.x, c + d * k.z * k.z, 0.0f},
             {0.0f, 0.0f, 0.0f, 1.0f}}};
    return out;
}

} // namespace qel2
