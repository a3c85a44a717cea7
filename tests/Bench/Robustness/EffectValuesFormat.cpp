/*
 * Checks the engine's evaluators of effect values: expression streams, property animators, emitter
 * volumes, weight fields and frame sequencers. Small images are assembled as seeds, and each
 * carries a mode that comes back in the low byte of the case's variant to pick the matching
 * validator. A case is first copied into SRun, which also supplies the context and the memory
 * bounds. The validator then sees the image with its true length, and only an image it accepts is
 * evaluated, in place in that copy.
 */
#include "RobustnessFormats.h"

#include "Client/3D_Engine/Effect/EffectEmitterVolume.h"
#include "Client/3D_Engine/Effect/EffectExpression.h"
#include "Client/3D_Engine/Effect/EffectFieldWeight.h"
#include "Client/3D_Engine/Effect/EffectFrameSequencer.h"
#include "Client/3D_Engine/Effect/EffectPropertyAnimator.h"
#include "tools/DataWriters/Effects/EffectStreamAssembler.h"

#include <cstring>
#include <functional>
#include <vector>

namespace robust {

namespace {

using namespace tools;

// What a seed holds, in the mode byte of its variant.
enum EMode : uint8_t { kFloat, kVector, kMatrix, kAnimator, kVolume, kWeight, kSequencer };

// This one number sizes the context and target arrays and is also what the validators and
// evaluators are told. The two uses must agree, or an accepted offset could lie outside the
// arrays.
constexpr uint32_t kContextSize = 64;

SSeed Seed(EMode mode, const std::function<void(CEffectImageBuilder&)>& write)
{
    CEffectImageBuilder b;
    write(b);
    SSeed s;
    s.bytes = b.Finish();
    s.mode = mode;
    // Every whole word is a field, whatever it holds. A tail shorter than 4 bytes gets none: 10
    // bytes give fields at 0 and 4.
    for (uint32_t o = 0; o + 4 <= s.bytes.size(); o += 4)
        s.fields.push_back({o, 4, false});
    return s;
}

SStreamExpr Vec(float x, float y, float z)
{
    // The three components are subexpressions, while the fourth operand is a plain float in the
    // stream.
    return Op("VecMake", {Sub(Const(x)), Sub(Const(y)), Sub(Const(z)), Float(1)});
}

// The context every case runs against: floats, and a relative slot at 32 leading to 48.
struct SRun {
    alignas(16) uint8_t context[kContextSize] = {};
    // Kept apart from the context, so that what an animator writes does not change the values it
    // reads.
    alignas(16) uint8_t target[kContextSize] = {};
    // Held as words so that the image is aligned for the 32-bit reads of a stream, which the
    // case's own bytes need not be.
    std::vector<uint32_t> image;
    qel2::S_EVAL_BOUNDS bounds;

