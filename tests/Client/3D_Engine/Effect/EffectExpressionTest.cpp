// The parameter-stream evaluator on assembled streams: one table of cases per expression type
// (result and where the cursor ends), the register file, the guarded Relative and Indirect forms,
// and the load-time check with one refused stream per rule.
#include "Client/3D_Engine/Effect/EffectExpression.h"
#include "Client/3D_Engine/Effect/EffectEmitterVolume.h"
#include "Client/3D_Engine/Effect/EffectNoise.h"
#include "tools/DataWriters/Effects/EffectStreamAssembler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace qel2;
using tools::Const;
using tools::Counted;
using tools::Float;
using tools::Int;
using tools::Load;
using tools::Op;
using tools::SStreamExpr;
using tools::Sub;
using tools::Word;

namespace {

// Comparisons with NaN are false, so the NaN cases show which branch an operation takes when its
// test fails.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A context of 16 floats: 0..3 = (1, 2, 3, 4), 4 = 0.5, 8..11 = (0, 0, 2, 1).
struct SContext {
    float f[16] = {1, 2, 3, 4, 0.5f, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0};
    // The returned context points into this object's floats, so the SContext must stay alive
    // during the evaluation. The null bounds mean that links out of the context cannot be
    // followed.
    S_EVAL_CONTEXT Get() { return S_EVAL_CONTEXT{reinterpret_cast<uint8_t*>(f), sizeof(f), nullptr}; }
};

struct SFloatCase {
    const char* name;
    SStreamExpr stream;
    float expected;
};

// The first three components are expressions of their own, while w is a plain float stored in the
// stream.
SStreamExpr Vec(float x, float y, float z, float w = 0.0f)
{
    return Op("VecMake", {Sub(Const(x)), Sub(Const(y)), Sub(Const(z)), Float(w)});
}
// Picks the first case whose threshold lies above x. 0.5 is below 1 and gives 10; 1.0 is not below
// 1 but is below 2 and gives 20; 2.0 is below neither and falls to the default 30. NaN fails both
// comparisons and so also ends at 30.
SStreamExpr Case2(const char* op, float x)
{
    return tools::Select(op, Const(x), {{1.0f, Const(10)}, {2.0f, Const(20)}}, Const(30));
}
// The thresholds are expressions here: the context float at byte 16, which is 0.5, and the
// constant 1. So 0.75 skips the first case and gives 20, while 1.5 passes both and gives 30.
SStreamExpr Case2Dynamic(float x)
{
    return tools::SelectDynamic("SelectDynamic", Const(x), {{Load(16), Const(10)}, {Const(1), Const(20)}}, Const(30));
}
// Two points, (0, 0) and (1, 10), so 0.25 gives 2.5. Outside them the nearest point's value holds:
// 0 before the first and 10 after the last.
SStreamExpr Linear(float x) { return tools::LinearTable(Const(x), {{0, 0}, {1, 10}}); }
// One segment from 0 to 1 with the value 2 + 3t, so 0.5 gives 3.5. Before the start the value
// stays at 2, and from the end on it is the closing 5.
SStreamExpr Cubic(float x) { return tools::CubicTable(Const(x), 0, {{1, 2, 3, 0, 0}}, 5); }
// With these constants the second term has twice the frequency and half the weight of the first.
SStreamExpr Harmonics(float x, uint32_t n)
{
    return Op("Harmonics", {Sub(Const(x)), Float(1.0f), Word(n), Float(0.0f), Float(1.0f)});
}

// Whether the shared noise table is filled depends on what ran earlier in the same process, so the
// noise case asks here which result to expect instead of relying on the order of the tests.
bool NoiseTableEmpty()
{
    for (int i = 0; i < 256; ++i)
        if (NoiseTableValue(i) != 0.0f)
            return false;
    return true;
}

// Offsets count bytes, so Load(8) is the third float, 3. The modulus result is never negative for
// these inputs: -7 by -3 gives -7 + 9 = 2. The polynomial stores a count of coefficients, not the
// degree: 1 + 2 + 4 = 7. Combine places its values 4 bytes apart, so its last term computes 3 - 4
// = -1. The dot product leaves w out: 1 + 2 + 3 = 6 in spite of the 100. The list is built at each
// call, so the noise case sees the table as it is then.
std::vector<SFloatCase> FloatCases()
{
    return {
        {"a constant", Const(1.5f), 1.5f},
        {"a context load", Load(8), 3.0f},
        {"if non-negative at -0.0 runs its block", tools::IfNonNegative(Const(-0.0f), Const(7)), 7.0f},
        {"if non-negative at NaN runs its block", tools::IfNonNegative(Const(kNaN), Const(7)), 7.0f},
        {"if non-negative at -0.001 gives 0", tools::IfNonNegative(Const(-0.001f), Const(7)), 0.0f},
        {"mod -7 by -3 gives 2", Op("Mod", {Sub(Const(-7)), Sub(Const(-3))}), 2.0f},
        {"mod 6 by 3 gives 0", Op("Mod", {Sub(Const(6)), Sub(Const(3))}), 0.0f},
        {"mod by a run-time 0 gives 0", Op("Mod", {Sub(Const(5)), Sub(Const(0))}), 0.0f},
        {"constant mod wraps a negative value", Op("ModConst", {Sub(Const(-0.5f)), Float(2.0f)}), 1.5f},
        {"linear table before its first point", Linear(-1), 0.0f},
        {"linear table between points", Linear(0.25f), 2.5f},
        {"linear table on its last point", Linear(1), 10.0f},
        {"linear table after its last point", Linear(5), 10.0f},
        {"cubic table before its start", Cubic(-1), 2.0f},
        {"cubic table inside its segment", Cubic(0.5f), 3.5f},
        {"cubic table at its end", Cubic(1), 5.0f},
        {"case block below the first threshold", Case2("Select", 0.5f), 10.0f},
        {"case block on the first threshold", Case2("Select", 1.0f), 20.0f},
        {"case block on the last threshold", Case2("Select", 2.0f), 30.0f},
        {"case block at NaN takes the default", Case2("Select", kNaN), 30.0f},
        {"dynamic case block reads its thresholds", Case2Dynamic(0.75f), 20.0f},
        {"dynamic case block past its thresholds", Case2Dynamic(1.5f), 30.0f},
        {"sum with n = 0 reads its first term", Op("Sum", {Word(0), Sub(Const(4))}), 4.0f},
        {"sum of three terms", Op("Sum", {Word(3), Sub(Const(1)), Sub(Const(2)), Sub(Const(3))}), 6.0f},
        {"product with n = 0 reads its first term", Op("Product", {Word(0), Sub(Const(4))}), 4.0f},
        {"polynomial of degree 2", Op("Polynomial", {Word(3), Sub(Const(2)), Float(1), Float(1), Float(1)}), 7.0f},
        {"harmonics with one term", Harmonics(0.3f, 1), std::cos(0.3f)},
        {"harmonics with two terms", Harmonics(0.3f, 2), std::cos(0.3f) + 0.5f * std::cos(0.6f)},
        {"let gives its body the value at offset 0", Op("Let", {Sub(Const(3)), Sub(Op("Mul", {Sub(Load(0)), Sub(Load(0))}))}), 9.0f},
        {"combine lays its values out for the last term",
         Op("Combine", {Word(2), Sub(Const(3)), Sub(Const(4)), Sub(Op("Sub", {Sub(Load(0)), Sub(Load(4))}))}), -1.0f},
        {"max keeps the first on a tie", Op("Max", {Sub(Const(-0.0f)), Sub(Const(0.0f))}), -0.0f},
        {"min of NaN and 1 gives 1", Op("Min", {Sub(Const(kNaN)), Sub(Const(1))}), 1.0f},
        {"load ratio of three", Op("LoadRatio3", {Word(4), Word(12), Word(4)}), 4.0f},
        {"length of a vector", Op("Length", {Sub(Vec(3, 4, 0))}), 5.0f},
        {"distance of two vectors", Op("Distance", {Sub(Vec(1, 1, 1)), Sub(Vec(1, 4, 5))}), 5.0f},
        {"dot of a loaded vector", Op("Dot", {Sub(Op("VecLoad", {Word(0)})), Sub(Vec(1, 1, 1, 100))}), 6.0f},
        {"noise reads the shared table (zeros until it is filled)", Op("Noise", {Sub(Const(0.3f)), Float(1.0f), Word(3)}),
         NoiseTableEmpty() ? 0.0f : FractalNoise(0.3f, 3)},
        {"modulus of 1e30 by 0.1 stays in range", Op("ModConst", {Sub(Const(1e30f)), Float(0.1f)}), -1.0f},
    };
}

std::vector<uint32_t> Assemble(const SStreamExpr& e) { return tools::AssembleStream(e); }

} // namespace

