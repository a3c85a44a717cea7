// Golden words of parameter streams (a case block, a cubic table, a Relative form) and one record
// of each family that carries or serves them (curve, animator, emitter volume, frame sequencer,
// falloff, weight field), written by hand from their layouts; the assembler and the record
// writers must reproduce them byte for byte, and the program's code reads them back.
#include "GoldenImage.h"

#include "Client/3D_Engine/Effect/EffectCurve.h"
#include "Client/3D_Engine/Effect/EffectEmitterVolume.h"
#include "Client/3D_Engine/Effect/EffectExpression.h"
#include "Client/3D_Engine/Effect/EffectFieldWeight.h"
#include "Client/3D_Engine/Effect/EffectFrameSequencer.h"
#include "Client/3D_Engine/Effect/EffectPropertyAnimator.h"
#include "tools/DataWriters/Effects/EffectStreamAssembler.h"

#include <cstring>
#include <functional>
#include <vector>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;
using namespace tools;

namespace {

#define F_0 0x00, 0x00, 0x00, 0x00
#define F_1 0x00, 0x00, 0x80, 0x3F
#define F_2 0x00, 0x00, 0x00, 0x40
#define F_3 0x00, 0x00, 0x40, 0x40
#define F_4 0x00, 0x00, 0x80, 0x40
#define F_5 0x00, 0x00, 0xA0, 0x40
#define F_6 0x00, 0x00, 0xC0, 0x40
#define F_10 0x00, 0x00, 0x20, 0x41
#define F_20 0x00, 0x00, 0xA0, 0x41
#define F_30 0x00, 0x00, 0xF0, 0x41
#define W(n) n, 0x00, 0x00, 0x00
#define IDENTITY F_1, F_0, F_0, F_0, F_0, F_1, F_0, F_0, F_0, F_0, F_1, F_0, F_0, F_0, F_0, F_1

const Bytes kCaseBlock = {
    W(28),            // 0   Select
    W(1), W(0),       // 4   x: Load at offset 0
    W(2),             // 12  two entries
    W(10),            // 16  skip: the block's 10 words
    F_1, W(2),        // 20  entry 0: threshold 1, length 2
    W(0), F_10,       // 28    Const 10
    F_2, W(2),        // 36  entry 1: threshold 2, length 2
    W(0), F_20,       // 44    Const 20
    W(0), F_30,       // 52  default: Const 30
};

const Bytes kCubicTable = {
    W(31),            // 0   CubicTable
    W(1), W(0),       // 4   x: Load at offset 0
    W(1),             // 12  one segment
    F_0,              // 16  start t0 = 0
    F_1, F_2, F_3, F_0, F_0,   // 20  segment: end 1, k0 2, k1 3, k2 0, k3 0
    F_5,              // 40  end value 5
};

const Bytes kRelative = {
    W(45),            // 0   Relative
    W(4),             // 4   offset of the relative slot in the context
    W(10),            // 8   Add
    W(1), W(0),       // 12    Load at offset 0 (of the linked record)
    W(0), F_1,        // 20    Const 1
};

const Bytes kCurve = {
    W(0x2C), W(0), W(0), W(0),   // 0  header word, kind CV_RAMP, unused, active flag
    F_0, F_2, F_1, F_3,          // 16 p0 0, p1 2, p2 1, p3 3
    F_0, F_0, F_0,               // 32 p4..p6
};

const Bytes kKeySumAnimator = {
    W(0), W(5), W(4), W(0),      // 0  header word, kind PA_KEY_SUM, target 4, active flag
    W(0),                        // 16 source offset 0
    W(0),                        // 20 scale offset (unused)
    F_0,                         // 24 period (unused)
    W(2),                        // 28 two keys
    F_0, F_1,                    // 32 key {0, 1}
    F_1, F_10,                   // 40 key {1, 10}
};

const Bytes kBoxVolume = {
    W(92), W(1), W(0), W(0),     // 0  size 92, kind EV_BOX, row, reserved
    IDENTITY,                    // 16 placement
    F_2, F_4, F_6,               // 80 w 2, h 4, d 6
};

const Bytes kSequencer = {
    W(1), W(0), F_10, W(2),      // 0  kind FS_PER_SECOND, reserved, rate 10, two frames
    F_0, F_0, F_1, F_1,          // 16 frame 0
    F_1, F_0, F_2, F_1,          // 32 frame 1
};

const Bytes kConstantWeight = {
    W(60), W(7), W(0), W(0),     // 0  size 60, kind WF_CONSTANT, row, reserved
    F_0, W(0), W(0), W(0),       // 16 weight (run time), reserved
    W(28), W(1), W(0), W(0),     // 32 falloff: size 28, FO_LINEAR, row, reserved
    F_1, F_2, W(0),              // 48   full distance 1, fade width 2, spare
};

template <class T> T* InPlace(std::vector<uint32_t>& words, const Bytes& bytes)
{
    words.assign((bytes.size() + 3) / 4, 0);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    return reinterpret_cast<T*>(words.data());
}

Bytes Built(const std::function<void(CEffectImageBuilder&)>& write)
{
    CEffectImageBuilder b;
    write(b);
    return b.Finish();
}

} // namespace

