/*
 * Builds operation trees in memory and flattens them into 32-bit words in a CEffectImageBuilder,
 * then uses the same builder to write the fixed records that surround such streams. Op turns a
 * name into its index, the small part makers wrap operands, and EmitStream walks the tree depth
 * first, writing each operation word before its operands. Lengths that depend on nested content
 * are written as zero and patched once that content is out. Links stay open until the image's
 * Finish.
 */
#include "EffectStreamAssembler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tools {

namespace {

// A name's position is the operation word written to the stream: "Const" is 0, "Load" 1,
// "IfNonNegative" 27. Inserting or reordering names changes the meaning of the streams, so the
// order must stay in step with the evaluator's handlers.
const char* const kFloatNames[] = {
    "Const", "Load", "Random", "Noise", "SignedNoise", "Let", "Combine", "Neg", "Mod", "ModConst", "Add",
    "AddConst", "Sub", "Mul", "MulConst", "Div", "Sum", "Product", "Square", "Cube", "Polynomial", "Sqrt",
    "Sin", "Cos", "Tan", "Exp", "Log", "IfNonNegative", "Select", "SelectDynamic", "LinearTable",
    "CubicTable", "LoadRatio3", "LoadRatio5", "LoadRatio7", "Max", "MaxConst", "Min", "MinConst", "Length",
    "LengthSquared", "Dot", "Distance", "DistanceSquared", "DoThen", "Relative", "Harmonics", "Indirect",
};
// Numbering restarts at 0 in this table, so "VecConst" and "Load" are both 1. The word alone does
// not tell the family; the place where the expression stands has to.
const char* const kVectorNames[] = {
    "VecCopy", "VecConst", "VecLoad", "VecNormalize", "VecAdd", "VecSub", "VecWeightedSum",
    "VecWeightedSumDynamic", "VecScale", "VecScaleConst", "VecCross", "VecTransform", "VecProjectAxis",
    "VecProjectLine", "VecRejectAxis", "VecProjectPlane", "VecMul", "VecRotate", "VecRotateAbout", "VecMake",
    "VecSpherical", "VecCylindrical", "VecSelect", "VecSelectDynamic", "VecRegister0", "VecRegister1",
    "VecRegister2", "VecRegister3", "VecRegister4", "VecRegister5", "VecRegister6", "VecRegister7",
    "VecRegister8", "VecRegister9", "VecRegister10", "VecRegister11", "VecDoThen", "VecRelative",
    "VecFromObject", "VecIndirect",
};
const char* const kMatrixNames[] = {
    "MatCopy", "MatConst", "MatLoad", "MatIdentity", "MatMul", "MatScaleColumns", "MatRotate", "MatTranslate",
    "MatScaling", "MatRotation", "MatInverse", "MatTranspose", "MatRows", "MatSelect", "MatSelectDynamic",
    "MatRegister0", "MatRegister1", "MatDoThen", "MatRelative", "MatIndirect",
};
// Each row is a family of its own, numbered from 0: "Angle" and "StoreVector1" are both 1. The
// nulls only fill short rows up to six.
const char* const kOtherNames[][6] = {
    {"AngleConst", "Angle", "AngleBetween", "AngleBetweenUnit", nullptr, nullptr},
    {"StoreVector0", "StoreVector1", "StoreVector2", "StoreVector3", "StoreMatrix0", "StoreMatrix1"},
    {"ObjectPointer", "ObjectAt", "ObjectRelative", "ObjectIndirect", nullptr, nullptr},
};

template <size_t N> int Find(const char* const (&names)[N], const std::string& name)
{
    // The null test has to come first, since comparing a std::string with a null pointer is
    // undefined.
    for (size_t i = 0; i < N; ++i)
        if (names[i] && name == names[i])
            return int(i);
    return -1;
}

// Declared ahead because EmitPart and EmitParts call each other for counted blocks.
void EmitParts(CEffectImageBuilder& b, const std::vector<SStreamPart>& parts);

void EmitPart(CEffectImageBuilder& b, const SStreamPart& p)
{
    switch (p.kind) {
    case SStreamPart::kWord: b.U32(p.word); break;
    case SStreamPart::kExpr: EmitStream(b, *p.expr); break;
    case SStreamPart::kLink: b.RelativeOffsetTo(p.label); break;
    case SStreamPart::kCounted: {
        // The block's length is known only after its parts are out, so a zero holds the place. The
        // count is in words and leaves out the length word itself: a block holding one Const takes
        // 8 bytes and gets the count 2. The division is exact because every kind of part emits
        // whole words.
        const size_t at = b.Size();
        b.U32(0);
        EmitParts(b, p.block);
        b.PatchU32(at, static_cast<uint32_t>((b.Size() - at - 4) / 4));
        break;
    }
    }
}

void EmitParts(CEffectImageBuilder& b, const std::vector<SStreamPart>& parts)
{
    for (const SStreamPart& p : parts)
        EmitPart(b, p);
}

} // namespace