TEST(EffectExpressionTest, FloatOperationsGiveTheirResultAndLeaveTheCursorAfterTheExpression)
{
    for (const SFloatCase& c : FloatCases()) {
        SCOPED_TRACE(c.name);
        SContext ctx;
        const std::vector<uint32_t> words = Assemble(c.stream);
        // The same context size is given to the check and to the evaluation, so a stream accepted
        // here is run under the limits it was checked against.
        ASSERT_NE(ValidateEffectStream(reinterpret_cast<const uint8_t*>(words.data()), uint32_t(words.size() * 4), 0,
                                       EEvalType::Float, sizeof(ctx.f)),
                  0u)
            << "every edge-case stream passes the load check";
        const uint32_t* cursor = words.data();
        const auto start = std::chrono::steady_clock::now();
        // EvalFloat takes the cursor by reference and moves it on, which is what allows nested
        // expressions to be read one after another.
        const float v = EvalFloat(cursor, ctx.Get());
        // Reducing 1e30 by repeated subtraction of 0.1 would never finish, because the difference
        // is lost in rounding. The limit turns such a loop, if it ends at all, into a failure.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        // This must hold for blocks that were not run too: a case block that picks its first value
        // still has to step over the others, or the next expression would start in the wrong
        // place.
        EXPECT_EQ(cursor, words.data() + words.size());
        // -1 marks the case that is checked by range. The name is compared as well, because -1 is
        // also the true result of the combine case.
        if (c.expected == -1.0f && std::strstr(c.name, "1e30")) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 0.1f);
        } else if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(v));
        } else {
            EXPECT_NEAR(v, c.expected, 1e-5f);
            // EXPECT_NEAR treats -0.0 and 0.0 as equal, so the sign is compared separately; the
            // tie in max, which has to keep its first operand, depends on it.
            EXPECT_EQ(std::signbit(v), std::signbit(c.expected));
        }
    }
}