    // The bounds keep addresses of this object's own context and image. The image must therefore
    // have its final size before they are set, and an SRun must not be copied or moved afterwards.
    SRun(const uint8_t* p, size_t n)
    {
        // Offsets 0 to 28 hold 0, 0.25, 0.5 and so on up to 1.75, so a load at offset 4 finds 0.25
        // and one at 16 finds 1.
        for (uint32_t i = 0; i < 8; ++i) {
            const float f = 0.25f * float(i);
            std::memcpy(context + 4 * i, &f, 4);
        }
        // The distance counts from the start of the context's slot: 32 + 16 = 48. A vector of four
        // floats there ends exactly at the context's 64 bytes.
        const int32_t rel = 16;
        std::memcpy(context + 32, &rel, 4);
        // Rounded up to whole words: 10 bytes take 3 words, the last 2 bytes staying zero. The
        // image's bound below still ends at n, so the padding does not count as image.
        image.assign((n + 3) / 4, 0);
        // An empty input leaves the vector without storage, and memcpy must not be given a null
        // pointer even for zero bytes.
        if (n)
            std::memcpy(image.data(), p, n);
        bounds.begin[0] = context;
        bounds.end[0] = context + sizeof(context);
        bounds.begin[1] = Image();
        bounds.end[1] = Image() + n;
    }
    uint8_t* Image() { return reinterpret_cast<uint8_t*>(image.data()); }
};

} // namespace

SFormat EffectValuesFormat()
{
    SFormat f;
    f.name = "effect-values";
    f.seeds.push_back(Seed(kFloat, [](CEffectImageBuilder& b) {
        EmitStream(b, Select("Select", Load(4), {{1.0f, Const(10)}, {2.0f, Op("Sqrt", {Sub(Load(8))})}}, Const(30)));
    }));
    f.seeds.push_back(Seed(kFloat, [](CEffectImageBuilder& b) {
        EmitStream(b, Op("Add", {Sub(CubicTable(Load(0), 0, {{1, 2, 3, 0, 0}, {2, 1, 1, 1, 1}}, 5)),
                                 Sub(Op("Harmonics", {Sub(Load(4)), Float(1), Word(3), Float(1), Float(0.5f)}))}));
    }));
    f.seeds.push_back(Seed(kFloat, [](CEffectImageBuilder& b) {
        // The word 32 names the context slot where SRun stores its relative distance.
        EmitStream(b, Op("Relative", {Word(32), Sub(Op("ModConst", {Sub(Op("Mul", {Sub(Load(0)), Sub(Const(1e30f))})), Float(0.1f)}))}));
    }));
    f.seeds.push_back(Seed(kFloat, [](CEffectImageBuilder& b) {
        EmitStream(b, Op("Combine", {Word(2), Sub(Op("Noise", {Sub(Load(4)), Float(2), Word(4)})), Sub(IfNonNegative(Load(8), Const(1))),
                                     Sub(Op("Polynomial", {Word(3), Sub(Load(0)), Float(1), Float(2), Float(3)}))}));
    }));
    f.seeds.push_back(Seed(kVector, [](CEffectImageBuilder& b) {
        EmitStream(b, Op("VecDoThen", {Sub(Op("StoreMatrix0", {Sub(Op("MatRotation", {Sub(Vec(0, 1, 0)), Sub(Op("Angle", {Sub(Load(4))}))}))})),
                                       Sub(Op("VecTransform", {Sub(Op("VecLoad", {Word(16)})), Sub(Op("MatRegister0"))}))}));
    }));
    f.seeds.push_back(Seed(kVector, [](CEffectImageBuilder& b) {
        // The constant is reached by a link to data behind the stream, so mutating the link's word
        // tests where the validator lets it point.
        EmitStream(b, Op("VecAdd", {Sub(Op("VecConst", {LinkTo("k")})), Sub(Op("VecIndirect", {Word(32), Sub(Op("VecLoad", {Word(0)}))}))}));
        b.Label("k");
        const float k[4] = {1, 2, 3, 4};
        b.Floats(k, 4);
    }));
    f.seeds.push_back(Seed(kMatrix, [](CEffectImageBuilder& b) {
        EmitStream(b, Op("MatMul", {Sub(Op("MatInverse", {Sub(Op("MatTranslate", {Sub(Op("MatIdentity")), Sub(Vec(1, 2, 3))}))})),
                                    Sub(Op("MatRows", {Sub(Vec(1, 0, 0)), Sub(Vec(0, 1, 0)), Sub(Op("VecRegister2")), Sub(Vec(0, 0, 0))}))}));
    }));
    f.seeds.push_back(Seed(kAnimator, [](CEffectImageBuilder& b) {
        WriteAnimatorHeader(b, qel2::PA_MOVE_ALONG_X, 0);
        WriteStreamAnimator(b, qel2::PA_EXPR_RATE, 4, Op("Sin", {Sub(Load(4))}));
    }));
    f.seeds.push_back(Seed(kAnimator, [](CEffectImageBuilder& b) {
        WriteCurveAnimator(b, qel2::PA_CURVE_PERIODIC_SCALED_LIFE, 4, 0, 8, 12, 2.0f, 7, {0, 1, 1, 2, 0, 4, 8});
    }));
    f.seeds.push_back(Seed(kAnimator, [](CEffectImageBuilder& b) {
        WriteKeySumAnimator(b, qel2::PA_KEY_SUM_PERIODIC_SCALED, 4, 0, 8, 1.5f, {{0, 1}, {0.5f, 2}, {1, 3}});
    }));
    f.seeds.push_back(Seed(kVolume, [](CEffectImageBuilder& b) {
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        WriteEmitterVolume(b, qel2::EV_SPHERE_SECTOR, m, {0.5f, 1, -1, 1, 0.2f, 2, 0, 0, 0, 0, 0});
    }));
    f.seeds.push_back(Seed(kWeight, [](CEffectImageBuilder& b) {
        // The combiner names its two children by label, and they follow it in the same image, so
        // one seed covers nested fields as well as two leaf kinds.
        WriteCombinerWeight(b, qel2::WF_AVERAGE, {"a", "b"});
        b.Label("a");
        const float c[4] = {0, 1, 0, 1};
        WriteSphereWeight(b, c, 16, qel2::FO_SMOOTH, 1, 2);
        b.Label("b");
        WriteConstantWeight(b, qel2::FO_HYPERBOLIC, 0.5f, 1);
    }));
    f.seeds.push_back(Seed(kSequencer, [](CEffectImageBuilder& b) {
        WriteFrameSequencer(b, qel2::FS_PER_UPDATE, 3, {0, 0, 1, 1, 1, 0, 2, 1});
    }));
    // Sets only the accepted flag and never reports a problem itself; the results of the
    // evaluators are discarded. What a case can show is a fault while an accepted image is being
    // used.
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        using namespace qel2;
        SRun run(p, n);
        const uint8_t* img = run.Image();
        const uint32_t size = static_cast<uint32_t>(n);
        const S_EVAL_CONTEXT ctx{run.context, kContextSize, &run.bounds};
        const uint32_t* stream = reinterpret_cast<const uint32_t*>(img);
        // A mode byte beyond the listed ones matches no case and leaves the result as it came.
        switch (static_cast<EMode>(variant & 0xFF)) {
        case kFloat:
            // EvaluateFloat gets no image length, only the stream's start and the bounds in ctx,
            // so the length has to be checked here.
            result.accepted = ValidateEffectStream(img, size, 0, EEvalType::Float, kContextSize) != 0;
            if (result.accepted)
                EvaluateFloat(stream, ctx);
            break;
        case kVector:
            result.accepted = ValidateEffectStream(img, size, 0, EEvalType::Vector, kContextSize) != 0;
            if (result.accepted) {
                S_VECTOR4 buf;
                EvaluateVector(stream, ctx, &buf);
            }
            break;
        case kMatrix:
            result.accepted = ValidateEffectStream(img, size, 0, EEvalType::Matrix, kContextSize) != 0;
            if (result.accepted) {
                S_MATRIX44 buf;
                EvaluateMatrix(stream, ctx, &buf);
            }
            break;
        case kAnimator:
            result.accepted = ValidatePropertyAnimator(img, size, 0, kContextSize, kContextSize) != 0;
            if (result.accepted) {
                // The animator is used in place over the image copy, not parsed into an object of
                // its own. Activation comes before Apply and Deactivate last, so a whole life
                // cycle runs on one image.
                S_PROPERTY_ANIMATOR* a = reinterpret_cast<S_PROPERTY_ANIMATOR*>(run.Image());
                S_PROPERTY_ANIMATOR::ActivateOnce(a);
                a->Apply(run.target, run.context, 0.25f, {kContextSize, kContextSize, &run.bounds});
                a->IsActive(run.context, {kContextSize, kContextSize, &run.bounds});
                a->Deactivate();
            }
            break;
        case kVolume:
            result.accepted = ValidateEmitterVolume(img, size, 0) != 0;
            if (result.accepted) {
                S_EMITTER_VOLUME* v = reinterpret_cast<S_EMITTER_VOLUME*>(run.Image());
                // Bind takes the raw volume before any member function is called on it, and
                // Precompute runs before the sampling.
                S_EMITTER_VOLUME::Bind(v);
                v->Precompute();
                S_VECTOR4 pts[4];
                v->SampleMany(4, pts);
                v->GetMeasure();
                // The volume is asked about points it produced itself, which takes the containment
                // code through values that fit the mutated shape.
                for (const S_VECTOR4& pt : pts)
                    v->Contains(pt);
            }
            break;
        case kWeight:
            result.accepted = ValidateWeightField(img, size, 0, kContextSize) != 0;
            if (result.accepted) {
                S_WEIGHT_FIELD* w = reinterpret_cast<S_WEIGHT_FIELD*>(run.Image());
                // Bind is paired with the Unbind below, and the field is updated from the context
                // before it is evaluated at a point.
                S_WEIGHT_FIELD::Bind(w, run.context);
                w->Update(run.context);
                w->Evaluate({0.5f, 0.5f, 0.5f, 1});
                S_WEIGHT_FIELD::Unbind(w);
            }
            break;
        case kSequencer:
            result.accepted = ValidateFrameSequencer(img, size, 0) != 0;
            if (result.accepted) {
                const S_FRAME_SEQUENCER* s = reinterpret_cast<const S_FRAME_SEQUENCER*>(img);
                S_FRAME_STATE st = {0, 0, 1.0f, 0.5f};
                s->Init(&st, 0xFFFFFFFFu);
                // The rectangle is fetched after each step, so a current frame outside the
                // sequencer's table is used at once and not only after the last update.
                for (int i = 0; i < 5; ++i) {
                    s->Update(&st);
                    s->GetRect(st.nCurrent);
                }
            }
            break;
        }
    };
    return f;
}

} // namespace robust