TEST(EffectStreamGolden, TheAssemblerReproducesTheHandWrittenStreams)
{
    const Bytes caseBlock = Built([](CEffectImageBuilder& b) {
        EmitStream(b, Select("Select", Load(0), {{1.0f, Const(10)}, {2.0f, Const(20)}}, Const(30)));
    });
    EXPECT_TRUE(SameBytes(kCaseBlock, caseBlock));
    EXPECT_TRUE(SameBytes(kCubicTable, Built([](CEffectImageBuilder& b) { EmitStream(b, CubicTable(Load(0), 0, {{1, 2, 3, 0, 0}}, 5)); })));
    EXPECT_TRUE(SameBytes(kRelative, Built([](CEffectImageBuilder& b) {
        EmitStream(b, Op("Relative", {Word(4), Sub(Op("Add", {Sub(Load(0)), Sub(Const(1))}))}));
    })));
}

TEST(EffectStreamGolden, TheEvaluatorReadsTheHandWrittenStreams)
{
    using namespace qel2;
    for (float x : {0.5f, 1.5f, 2.0f}) {
        std::vector<uint32_t> words;
        const uint32_t* s = InPlace<uint32_t>(words, kCaseBlock);
        ASSERT_EQ(ValidateEffectStream(reinterpret_cast<const uint8_t*>(s), uint32_t(kCaseBlock.size()), 0, EEvalType::Float, 4), 15u);
        const S_EVAL_CONTEXT ctx{reinterpret_cast<uint8_t*>(&x), 4, nullptr};
        EXPECT_EQ(EvaluateFloat(s, ctx), x < 1 ? 10.0f : (x < 2 ? 20.0f : 30.0f));
    }
    float x = 0.5f;
    std::vector<uint32_t> cubic;
    EXPECT_EQ(EvaluateFloat(InPlace<uint32_t>(cubic, kCubicTable), S_EVAL_CONTEXT{reinterpret_cast<uint8_t*>(&x), 4, nullptr}), 3.5f);
    // The relative slot at 4 leads 8 bytes on, to a record holding 41.
    alignas(16) uint8_t memory[32] = {};
    const int32_t rel = 8;
    const float v = 41.0f;
    std::memcpy(memory + 4, &rel, 4);
    std::memcpy(memory + 12, &v, 4);
    S_EVAL_BOUNDS bounds;
    bounds.begin[0] = memory;
    bounds.end[0] = memory + sizeof(memory);
    std::vector<uint32_t> relative;
    const uint32_t* r = InPlace<uint32_t>(relative, kRelative);
    ASSERT_EQ(ValidateEffectStream(reinterpret_cast<const uint8_t*>(r), uint32_t(kRelative.size()), 0, EEvalType::Float, 8), 7u);
    EXPECT_EQ(EvaluateFloat(r, S_EVAL_CONTEXT{memory, 8, &bounds}), 42.0f);
}