TEST(EffectExpressionTest, ATwoWordConstantEndsTwoWordsOnAndIfNonNegativeSkipsItsBlockUnread)
{
    SContext ctx;
    // The load offset lies far outside the context, so this stream is not put through the load
    // check, which would refuse it. It is meant to be skipped unread.
    const std::vector<uint32_t> words = Assemble(tools::IfNonNegative(Const(-1), Op("Load", {Word(0xFFFFFF00u)})));
    const uint32_t* cursor = words.data();
    EXPECT_EQ(EvalFloat(cursor, ctx.Get()), 0.0f);
    // One word for the operation, two for the constant, one for the skip length and two for the
    // skipped load make 6.
    EXPECT_EQ(cursor - words.data(), 6);
    const std::vector<uint32_t> two = Assemble(Const(1.5f));
    cursor = two.data();
    EXPECT_EQ(EvalFloat(cursor, ctx.Get()), 1.5f);
    EXPECT_EQ(cursor, two.data() + 2);
}

TEST(EffectExpressionTest, VectorAndMatrixOperationsWriteTheBufferOrReferToExistingData)
{
    SContext ctx;
    struct SVecCase {
        const char* name;
        SStreamExpr stream;
        S_VECTOR4 expected;
        // True when the result should point at data that already exists instead of at the buffer
        // the caller passed in.
        bool reference;
    };
    // Angles travel as a cosine and sine pair, so (0, 1) is a quarter turn, which takes +Z to +X
    // about Y. The projection takes the point (3, 5, 0) to the line through (0, 1, 0) along X and
    // gives (3, 1, 0). The rotation matrix is given the axis (0, 2, 0) and still yields the result
    // of a unit axis, so the axis length does not scale the point.
    const std::vector<SVecCase> cases = {
        {"a load refers to the context", Op("VecLoad", {Word(0)}), {1, 2, 3, 4}, true},
        {"a copy writes the buffer", Op("VecCopy", {Sub(Op("VecLoad", {Word(0)}))}), {1, 2, 3, 4}, false},
        {"scale by a float stream", Op("VecScale", {Sub(Op("VecLoad", {Word(0)})), Sub(Const(2))}), {2, 4, 6, 8}, false},
        {"cross product clears w", Op("VecCross", {Sub(Vec(1, 0, 0, 5)), Sub(Vec(0, 1, 0, 5))}), {0, 0, 1, 0}, false},
        {"rotation about Y by a quarter turn", Op("VecRotate", {Sub(Vec(0, 0, 1, 1)), Sub(Vec(0, 1, 0)), Sub(Op("AngleConst", {Float(0), Float(1)}))}),
         {1, 0, 0, 1}, false},
        {"spherical at the pole", Op("VecSpherical", {Sub(Op("AngleConst", {Float(1), Float(0)})), Sub(Op("AngleConst", {Float(1), Float(0)})), Sub(Const(2)), Float(1)}),
         {0, 2, 0, 1}, false},
        {"project onto a line", Op("VecProjectLine", {Sub(Vec(3, 5, 0, 1)), Sub(Vec(1, 0, 0)), Sub(Vec(0, 1, 0))}), {3, 1, 0, 1}, false},
        {"vector select picks by threshold",
         tools::Select("VecSelect", Const(0.5f), {{1.0f, Vec(1, 1, 1)}}, Vec(2, 2, 2)), {1, 1, 1, 0}, false},
        {"transform by a translation", Op("VecTransform", {Sub(Vec(1, 2, 3, 1)), Sub(Op("MatTranslate", {Sub(Op("MatIdentity")), Sub(Vec(10, 0, 0))}))}),
         {11, 2, 3, 1}, false},
        {"transform by a rotation matrix", Op("VecTransform", {Sub(Vec(0, 0, 1, 1)), Sub(Op("MatRotation", {Sub(Vec(0, 2, 0)), Sub(Op("AngleConst", {Float(0), Float(1)}))}))}),
         {1, 0, 0, 1}, false},
    };
    for (const SVecCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> words = Assemble(c.stream);
        ASSERT_NE(ValidateEffectStream(reinterpret_cast<const uint8_t*>(words.data()), uint32_t(words.size() * 4), 0,
                                       EEvalType::Vector, sizeof(ctx.f)),
                  0u);
        // A value that no case expects, so an untouched buffer can be told from a written one.
        S_VECTOR4 buf = {-9, -9, -9, -9};
        const uint32_t* cursor = words.data();
        // The caller must use the returned pointer and not the buffer, since an operation that
        // refers to existing data leaves the buffer as it was.
        const S_VECTOR4* r = EvalVector(cursor, ctx.Get(), &buf);
        EXPECT_EQ(cursor, words.data() + words.size());
        EXPECT_EQ(r != &buf, c.reference);
        EXPECT_NEAR(r->x, c.expected.x, 1e-5f);
        EXPECT_NEAR(r->y, c.expected.y, 1e-5f);
        EXPECT_NEAR(r->z, c.expected.z, 1e-5f);
        EXPECT_NEAR(r->w, c.expected.w, 1e-5f);
        if (c.reference) {
            EXPECT_EQ(buf.x, -9.0f) << "a reference leaves the buffer untouched";
        }
    }
}

