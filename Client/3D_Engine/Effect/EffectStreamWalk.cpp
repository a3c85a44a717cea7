/*
 * Steps through a parameter stream expression by expression, by recursive descent over 32-bit
 * words. An expression is an opcode followed by its operands, and its type, which comes from the
 * surrounding operator and is not stored, decides how the opcode is read. Expr reads the opcode
 * and hands it to the operator method of that type, which calls back into Expr for nested
 * operands. All of them move the one position in S_STREAM_WALK, so the order of calls in a
 * condition is the order of words in the stream. Operand layouts here must match those of the
 * evaluator.
 */
#include "EffectStreamWalk.h"

#include <cmath>
#include <cstring>

namespace qel2 {

namespace {

// Holds only a reference to the caller's walk record, so the caller sees the position reached,
// also after a failure.
class CWalker {
public:
    explicit CWalker(S_STREAM_WALK& w) : m_Walk(w) {}

    // Positions are 64-bit, so adding 4 near the end of a 4 GB image cannot wrap.
    bool Word(uint32_t& v)
    {
        if (m_Walk.checked && m_Walk.pos + 4 > m_Walk.size)
            return false;
        std::memcpy(&v, m_Walk.image + m_Walk.pos, 4);
        m_Walk.pos += 4;
        return true;
    }
    bool Float(float& f)
    {
        uint32_t v;
        if (!Word(v))
            return false;
        std::memcpy(&f, &v, 4);
        return true;
    }
    bool Words(uint64_t n)
    {
        // Testing n against the size first keeps the product 4 * n from wrapping before it is
        // compared.
        if (m_Walk.checked && (n > m_Walk.size || m_Walk.pos + 4 * n > m_Walk.size))
            return false;
        m_Walk.pos += 4 * n;
        return true;
    }
    // A context offset read of `bytes`.
    bool Load(uint32_t context, uint32_t bytes)
    {
        uint32_t o;
        if (!Word(o))
            return false;
        // The sum is 64-bit, so a huge offset cannot wrap back into range. With a 32-byte context,
        // a 4-byte load passes at offset 28 and fails at 32.
        return !m_Walk.checked || context == kEvalUnknownContext || uint64_t(o) + bytes <= context;
    }
    // A self-relative link to `bytes` of constant data inside the image, 4-aligned.
    bool Link(uint32_t bytes)
    {
        // The link counts from its own word, so the position is taken before Word moves it. A link
        // at byte 48 holding -32 points to byte 16, and a 16-byte vector there needs an image of
        // at least 32 bytes.
        const uint64_t at = m_Walk.pos;
        uint32_t v;
        if (!Word(v))
            return false;
        if (!m_Walk.checked)
            return true;
        const int64_t target = int64_t(at) + int32_t(v);
        return (v & 3u) == 0 && target >= 0 && uint64_t(target) + bytes <= m_Walk.size;
    }
    bool Expr(EEvalType t, uint32_t ctx, uint32_t depth)
    {
        // Limits the recursion in both modes: operators receive depth + 1 and pass it to their
        // operands, so siblings share a depth and only nesting raises it.
        if (depth >= kEvalMaxDepth)
            return false;
        uint32_t op;
        if (!Word(op))
            return false;
        switch (t) {
        case EEvalType::Float: return FloatOp(op, ctx, depth + 1);
        case EEvalType::Vector: return VectorOp(op, ctx, depth + 1);
        case EEvalType::Matrix: return MatrixOp(op, ctx, depth + 1);
        case EEvalType::Angle: return AngleOp(op, ctx, depth + 1);
        case EEvalType::Statement:
            if (op >= kEvalStatementOps)
                return false;
            // A statement is its opcode plus one operand expression: a vector for opcodes 0 to 3,
            // a matrix for the rest.
            return Expr(op < 4 ? EEvalType::Vector : EEvalType::Matrix, ctx, depth + 1);
        case EEvalType::Object: return ObjectOp(op, ctx, depth + 1);
        }
        return false;
    }
    bool F(uint32_t ctx, uint32_t d) { return Expr(EEvalType::Float, ctx, d); }
    bool V(uint32_t ctx, uint32_t d) { return Expr(EEvalType::Vector, ctx, d); }
    bool M(uint32_t ctx, uint32_t d) { return Expr(EEvalType::Matrix, ctx, d); }
    bool A(uint32_t ctx, uint32_t d) { return Expr(EEvalType::Angle, ctx, d); }
    bool S(uint32_t ctx, uint32_t d) { return Expr(EEvalType::Statement, ctx, d); }

