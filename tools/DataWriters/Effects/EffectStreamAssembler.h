#pragma once
// Assembler of parameter streams for effect images: expressions are written as trees of
// operations named as the evaluator names them ("Add", "VecScale", ...), with operand words,
// nested expressions, counted blocks (a word holding the block's length in words, then the
// block: skips of branches and lengths of case entries) and self-relative links to labels of
// the image. Record writers for the families that carry streams live beside it.
#include "EffectImageBuilder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct SStreamExpr;

struct SStreamPart {
    enum EKind { kWord, kExpr, kCounted, kLink } kind = kWord;
    uint32_t word = 0;
    std::shared_ptr<SStreamExpr> expr;
    std::vector<SStreamPart> block;
    std::string label;
};

struct SStreamExpr {
    uint32_t op = 0;
    std::vector<SStreamPart> parts;
};

// The handler index of a named operation; aborts the writer on an unknown name.
uint32_t StreamOpIndex(const std::string& name);

SStreamExpr Op(const std::string& name, std::vector<SStreamPart> parts = {});
SStreamPart Word(uint32_t v);
SStreamPart Int(int32_t v);
SStreamPart Float(float v);
SStreamPart Sub(const SStreamExpr& e);
SStreamPart Counted(std::vector<SStreamPart> block);
SStreamPart LinkTo(const std::string& label);

// Frequent shapes.
SStreamExpr Const(float k);
SStreamExpr Load(uint32_t offset);
SStreamExpr IfNonNegative(const SStreamExpr& x, const SStreamExpr& b);
// Case block of Select-like operations: entries (threshold, result), then the default.
SStreamExpr Select(const std::string& name, const SStreamExpr& x,
                   const std::vector<std::pair<float, SStreamExpr>>& entries, const SStreamExpr& def);
SStreamExpr SelectDynamic(const std::string& name, const SStreamExpr& x,
                          const std::vector<std::pair<SStreamExpr, SStreamExpr>>& entries, const SStreamExpr& def);
SStreamExpr LinearTable(const SStreamExpr& x, const std::vector<std::pair<float, float>>& points);
// Segments {end t, k0, k1, k2, k3}.
SStreamExpr CubicTable(const SStreamExpr& x, float t0, const std::vector<std::vector<float>>& segments, float end);

// Appends the stream's words to the image.
void EmitStream(CEffectImageBuilder& b, const SStreamExpr& e);
// The stream alone as words (links resolved within it; a stream with links to outside labels
// needs EmitStream).
std::vector<uint32_t> AssembleStream(const SStreamExpr& e);

// Record writers at the record layouts of the evaluator's callers.
// Curve: header word, kind, unused, active flag, seven parameters.
void WriteCurve(CEffectImageBuilder& b, int32_t kind, const std::vector<float>& params);
// Emitter volume: size, kind, row 0, reserved, placement matrix, parameters (derived included).
void WriteEmitterVolume(CEffectImageBuilder& b, int32_t kind, const float matrix[16], const std::vector<float>& params);
// Frame sequencer: kind, reserved, rate word, count, rectangles.
void WriteFrameSequencer(CEffectImageBuilder& b, int32_t kind, uint32_t rateWord, const std::vector<float>& rects);
// Falloff: size, kind, row 0, reserved, full distance, fade width, spare; a stream for kind 5.
void WriteFalloff(CEffectImageBuilder& b, int32_t kind, float full, float fade, const SStreamExpr* stream = nullptr);
// Animator headers and bodies.
void WriteAnimatorHeader(CEffectImageBuilder& b, int32_t kind, int32_t target);
void WriteCurveAnimator(CEffectImageBuilder& b, int32_t kind, int32_t target, int32_t source, int32_t life,
                        int32_t scale, float period, int32_t curveKind, const std::vector<float>& curve);
void WriteKeySumAnimator(CEffectImageBuilder& b, int32_t kind, int32_t target, int32_t source, int32_t scale,
                         float period, const std::vector<std::pair<float, float>>& keys);
void WriteStreamAnimator(CEffectImageBuilder& b, int32_t kind, int32_t target, const SStreamExpr& stream);

// Weight fields (size word patched to the record's length, bound rows 0): a combiner over
// labelled sub-fields; a sphere, a cylinder or plane, or a constant, each with its falloff.
void WriteCombinerWeight(CEffectImageBuilder& b, int32_t kind, const std::vector<std::string>& subLabels);
void WriteSphereWeight(CEffectImageBuilder& b, const float centre[4], int32_t displacementOffset, int32_t falloffKind,
                       float full, float fade);
void WriteAxisWeight(CEffectImageBuilder& b, int32_t kind, const float placement[16], int32_t pointOffset,
                     int32_t directionOffset, int32_t falloffKind, float full, float fade);
void WriteConstantWeight(CEffectImageBuilder& b, int32_t falloffKind, float full, float fade);

uint32_t FloatBits(float f);

} // namespace tools