uint32_t FloatBits(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

uint32_t StreamOpIndex(const std::string& name)
{
    int i = Find(kFloatNames, name);
    if (i < 0)
        i = Find(kVectorNames, name);
    if (i < 0)
        i = Find(kMatrixNames, name);
    // The i < 0 test in the inner loop ends the search at the first match, and also skips these
    // rows when an earlier table already had the name.
    for (const auto& row : kOtherNames)
        for (int k = 0; i < 0 && k < 6; ++k)
            if (row[k] && name == row[k])
                i = k;
    if (i < 0) {
        std::fprintf(stderr, "unknown stream operation %s\n", name.c_str());
        std::abort();
    }
    return uint32_t(i);
}

SStreamExpr Op(const std::string& name, std::vector<SStreamPart> parts) { return SStreamExpr{StreamOpIndex(name), std::move(parts)}; }

SStreamPart Word(uint32_t v)
{
    SStreamPart p;
    p.word = v;
    return p;
}
SStreamPart Int(int32_t v) { return Word(static_cast<uint32_t>(v)); }
SStreamPart Float(float v) { return Word(FloatBits(v)); }
SStreamPart Sub(const SStreamExpr& e)
{
    SStreamPart p;
    p.kind = SStreamPart::kExpr;
    // The nested expression is copied, so the caller may change or drop its own afterwards. Copies
    // of the part share that one copy.
    p.expr = std::make_shared<SStreamExpr>(e);
    return p;
}
SStreamPart Counted(std::vector<SStreamPart> block)
{
    SStreamPart p;
    p.kind = SStreamPart::kCounted;
    p.block = std::move(block);
    return p;
}
SStreamPart LinkTo(const std::string& label)
{
    SStreamPart p;
    p.kind = SStreamPart::kLink;
    p.label = label;
    return p;
}

SStreamExpr Const(float k) { return Op("Const", {Float(k)}); }
SStreamExpr Load(uint32_t offset) { return Op("Load", {Word(offset)}); }
// The count before b lets a reader step over it. IfNonNegative(Load(8), Const(1)) becomes the
// words 27, 1, 8, 2, 0, 0x3F800000, where 2 covers the Const and its value.
SStreamExpr IfNonNegative(const SStreamExpr& x, const SStreamExpr& b) { return Op("IfNonNegative", {Sub(x), Counted({Sub(b)})}); }

// Writes x, the entry count, then one counted block holding the entries and the default. One entry
// (0.5, Const(1)) with the default Const(2) makes a block of 6 words: threshold, result length 2,
// two result words and two default words. Entries keep the caller's order; nothing sorts them by
// threshold.
SStreamExpr Select(const std::string& name, const SStreamExpr& x, const std::vector<std::pair<float, SStreamExpr>>& entries,
                   const SStreamExpr& def)
{
    std::vector<SStreamPart> block;
    for (const auto& e : entries) {
        block.push_back(Float(e.first));
        block.push_back(Counted({Sub(e.second)}));
    }
    block.push_back(Sub(def));
    return Op(name, {Sub(x), Word(uint32_t(entries.size())), Counted(std::move(block))});
}

// Laid out as in Select, except that each threshold is an expression. It has no length of its own,
// so a reader must evaluate or decode it to reach the result's length word.
SStreamExpr SelectDynamic(const std::string& name, const SStreamExpr& x,
                          const std::vector<std::pair<SStreamExpr, SStreamExpr>>& entries, const SStreamExpr& def)
{
    std::vector<SStreamPart> block;
    for (const auto& e : entries) {
        block.push_back(Sub(e.first));
        block.push_back(Counted({Sub(e.second)}));
    }
    block.push_back(Sub(def));
    return Op(name, {Sub(x), Word(uint32_t(entries.size())), Counted(std::move(block))});
}

SStreamExpr LinearTable(const SStreamExpr& x, const std::vector<std::pair<float, float>>& points)
{
    // No block length is needed here: after the count come exactly two words per point.
    std::vector<SStreamPart> parts = {Sub(x), Word(uint32_t(points.size()))};
    for (const auto& p : points) {
        parts.push_back(Float(p.first));
        parts.push_back(Float(p.second));
    }
    return Op("LinearTable", std::move(parts));
}

SStreamExpr CubicTable(const SStreamExpr& x, float t0, const std::vector<std::vector<float>>& segments, float end)
{
    std::vector<SStreamPart> parts = {Sub(x), Word(uint32_t(segments.size())), Float(t0)};
    // Each segment must take exactly five words to keep the later ones in place, so a short one is
    // filled with zeros and extra values are dropped. Two segments give ten words between t0 and
    // end.
    for (const auto& s : segments)
        for (size_t i = 0; i < 5; ++i)
            parts.push_back(Float(i < s.size() ? s[i] : 0.0f));
    parts.push_back(Float(end));
    return Op("CubicTable", std::move(parts));
}

void EmitStream(CEffectImageBuilder& b, const SStreamExpr& e)
{
    b.U32(e.op);
    EmitParts(b, e.parts);
}

// The local builder gets no labels, so a stream holding a link makes Finish return nothing and the
// result is empty.
std::vector<uint32_t> AssembleStream(const SStreamExpr& e)
{
    CEffectImageBuilder b;
    EmitStream(b, e);
    const std::vector<uint8_t> bytes = b.Finish();
    std::vector<uint32_t> words(bytes.size() / 4);
    if (!words.empty())
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

// The record has a fixed length: four header words and seven floats are 44 bytes, or 0x2C. Missing
// parameters become 0 and those past the seventh are ignored.
void WriteCurve(CEffectImageBuilder& b, int32_t kind, const std::vector<float>& params)
{
    b.U32(0x2C);   // +0x00 header word (the record size)
    b.I32(kind);   // +0x04
    b.U32(0);      // +0x08
    b.U32(0);      // +0x0C active flag
    for (size_t i = 0; i < 7; ++i)
        b.F32(i < params.size() ? params[i] : 0.0f);   // +0x10 .. +0x28
}

void WriteEmitterVolume(CEffectImageBuilder& b, int32_t kind, const float matrix[16], const std::vector<float>& params)
{
    // 0x50 is the four header words plus the 64-byte matrix; three parameters make the size 92.
    b.U32(uint32_t(0x50 + 4 * params.size()));   // +0x00 size
    b.I32(kind);                                  // +0x04
    b.U32(0);                                     // +0x08 row, written by Bind
    b.U32(0);                                     // +0x0C
    b.Floats(matrix, 16);                         // +0x10 placement
    for (float f : params)                        // +0x50
        b.F32(f);
}

void WriteFrameSequencer(CEffectImageBuilder& b, int32_t kind, uint32_t rateWord, const std::vector<float>& rects)
{
    b.I32(kind);                                // +0x00
    b.U32(0);                                   // +0x04
    b.U32(rateWord);                            // +0x08
    // Four floats make one rectangle, so eight give a count of 2. The list should hold a multiple
    // of four, because the division rounds down while the loop writes every float.
    b.U32(uint32_t(rects.size() / 4));          // +0x0C
    for (float f : rects)                       // +0x10
        b.F32(f);
}

// The size is patched because the stream's length is not known beforehand: 28 bytes without a
// stream, 36 with a single Const. The kind is not checked against the stream, so the caller must
// pass a matching pair.
void WriteFalloff(CEffectImageBuilder& b, int32_t kind, float full, float fade, const SStreamExpr* stream)
{
    const size_t at = b.Size();
    b.U32(0);      // +0x00 size, patched below
    b.I32(kind);   // +0x04
    b.U32(0);      // +0x08 row
    b.U32(0);      // +0x0C
    b.F32(full);   // +0x10
    b.F32(fade);   // +0x14
    b.U32(0);      // +0x18
    if (stream)    // +0x1C
        EmitStream(b, *stream);
    b.PatchU32(at, uint32_t(b.Size() - at));
}

// These 16 bytes open all three animator records below, so their own fields begin at +0x10. Unlike
// a curve, the header word stays 0 and is not patched with a size.
void WriteAnimatorHeader(CEffectImageBuilder& b, int32_t kind, int32_t target)
{
    b.U32(0);        // +0x00 header word
    b.I32(kind);     // +0x04
    b.I32(target);   // +0x08
    b.U32(0);        // +0x0C active flag
}

void WriteCurveAnimator(CEffectImageBuilder& b, int32_t kind, int32_t target, int32_t source, int32_t life,
                        int32_t scale, float period, int32_t curveKind, const std::vector<float>& curve)
{
    WriteAnimatorHeader(b, kind, target);
    b.I32(source);   // +0x10
    b.I32(life);     // +0x14
    b.I32(scale);    // +0x18
    b.F32(period);   // +0x1C
    // A complete curve record with its own header is embedded here, which brings the animator to
    // 0x20 + 0x2C = 76 bytes.
    WriteCurve(b, curveKind, curve);   // +0x20
}

void WriteKeySumAnimator(CEffectImageBuilder& b, int32_t kind, int32_t target, int32_t source, int32_t scale,
                         float period, const std::vector<std::pair<float, float>>& keys)
{
    WriteAnimatorHeader(b, kind, target);
    b.I32(source);                     // +0x10
    b.I32(scale);                      // +0x14
    b.F32(period);                     // +0x18
    b.U32(uint32_t(keys.size()));      // +0x1C
    // Keys go out in the order given, 8 bytes each, so two keys make a 48-byte record.
    for (const auto& k : keys) {       // +0x20
        b.F32(k.first);
        b.F32(k.second);
    }
}

void WriteStreamAnimator(CEffectImageBuilder& b, int32_t kind, int32_t target, const SStreamExpr& stream)
{
    WriteAnimatorHeader(b, kind, target);
    // These three words hold the stream at +0x1C. No stream length is stored in the record.
    b.U32(0);   // +0x10
    b.U32(0);   // +0x14
    b.U32(0);   // +0x18
    EmitStream(b, stream);   // +0x1C
}

namespace {

// Returns the record's start, which the caller must hand to PatchSize after its last field; until
// then the size word is 0.
size_t WeightHeader(CEffectImageBuilder& b, int32_t kind)
{
    const size_t at = b.Size();
    b.U32(0);      // +0x00 size, patched
    b.I32(kind);   // +0x04
    b.U32(0);      // +0x08 row
    b.U32(0);      // +0x0C
    return at;
}
void Zeros(CEffectImageBuilder& b, int words)
{
    for (int i = 0; i < words; ++i)
        b.U32(0);
}
// Counts bytes from the size word on, itself included, unlike a counted block, which counts words
// and leaves its length out.
void PatchSize(CEffectImageBuilder& b, size_t at) { b.PatchU32(at, uint32_t(b.Size() - at)); }

} // namespace

void WriteCombinerWeight(CEffectImageBuilder& b, int32_t kind, const std::vector<std::string>& subLabels)
{
    const size_t at = WeightHeader(b, kind);
    b.U32(uint32_t(subLabels.size()));          // +16 n
    // Two entries naming the same label hold values 4 apart, since each measures from its own
    // position. The caller sets the labels in the same builder, before or after this call; if one
    // is missing, the whole image comes out empty. The size covers only this record, 28 bytes for
    // two entries, not sub-fields written elsewhere.
    for (const std::string& l : subLabels)     // +20 rels, each from its own entry
        b.RelativeOffsetTo(l);
    PatchSize(b, at);
}

// The zero words are part of the layout and keep the falloff at +64. That falloff patches its own
// 28 bytes first, then the outer size is set to 64 + 28 = 92.
void WriteSphereWeight(CEffectImageBuilder& b, const float centre[4], int32_t displacementOffset, int32_t falloffKind,
                       float full, float fade)
{
    const size_t at = WeightHeader(b, 4);
    Zeros(b, 4);                      // +16 centre (run time)
    b.Floats(centre, 4);              // +32 base centre
    b.I32(displacementOffset);        // +48
    Zeros(b, 3);                      // +52
    WriteFalloff(b, falloffKind, full, fade);   // +64
    PatchSize(b, at);
}

// The kind is a parameter because different kinds share this layout. The falloff is written
// without a stream, so the record is 128 + 28 = 156 bytes.
void WriteAxisWeight(CEffectImageBuilder& b, int32_t kind, const float placement[16], int32_t pointOffset,
                     int32_t directionOffset, int32_t falloffKind, float full, float fade)
{
    const size_t at = WeightHeader(b, kind);
    Zeros(b, 8);                      // +16 centre, +32 axis (run time)
    b.Floats(placement, 16);          // +48
    b.I32(pointOffset);               // +112
    b.I32(directionOffset);           // +116
    Zeros(b, 2);                      // +120
    WriteFalloff(b, falloffKind, full, fade);   // +128
    PatchSize(b, at);
}

void WriteConstantWeight(CEffectImageBuilder& b, int32_t falloffKind, float full, float fade)
{
    const size_t at = WeightHeader(b, 7);
    // All four words must stay, though only the first is a weight: they put the falloff at +32 and
    // make the record 60 bytes.
    Zeros(b, 4);                      // +16 weight (run time), +20 reserved
    WriteFalloff(b, falloffKind, full, fade);   // +32
    PatchSize(b, at);
}

} // namespace tools