    // An expression that must fill exactly the words up to `end`.
    bool ExactlyTo(EEvalType t, uint32_t ctx, uint32_t d, uint64_t end)
    {
        if (!Expr(t, ctx, d))
            return false;
        if (m_Walk.checked && m_Walk.pos != end)
            return false;
        m_Walk.pos = end;
        return true;
    }
    // A count that names at least one item (the first is always read).
    static uint64_t AtLeastOne(uint32_t n) { return n ? n : 1; }

    // Layout: a float selector, the entry count n, the length k in words of all that follows, n
    // entries, then a default expression. An entry is a key (a literal word, or a float expression
    // when dynamic), a length and a result expression. With one literal entry and constant floats
    // of two words each, k is 1 + 1 + 2 + 2 = 6.
    bool CaseBlock(EEvalType t, bool dynamic, uint32_t ctx, uint32_t d)
    {
        uint32_t n, k;
        if (!F(ctx, d) || !Word(n) || !Word(k))
            return false;
        const uint64_t end = m_Walk.pos + 4 * uint64_t(k);
        if (m_Walk.checked && end > m_Walk.size)
            return false;
        // The stored length is enough to find the end, so the entries are not visited.
        if (!m_Walk.checked) {
            m_Walk.pos = end;
            return true;
        }
        // A count that is too large ends in failure, since each entry uses up words and must
        // finish within the block.
        for (uint32_t i = 0; i < n; ++i) {
            if (dynamic) {
                if (!F(ctx, d))
                    return false;
            } else if (!Words(1)) {
                return false;
            }
            uint32_t len;
            if (!Word(len))
                return false;
            const uint64_t entryEnd = m_Walk.pos + 4 * uint64_t(len);
            if (entryEnd > end || !ExactlyTo(t, ctx, d, entryEnd))
                return false;
        }
        // The default is required even when n is 0, and it must use up the rest of the block.
        return ExactlyTo(t, ctx, d, end);
    }
    // offset o (a 4-byte slot in the context), then an expression in a context found at run time.
    bool Linked(EEvalType t, uint32_t ctx, uint32_t d) { return Load(ctx, 4) && Expr(t, kEvalUnknownContext, d); }