TEST(EffectExpressionTest, MatrixProductAppliesItsFirstOperandFirstAndRotationMatchesRotateAboutAxis)
{
    SContext ctx;
    // Scale by 2, then translate by (1, 0, 0): the point (1, 0, 0) goes to (3, 0, 0).
    const SStreamExpr m = Op("MatMul", {Sub(Op("MatScaling", {Sub(Vec(2, 2, 2))})),
                                        Sub(Op("MatTranslate", {Sub(Op("MatIdentity")), Sub(Vec(1, 0, 0))}))});
    // The opposite order, translating first, would give (1 + 1) * 2 = 4. Points are row vectors,
    // so the first operand of the product acts first.
    const std::vector<uint32_t> words = Assemble(Op("VecTransform", {Sub(Vec(1, 0, 0, 1)), Sub(m)}));
    S_VECTOR4 buf;
    const S_VECTOR4* r = EvaluateVector(words.data(), ctx.Get(), &buf);
    EXPECT_FLOAT_EQ(r->x, 3.0f);

    // The axis has length 1, as 0.2304 + 0.36 + 0.4096 = 1, so no scaling enters the comparison of
    // the two functions.
    const S_VECTOR4 k = {0.48f, 0.6f, 0.64f, 0.0f};
    const S_VECTOR4 v = {1.0f, -2.0f, 0.5f, 1.0f};
    S_MATRIX44 rot;
    MatrixRotationAxis(&rot, k, std::cos(0.7f), std::sin(0.7f));
    S_VECTOR4 a, b;
    // The order of the two values differs between these functions: sine before cosine here, cosine
    // before sine in MatrixRotationAxis. Swapping them still compiles and turns by a different
    // angle.
    RotateAboutAxis(&a, v, k, std::sin(0.7f), std::cos(0.7f));
    // Multiplies v as a row vector by the upper 3x3 part, so each result component takes one
    // column of the matrix.
    b = {v.x * rot.m[0][0] + v.y * rot.m[1][0] + v.z * rot.m[2][0], v.x * rot.m[0][1] + v.y * rot.m[1][1] + v.z * rot.m[2][1],
         v.x * rot.m[0][2] + v.y * rot.m[1][2] + v.z * rot.m[2][2], 1.0f};
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(EffectExpressionTest, AStoreOfAReferenceLeavesTheRegisterAndACopiedLoadFillsIt)
{
    SContext ctx;
    // The register file is shared by successive evaluations and keeps its contents between them,
    // so the test sets the registers it relies on.
    S_VECTOR4* regs = EvalRegisters();
    regs[0] = {7, 7, 7, 7};
    // The store passes the register as the buffer for its operand. VecLoad answers with a pointer
    // into the context and writes no buffer, so the register keeps its 7s.
    ExecuteStatement(Assemble(Op("StoreVector0", {Sub(Op("VecLoad", {Word(0)}))})).data(), ctx.Get());
    EXPECT_EQ(regs[0].x, 7.0f);
    // VecCopy writes its result into the buffer it is given, which here is the register itself.
    ExecuteStatement(Assemble(Op("StoreVector0", {Sub(Op("VecCopy", {Sub(Op("VecLoad", {Word(0)}))}))})).data(), ctx.Get());
    EXPECT_EQ(regs[0].x, 1.0f);
    EXPECT_EQ(regs[0].w, 4.0f);
    // A matrix register's rows are vector registers 4-7.
    ExecuteStatement(Assemble(Op("StoreMatrix0", {Sub(Op("MatTranslate", {Sub(Op("MatIdentity")), Sub(Vec(5, 6, 7))}))})).data(), ctx.Get());
    S_VECTOR4 buf;
    EXPECT_EQ(EvaluateVector(Assemble(Op("VecRegister4")).data(), ctx.Get(), &buf)->x, 1.0f);
    // The translation (5, 6, 7) is the matrix's last row and so lands in the last of its four
    // registers; y is 6.
    EXPECT_EQ(EvaluateVector(Assemble(Op("VecRegister7")).data(), ctx.Get(), &buf)->y, 6.0f);
    // A float stream can store and then read through DoThen.
    const float v = EvaluateFloat(Assemble(Op("DoThen", {Sub(Op("StoreVector1", {Sub(Vec(0, 0, 9))})),
                                                         Sub(Op("Length", {Sub(Op("VecRegister1"))}))}))
                                      .data(),
                                  ctx.Get());
    // DoThen runs the store first, so the length is taken of the new (0, 0, 9) and not of whatever
    // register 1 held before.
    EXPECT_EQ(v, 9.0f);
}

TEST(EffectExpressionTest, AngleSinesAreNeverNegative)
{
    SContext ctx;
    for (const char* op : {"AngleBetween", "AngleBetweenUnit"}) {
        // All three vectors have length 1, as AngleBetweenUnit needs. Measured as signed turns
        // from +X, the first and the last would have the sines -1 and -0.8; these operations give
        // the unsigned angle instead.
        for (const SStreamExpr& b : {Vec(0, -1, 0), Vec(-1, 0, 0), Vec(0.6f, -0.8f, 0)}) {
            float c, s;
            EvaluateAngle(Assemble(Op(op, {Sub(Vec(1, 0, 0)), Sub(b)})).data(), ctx.Get(), &c, &s);
            EXPECT_GE(s, 0.0f) << op;
        }
    }
}

TEST(EffectExpressionTest, RelativeAndIndirectFormsReachOnlyRecordsInsideTheBounds)
{
    // Record A: a relative slot at 0 pointing 16 bytes on, then record B with 42.0 at its start.
    alignas(16) uint8_t memory[64] = {};
    // A link counts from its own slot: the slot at byte 0 holding 16 leads to byte 16.
    const int32_t rel = 16;
    std::memcpy(memory, &rel, 4);
    const float f = 42.0f;
    std::memcpy(memory + 16, &f, 4);
    S_EVAL_BOUNDS bounds;
    // Links are followed only to targets inside a registered range; here a single range covers the
    // whole array.
    bounds.begin[0] = memory;
    bounds.end[0] = memory + sizeof(memory);
    // The context itself is just the first 16 bytes. Record B lies beyond it and can be reached
    // through the link but not by a direct load.
    S_EVAL_CONTEXT ctx{memory, 16, &bounds};
    // The inner expression runs with the link's target as its context, so Load(0) reads the 42 of
    // record B and adding 1 gives 43.
    const std::vector<uint32_t> relStream = Assemble(Op("Relative", {Word(0), Sub(Op("Add", {Sub(Load(0)), Sub(Const(1))}))}));
    const std::vector<uint32_t> indStream = Assemble(Op("Indirect", {Word(0), Sub(Load(0))}));
    EXPECT_EQ(EvaluateFloat(relStream.data(), ctx), 43.0f);
    EXPECT_EQ(EvaluateFloat(indStream.data(), ctx), 42.0f);

    // The slot now leads outside the memory: 0, and the cursor still ends after the expression.
    const int32_t outside = 4096;
    std::memcpy(memory, &outside, 4);
    const uint32_t* cursor = relStream.data();
    EXPECT_EQ(EvalFloat(cursor, ctx), 0.0f);
    EXPECT_EQ(cursor, relStream.data() + relStream.size());
    // Filled with 5s so that the zeros below must have been written or returned by the evaluation
    // and cannot be left over.
    S_VECTOR4 buf = {5, 5, 5, 5};
    const S_VECTOR4* v = EvaluateVector(Assemble(Op("VecIndirect", {Word(0), Sub(Op("VecLoad", {Word(0)}))})).data(), ctx, &buf);
    EXPECT_EQ(v->x, 0.0f);
    EXPECT_EQ(v->w, 0.0f);
    S_MATRIX44 mbuf;
    // A matrix that cannot be reached becomes the identity and not zeros, so points transformed by
    // it stay where they are.
    const S_MATRIX44* m = EvaluateMatrix(Assemble(Op("MatRelative", {Word(0), Sub(Op("MatLoad", {Word(0)}))})).data(), ctx, &mbuf);
    EXPECT_EQ(m->m[0][0], 1.0f);
    EXPECT_EQ(m->m[3][3], 1.0f);
    EXPECT_EQ(EvaluateObject(Assemble(Op("ObjectPointer", {Word(0)})).data(), ctx), nullptr);
    // Without bounds nothing is reached, and a statement inside the skipped expression does not run.
    std::memcpy(memory, &rel, 4);
    // The link is valid again, but with null bounds there is no range it could be checked against,
    // so it counts as out of reach.
    S_EVAL_CONTEXT unbounded{memory, 16, nullptr};
    // A known value in the register reveals whether the store inside the skipped expression ran.
    // Stepping over an expression has to move the cursor without causing its side effects.
    EvalRegisters()[2] = {1, 1, 1, 1};
    EXPECT_EQ(EvaluateFloat(Assemble(Op("Relative", {Word(0), Sub(Op("DoThen", {Sub(Op("StoreVector2", {Sub(Vec(0, 0, 0))})), Sub(Load(0))}))})).data(),
                            unbounded),
              0.0f);
    EXPECT_EQ(EvalRegisters()[2].x, 1.0f);
    // A load past the declared context yields 0 instead of reading beyond it.
    EXPECT_EQ(EvaluateFloat(Assemble(Load(64)).data(), ctx), 0.0f);
}

TEST(EffectExpressionTest, VolumeSamplingThroughAStreamUsesOnlyABoundVolumeInsideTheBounds)
{
    alignas(16) uint8_t memory[128] = {};
    // InitPoint leaves the volume bound, so no call to Bind is needed before it is sampled.
    S_EMITTER_VOLUME::InitPoint(memory);
    S_EMITTER_VOLUME* vol = reinterpret_cast<S_EMITTER_VOLUME*>(memory);
    vol->matrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {4, 5, 6, 1}}};
    S_EVAL_BOUNDS bounds;
    bounds.begin[0] = memory;
    bounds.end[0] = memory + sizeof(memory);
    S_EVAL_CONTEXT ctx{memory, sizeof(memory), &bounds};
    // ObjectAt yields the address of the record at offset 0 of the context, and VecFromObject
    // samples the volume found there. For a point volume that is its origin row, (4, 5, 6).
    const std::vector<uint32_t> s = Assemble(Op("VecFromObject", {Sub(Op("ObjectAt", {Word(0)}))}));
    S_VECTOR4 buf;
    const S_VECTOR4* r = EvaluateVector(s.data(), ctx, &buf);
    EXPECT_EQ(r, &buf);
    EXPECT_EQ(buf.x, 4.0f);
    EXPECT_EQ(buf.z, 6.0f);
    // A row of 0 marks a record that has not been bound. The stream then has to give zeros instead
    // of calling into it; the buffer still holds the 4 from the first sample, so the 0 read below
    // is newly written.
    vol->nRow = 0;   // unbound
    EvaluateVector(s.data(), ctx, &buf);
    EXPECT_EQ(buf.x, 0.0f);
}