TEST(EffectStreamGolden, TheRecordWritersReproduceOneRecordPerFamily)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(SameBytes(kCurve, Built([](CEffectImageBuilder& b) { WriteCurve(b, 0, {0, 2, 1, 3}); })));
    EXPECT_TRUE(SameBytes(kKeySumAnimator, Built([](CEffectImageBuilder& b) { WriteKeySumAnimator(b, 5, 4, 0, 0, 0, {{0, 1}, {1, 10}}); })));
    EXPECT_TRUE(SameBytes(kBoxVolume, Built([&](CEffectImageBuilder& b) { WriteEmitterVolume(b, 1, identity, {2, 4, 6}); })));
    EXPECT_TRUE(SameBytes(kSequencer, Built([](CEffectImageBuilder& b) { WriteFrameSequencer(b, 1, FloatBits(10), {0, 0, 1, 1, 1, 0, 2, 1}); })));
    EXPECT_TRUE(SameBytes(kConstantWeight, Built([](CEffectImageBuilder& b) { WriteConstantWeight(b, 1, 1, 2); })));
}

TEST(EffectStreamGolden, TheProgramReadsOneRecordPerFamily)
{
    using namespace qel2;
    std::vector<uint32_t> w;
    const auto size = [](const Bytes& b) { return uint32_t(b.size()); };

    S_CURVE* curve = InPlace<S_CURVE>(w, kCurve);
    ASSERT_TRUE(ValidateCurve(reinterpret_cast<const uint8_t*>(curve), size(kCurve), 0));
    EXPECT_EQ(curve->Evaluate(0, 0.25f, 0.1f), 2.5f);

    S_PROPERTY_ANIMATOR* anim = InPlace<S_PROPERTY_ANIMATOR>(w, kKeySumAnimator);
    ASSERT_EQ(ValidatePropertyAnimator(reinterpret_cast<const uint8_t*>(anim), size(kKeySumAnimator), 0, 8, 8), 48u);
    float particle[2] = {1.0f, 0.0f};
    anim->Apply(reinterpret_cast<uint8_t*>(particle), reinterpret_cast<uint8_t*>(particle), 0.5f, {8, 8, nullptr});
    EXPECT_EQ(particle[1], 10.0f);

    S_EMITTER_VOLUME* vol = InPlace<S_EMITTER_VOLUME>(w, kBoxVolume);
    ASSERT_EQ(ValidateEmitterVolume(reinterpret_cast<const uint8_t*>(vol), size(kBoxVolume), 0), 92u);
    S_EMITTER_VOLUME::Bind(vol);
    EXPECT_EQ(vol->GetMeasure(), 48.0f);
    EXPECT_TRUE(vol->Contains({0.9f, 1.9f, -2.9f, 1}));

    S_FRAME_SEQUENCER* seq = InPlace<S_FRAME_SEQUENCER>(w, kSequencer);
    ASSERT_EQ(ValidateFrameSequencer(reinterpret_cast<const uint8_t*>(seq), size(kSequencer), 0), 48u);
    S_FRAME_STATE state = {};
    seq->Init(&state, 3);
    EXPECT_EQ(seq->GetRect(state.nCurrent)[2], 2.0f);

    S_WEIGHT_FIELD* weight = InPlace<S_WEIGHT_FIELD>(w, kConstantWeight);
    ASSERT_EQ(ValidateWeightField(reinterpret_cast<const uint8_t*>(weight), size(kConstantWeight), 0, 20), 60u);
    float context[5] = {0, 0, 0, 0, 2.0f};
    S_WEIGHT_FIELD::Bind(weight, reinterpret_cast<const uint8_t*>(context));
    EXPECT_EQ(weight->Evaluate({0, 0, 0, 1}), 0.5f);
}

}  // namespace CALYXO_TEST_FILE
#undef F_0
#undef F_1
#undef F_2
#undef F_3
#undef F_4
#undef F_5
#undef F_6
#undef F_10
#undef F_20
#undef F_30
#undef W
#undef IDENTITY