    bool FloatOp(uint32_t op, uint32_t c, uint32_t d)
    {
        uint32_t n;
        float k;
        switch (op) {
        case 0: return Words(1);
        case 1: return Load(c, 4);
        case 2: return Words(2);
        case 3:
        // The octave count is bounded here, at load time.
        case 4: return F(c, d) && Words(1) && Word(n) && (!m_Walk.checked || n <= kEvalMaxOctaves);
        // The second expression is walked against a context of its own, 4 bytes long, so a float
        // load in it can only use offset 0.
        case 5: return F(c, d) && F(4, d);
        // Up to eight float arguments, then a body whose context is 32 bytes, room for eight
        // floats, whatever n is.
        case 6:
            if (!Word(n) || (m_Walk.checked && n > 8))
                return false;
            for (uint32_t i = 0; i < n; ++i)
                if (!F(c, d))
                    return false;
            return F(32, d);
        case 7: return F(c, d);
        case 9:
            // The comparison k > 0 also refuses NaN; isfinite refuses infinity.
            return F(c, d) && Float(k) && (!m_Walk.checked || (k > 0.0f && std::isfinite(k)));
        case 11:
        case 14:
        case 36:
        case 38: return F(c, d) && Words(1);
        case 8: case 10: case 12: case 13: case 15: case 35: case 37: return F(c, d) && F(c, d);
        case 16:
        case 17:
            if (!Word(n))
                return false;
            // A stored count of 0 still has one operand behind it. The 64-bit index lets the loop
            // end even for the largest count.
            for (uint64_t i = 0; i < AtLeastOne(n); ++i)
                if (!F(c, d))
                    return false;
            return true;
        case 18: case 19: case 21: case 22: case 23: case 24: case 25: case 26: return F(c, d);
        // The count comes before the float operand, and the literal words it counts come after it.
        case 20: return Word(n) && F(c, d) && Words(AtLeastOne(n));
        // A float operand, a length in words, then a body of exactly that length. As in CaseBlock,
        // an unchecked walk jumps over the body.
        case 27: {
            uint32_t skip;
            if (!F(c, d) || !Word(skip))
                return false;
            const uint64_t end = m_Walk.pos + 4 * uint64_t(skip);
            if (m_Walk.checked && end > m_Walk.size)
                return false;
            if (!m_Walk.checked) {
                m_Walk.pos = end;
                return true;
            }
            return ExactlyTo(EEvalType::Float, c, d, end);
        }
        case 28: return CaseBlock(EEvalType::Float, false, c, d);
        case 29: return CaseBlock(EEvalType::Float, true, c, d);
        // Tables need at least one row. Rows take two words here; opcode 31 has two extra words
        // and five per row, so n = 3 takes 17 words after the count.
        case 30: return F(c, d) && Word(n) && (!m_Walk.checked || n >= 1) && Words(2 * uint64_t(n));
        case 31: return F(c, d) && Word(n) && (!m_Walk.checked || n >= 1) && Words(2 + 5 * uint64_t(n));
        case 32: return Load(c, 4) && Load(c, 4) && Load(c, 4);
        case 33:
            for (int i = 0; i < 5; ++i)
                if (!Load(c, 4))
                    return false;
            return true;
        case 34:
            for (int i = 0; i < 7; ++i)
                if (!Load(c, 4))
                    return false;
            return true;
        case 39: case 40: return V(c, d);
        case 41: case 42: case 43: return V(c, d) && V(c, d);
        case 44: return S(c, d) && F(c, d);
        case 45: case 47: return Linked(EEvalType::Float, c, d);
        case 46:
            return F(c, d) && Words(1) && Word(n) && (!m_Walk.checked || (n >= 1 && n <= kEvalMaxHarmonics)) &&
                   Words(2);
        default: return false;
        }
    }

    bool VectorOp(uint32_t op, uint32_t c, uint32_t d)
    {
        uint32_t n;
        // These opcodes have no operands, so the opcode word is the whole expression.
        if (op >= 24 && op <= 35)
            return true;
        switch (op) {
        case 0: case 3: return V(c, d);
        case 1: return Link(16);
        case 2: return Load(c, 16);
        case 4: case 5: case 10: case 12: case 14: case 16: return V(c, d) && V(c, d);
        case 6:
        case 7:
            if (!Word(n))
                return false;
            // Each vector is followed by its own companion: a literal word for opcode 6, a float
            // expression for 7.
            for (uint64_t i = 0; i < AtLeastOne(n); ++i)
                if (!V(c, d) || !(op == 6 ? Words(1) : F(c, d)))
                    return false;
            return true;
        case 8: return V(c, d) && F(c, d);
        case 9: return V(c, d) && Words(1);
        case 11: return V(c, d) && M(c, d);
        case 13: case 15: return V(c, d) && V(c, d) && V(c, d);
        case 17: return V(c, d) && V(c, d) && A(c, d);
        case 18: return V(c, d) && V(c, d) && V(c, d) && A(c, d);
        case 19: return F(c, d) && F(c, d) && F(c, d) && Words(1);
        case 20: return A(c, d) && A(c, d) && F(c, d) && Words(1);
        case 21: return A(c, d) && F(c, d) && F(c, d) && Words(1);
        case 22: return CaseBlock(EEvalType::Vector, false, c, d);
        case 23: return CaseBlock(EEvalType::Vector, true, c, d);
        case 36: return S(c, d) && V(c, d);
        case 37: case 39: return Linked(EEvalType::Vector, c, d);
        case 38: return Expr(EEvalType::Object, c, d);
        default: return false;
        }
    }