TEST(EffectExpressionTest, TheLoadCheckRefusesOneStreamPerRule)
{
    struct SRefusal {
        const char* rule;
        SStreamExpr stream;
        EEvalType type;
        uint32_t contextSize;
    };
    // The index cases build SStreamExpr from a raw number, since Op takes the name of an operation
    // that exists. The limits are hit closely where they are sizes: a vector load at 56 needs 16
    // bytes and would end at 72 of 64, and a let body sees one float, so offset 4 is already
    // outside. The skip of 3 words is refused because its block, a constant, fills just 2.
    const std::vector<SRefusal> refusals = {
        {"float index outside its table", SStreamExpr{48, {}}, EEvalType::Float, 64},
        {"vector index outside its table", SStreamExpr{40, {}}, EEvalType::Vector, 64},
        {"matrix index outside its table", SStreamExpr{20, {}}, EEvalType::Matrix, 64},
        {"angle index outside its table", Op("VecRotate", {Sub(Vec(1, 0, 0)), Sub(Vec(0, 1, 0)), Sub(SStreamExpr{4, {}})}), EEvalType::Vector, 64},
        {"statement index outside its table", Op("DoThen", {Sub(SStreamExpr{6, {Sub(Vec(0, 0, 0))}}), Sub(Const(1))}), EEvalType::Float, 64},
        {"object index outside its table", Op("VecFromObject", {Sub(SStreamExpr{4, {}})}), EEvalType::Vector, 64},
        {"combine of more than 8 values",
         Op("Combine", {Word(9), Sub(Const(1)), Sub(Const(1)), Sub(Const(1)), Sub(Const(1)), Sub(Const(1)), Sub(Const(1)),
                        Sub(Const(1)), Sub(Const(1)), Sub(Const(1)), Sub(Load(0))}),
         EEvalType::Float, 64},
        {"linear table without points", Op("LinearTable", {Sub(Const(0)), Word(0)}), EEvalType::Float, 64},
        {"cubic table without segments", Op("CubicTable", {Sub(Const(0)), Word(0), Float(0), Float(0)}), EEvalType::Float, 64},
        {"harmonics without terms", Harmonics(0, 0), EEvalType::Float, 64},
        {"constant modulus of 0", Op("ModConst", {Sub(Const(1)), Float(0)}), EEvalType::Float, 64},
        {"negative constant modulus", Op("ModConst", {Sub(Const(1)), Float(-2)}), EEvalType::Float, 64},
        {"a load past the context", Load(64), EEvalType::Float, 64},
        {"a vector load past the context", Op("VecLoad", {Word(56)}), EEvalType::Vector, 64},
        {"a let body reading past its one float", Op("Let", {Sub(Const(1)), Sub(Load(4))}), EEvalType::Float, 64},
        {"a skip past the image", Op("IfNonNegative", {Sub(Const(1)), Word(100), Word(0), Float(1)}), EEvalType::Float, 64},
        {"a skip that does not hold its block exactly", Op("IfNonNegative", {Sub(Const(1)), Word(3), Word(0), Float(1), Word(0)}), EEvalType::Float, 64},
        {"a case length past its block",
         Op("Select", {Sub(Const(1)), Word(1), Counted({Float(1), Word(50), Sub(Const(1)), Sub(Const(2))})}), EEvalType::Float, 64},
        {"a link outside the image", Op("VecConst", {Int(4096)}), EEvalType::Vector, 64},
        {"a stream cut short", Op("Add", {Sub(Const(1))}), EEvalType::Float, 64},
        {"too many octaves", Op("Noise", {Sub(Const(1)), Float(1), Word(1000000)}), EEvalType::Float, 64},
    };
    for (const SRefusal& r : refusals) {
        SCOPED_TRACE(r.rule);
        const std::vector<uint32_t> words = Assemble(r.stream);
        EXPECT_EQ(ValidateEffectStream(reinterpret_cast<const uint8_t*>(words.data()), uint32_t(words.size() * 4), 0,
                                       r.type, r.contextSize),
                  0u);
    }
    // Nesting: 64 levels pass, 65 are refused.
    for (int depth : {64, 65}) {
        SStreamExpr e = Const(1);
        // The constant is the first level and each pass wraps one more around it, so the loop
        // starts at 1 to end with exactly depth levels.
        for (int i = 1; i < depth; ++i)
            e = Op("Neg", {Sub(e)});
        const std::vector<uint32_t> words = Assemble(e);
        // Constants and negations read no context, so a size of 0 is enough and nesting is the one
        // rule that can refuse the stream.
        EXPECT_EQ(ValidateEffectStream(reinterpret_cast<const uint8_t*>(words.data()), uint32_t(words.size() * 4), 0,
                                       EEvalType::Float, 0) != 0,
                  depth == 64);
    }
}

