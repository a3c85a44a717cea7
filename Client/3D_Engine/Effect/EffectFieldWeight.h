#pragma once
// Field weights and falloffs: a weight-field record weights a field's effect by position (four
// combiners over sub-fields, a sphere, a cylinder, a plane, a constant) through an embedded
// falloff record that maps a distance to a weight. Both are bound to their kind's row, kept as
// the kind index + 1; an unbound record weighs 0.
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

namespace qel2 {

class CRecordSpans;

enum EFalloffKind : int32_t { FO_STEP, FO_LINEAR, FO_EXPONENTIAL, FO_SMOOTH, FO_HYPERBOLIC, FO_STREAM, kFalloffKindCount };
enum EWeightFieldKind : int32_t {
    WF_PRODUCT,
    WF_MAX_ABS,
    WF_MIN_ABS,
    WF_AVERAGE,
    WF_SPHERE,
    WF_CYLINDER,
    WF_PLANE,
    WF_CONSTANT,
    kWeightFieldKindCount
};

// The common operator header of both records.
struct S_OPERATOR_HEADER {
    int32_t nSize;       // +0x00
    int32_t nKind;       // +0x04
    int32_t nRow;        // +0x08 bound row: kind + 1, 0 = unbound
    int32_t nReserved;   // +0x0C
};
static_assert(sizeof(S_OPERATOR_HEADER) == 16, "four words");

struct S_FALLOFF {
    S_OPERATOR_HEADER header;   // +0x00
    float fFull;                // +0x10 full-strength distance
    float fFade;                // +0x14 fade width
    int32_t nReserved;          // +0x18
    // +0x1C the float stream of FO_STREAM

    float Evaluate(float x) const;
    static void Bind(S_FALLOFF* record);
    static void Unbind(S_FALLOFF* record);
};
static_assert(sizeof(S_FALLOFF) == 0x1C, "header, two parameters and a spare word");

constexpr uint32_t kFalloffStreamOffset = 0x1C;
constexpr uint32_t kSphereFalloffOffset = 64;
constexpr uint32_t kCylinderFalloffOffset = 128;
constexpr uint32_t kConstantFalloffOffset = 32;
constexpr uint32_t kWeightFieldMaxDepth = 8;

struct S_WEIGHT_FIELD {
    S_OPERATOR_HEADER header;   // +0x00
    // kind fields from +0x10

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }

    float Evaluate(const S_VECTOR4& point) const;
    void Update(const uint8_t* context);
    static void Bind(S_WEIGHT_FIELD* record, const uint8_t* context);
    static void Unbind(S_WEIGHT_FIELD* record);
};

// Checks a falloff at image + offset (known kind, fade width above 0 for kinds 1-4, a float stream
// reading only x for FO_STREAM). Returns its size, 0 to refuse.
uint32_t ValidateFalloff(const uint8_t* image, uint32_t imageSize, uint32_t offset);
// Checks a weight field at image + offset and, for combiners, its sub-fields (n >= 1, entries
// inside the image, nesting at most kWeightFieldMaxDepth, so no cycle); context reads inside
// contextSize bytes. Returns its size, 0 to refuse. With spans, the sub-fields join them for the
// caller to check (CRecordSpans); without, the field and its sub-fields are checked to lie apart.
uint32_t ValidateWeightField(const uint8_t* image, uint32_t imageSize, uint32_t offset, uint32_t contextSize,
                             CRecordSpans* spans = nullptr);

} // namespace qel2