    bool MatrixOp(uint32_t op, uint32_t c, uint32_t d)
    {
        switch (op) {
        case 0: case 10: case 11: return M(c, d);
        // A linked or loaded matrix takes 64 bytes, where a vector takes 16.
        case 1: return Link(64);
        case 2: return Load(c, 64);
        case 3: case 15: case 16: return true;
        case 4: return M(c, d) && M(c, d);
        case 5: case 7: return M(c, d) && V(c, d);
        case 6: return M(c, d) && V(c, d) && A(c, d);
        case 8: return V(c, d);
        case 9: return V(c, d) && A(c, d);
        case 12: return V(c, d) && V(c, d) && V(c, d) && V(c, d);
        case 13: return CaseBlock(EEvalType::Matrix, false, c, d);
        case 14: return CaseBlock(EEvalType::Matrix, true, c, d);
        case 17: return S(c, d) && M(c, d);
        case 18: case 19: return Linked(EEvalType::Matrix, c, d);
        default: return false;
        }
    }

    bool AngleOp(uint32_t op, uint32_t c, uint32_t d)
    {
        switch (op) {
        case 0: return Words(2);
        case 1: return F(c, d);
        case 2: case 3: return V(c, d) && V(c, d);
        default: return false;
        }
    }

    bool ObjectOp(uint32_t op, uint32_t c, uint32_t d)
    {
        switch (op) {
        case 0: return Load(c, 4);
        // The only load of a single byte; the others read 4, 16 or 64.
        case 1: return Load(c, 1);
        case 2: case 3: return Linked(EEvalType::Object, c, d);
        default: return false;
        }
    }

private:
    S_STREAM_WALK& m_Walk;
};

} // namespace

bool WalkEffectStream(S_STREAM_WALK& walk, EEvalType type, uint32_t contextSize, uint32_t depth)
{
    return CWalker(walk).Expr(type, contextSize, depth);
}

// Starts at position 0 with the cursor as image, so the position reached, divided by 4, is the
// number of words to step. The walk's result is not reported, so the expression must already be
// known to be well formed.
const uint32_t* SkipEffectExpression(const uint32_t* cursor, EEvalType type)
{
    S_STREAM_WALK w;
    w.image = reinterpret_cast<const uint8_t*>(cursor);
    w.checked = false;
    WalkEffectStream(w, type, kEvalUnknownContext, 0);
    return cursor + w.pos / 4;
}

// Returns the length of the expression in words, or 0 for failure; the two cannot be confused
// because a valid expression has at least its opcode. A constant float at offset 16 ends at 24 and
// returns 2. Data reached through links is not counted, and words after the expression are not
// examined.
uint32_t ValidateEffectStream(const uint8_t* image, uint32_t imageSize, uint32_t offset, EEvalType type,
                              uint32_t contextSize)
{
    // The aligned start matters to Link, which tests only that the relative distance is a multiple
    // of 4.
    if (!image || (offset & 3u) != 0 || offset >= imageSize)
        return 0;
    S_STREAM_WALK w;
    w.image = image;
    w.size = imageSize;
    w.pos = offset;
    if (!WalkEffectStream(w, type, contextSize, 0))
        return 0;
    return static_cast<uint32_t>((w.pos - offset) / 4);
}

} // namespace qel2