TEST(EffectExpressionTest, MatrixAngleAndObjectOperationsGiveTheirResults)
{
    // Context floats 0..15 hold a translation matrix by (7, 8, 9) for the matrix load.
    struct SMatContext {
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    } mc;
    S_EVAL_CONTEXT ctx{reinterpret_cast<uint8_t*>(mc.m), sizeof(mc.m), nullptr};
    // Each case looks at one element, chosen so that a mix-up of rows and columns or a missing
    // step changes its value.
    struct SMatCase {
        const char* name;
        SStreamExpr stream;
        int row, col;
        float expected;
        bool reference;
    };
    // Translation sits in the last row: element (3, 1) is 8, its inverse has -7 at (3, 0), and
    // after transposing the 8 is at (1, 3). Scaling the columns by 2 also reaches that row, 7 * 2
    // = 14. MatScaling ignores the w of 9 and keeps 1 in the corner. The select is asked for 5,
    // which is not below 1, and so takes the default scaling of 6.
    const std::vector<SMatCase> cases = {
        {"a load refers to the context", Op("MatLoad", {Word(0)}), 3, 1, 8, true},
        {"a copy writes the buffer", Op("MatCopy", {Sub(Op("MatLoad", {Word(0)}))}), 3, 2, 9, false},
        {"identity", Op("MatIdentity"), 2, 2, 1, false},
        {"scaling keeps 1 in the corner", Op("MatScaling", {Sub(Vec(2, 3, 4, 9))}), 3, 3, 1, false},
        {"inverse of a translation", Op("MatInverse", {Sub(Op("MatLoad", {Word(0)}))}), 3, 0, -7, false},
        {"transpose moves the translation to the last column", Op("MatTranspose", {Sub(Op("MatLoad", {Word(0)}))}), 1, 3, 8, false},
        {"column scale includes the translation row", Op("MatScaleColumns", {Sub(Op("MatLoad", {Word(0)})), Sub(Vec(2, 2, 2, 1))}), 3, 0, 14, false},
        {"rows from vector expressions", Op("MatRows", {Sub(Vec(1, 2, 3, 4)), Sub(Vec(5, 6, 7, 8)), Sub(Vec(0, 0, 1, 0)), Sub(Vec(0, 0, 0, 1))}), 1, 2, 7, false},
        {"matrix select takes the default past its thresholds",
         tools::Select("MatSelect", Const(5), {{1.0f, Op("MatIdentity")}}, Op("MatScaling", {Sub(Vec(6, 6, 6))})), 0, 0, 6, false},
    };
    for (const SMatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> words = Assemble(c.stream);
        ASSERT_NE(ValidateEffectStream(reinterpret_cast<const uint8_t*>(words.data()), uint32_t(words.size() * 4), 0,
                                       EEvalType::Matrix, sizeof(mc.m)),
                  0u);
        S_MATRIX44 buf = {};
        const uint32_t* cursor = words.data();
        const S_MATRIX44* r = EvalMatrix(cursor, ctx, &buf);
        EXPECT_EQ(cursor, words.data() + words.size());
        // As with vectors, a load returns a pointer into the context while the other operations
        // fill the caller's buffer.
        EXPECT_EQ(r != &buf, c.reference);
        EXPECT_NEAR(r->m[c.row][c.col], c.expected, 1e-5f);
    }

    struct SAngleCase {
        const char* name;
        SStreamExpr stream;
        float cos, sin;
    };
    // AngleBetween divides by the lengths, so (2, 0, 0) and (0, 0, 3) give cosine 0 and sine 1 and
    // not a sine of 6. The unit form is given vectors of length 1.
    const std::vector<SAngleCase> angles = {
        {"stored pair", Op("AngleConst", {Float(0.6f), Float(0.8f)}), 0.6f, 0.8f},
        {"from an angle", Op("Angle", {Sub(Const(0.5f))}), std::cos(0.5f), std::sin(0.5f)},
        {"between two vectors", Op("AngleBetween", {Sub(Vec(2, 0, 0)), Sub(Vec(0, 0, 3))}), 0.0f, 1.0f},
        {"between unit vectors", Op("AngleBetweenUnit", {Sub(Vec(1, 0, 0)), Sub(Vec(0.6f, 0.8f, 0))}), 0.6f, 0.8f},
    };
    for (const SAngleCase& a : angles) {
        SCOPED_TRACE(a.name);
        const std::vector<uint32_t> words = Assemble(a.stream);
        ASSERT_NE(ValidateEffectStream(reinterpret_cast<const uint8_t*>(words.data()), uint32_t(words.size() * 4), 0,
                                       EEvalType::Angle, 0),
                  0u);
        float co = 0, si = 0;
        const uint32_t* cursor = words.data();
        EvalAngle(cursor, ctx, &co, &si);
        EXPECT_EQ(cursor, words.data() + words.size());
        EXPECT_NEAR(co, a.cos, 1e-5f);
        EXPECT_NEAR(si, a.sin, 1e-5f);
    }

    // Objects: embedded at an offset, or referred to by a reference slot (0 = none).
    alignas(16) uint8_t memory[64] = {};
    // The link is stored at byte 8 and counts from there, so it leads to byte 8 + 24 = 32, past
    // the 16-byte context but inside the bounds.
    const int32_t rel = 24;
    std::memcpy(memory + 8, &rel, 4);
    S_EVAL_BOUNDS bounds;
    bounds.begin[0] = memory;
    bounds.end[0] = memory + sizeof(memory);
    S_EVAL_CONTEXT octx{memory, 16, &bounds};
    EXPECT_EQ(EvaluateObject(Assemble(Op("ObjectAt", {Word(12)})).data(), octx), memory + 12);
    // Byte 16 is the first one past the context. It is refused although it lies inside the bounds,
    // so an embedded object is held to the context's size.
    EXPECT_EQ(EvaluateObject(Assemble(Op("ObjectAt", {Word(16)})).data(), octx), nullptr) << "outside the context";
    EXPECT_EQ(EvaluateObject(Assemble(Op("ObjectPointer", {Word(8)})).data(), octx), memory + 32);
    // Bytes 4 to 7 are still zero, and a link of 0 means no object, not the address of the slot
    // itself.
    EXPECT_EQ(EvaluateObject(Assemble(Op("ObjectPointer", {Word(4)})).data(), octx), nullptr) << "an empty slot";
    // The link moves the context to byte 32, and ObjectAt then adds 4 within it, giving 36.
    EXPECT_EQ(EvaluateObject(Assemble(Op("ObjectRelative", {Word(8), Sub(Op("ObjectAt", {Word(4)}))})).data(), octx), memory + 36);
}

}  // namespace CALYXO_TEST_FILE
