#pragma once
// Value records: the argument of the set-value operations inside an element. A record holds a
// plain integer or float, or the address of a 4-vector or a 4 x 4 matrix, or a callback that
// writes the value in whatever form the reader asks for.
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

namespace qel2 {

struct S_EFFECT_VALUE;
// Writes the value in the form the record's size and type now name.
using EffectValueCallback = void (*)(const S_EFFECT_VALUE* record, void* destination);

struct S_EFFECT_VALUE {
    uint32_t nId;      // the receiver maps ids to its own fields
    uint16_t nSize;    // set by the reader before it calls the callback
    uint16_t nType;    // 0 integer, 1 float for a plain value; the requested form for the callback
    union {
        int32_t nValue;
        float fValue;
        uint32_t nWord;
        const void* pAddress;   // a 4-vector or a 4 x 4 matrix
    };
    EffectValueCallback pCallback;
};

// Form codes the reader hands to a callback.
constexpr uint16_t kEffectValueInt = 0;
constexpr uint16_t kEffectValueFloat = 1;
constexpr uint16_t kEffectValueRaw = 2;
constexpr uint16_t kEffectValueVector = 3;
constexpr uint16_t kEffectValueMatrix = 4;
constexpr uint16_t kEffectValueByte = 5;
constexpr uint16_t kEffectValueShort = 7;

// The readers, one per form; a record with a callback has its size and type set and the
// callback writes the destination.
void ReadEffectValueByte(S_EFFECT_VALUE* record, uint8_t* out);
void ReadEffectValueShort(S_EFFECT_VALUE* record, uint16_t* out);
void ReadEffectValueInt(S_EFFECT_VALUE* record, int32_t* out);
void ReadEffectValueFloat(S_EFFECT_VALUE* record, float* out);
void ReadEffectValueRaw(S_EFFECT_VALUE* record, uint32_t* out);
void ReadEffectValueVector(S_EFFECT_VALUE* record, S_VECTOR4* out);
void ReadEffectValueMatrix(S_EFFECT_VALUE* record, S_MATRIX44* out);

} // namespace qel2
