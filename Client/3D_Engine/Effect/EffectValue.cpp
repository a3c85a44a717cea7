/*
 * Reads a value record in the form the caller asks for. A callback in the record comes first and
 * writes the destination itself; without one, scalar readers convert the stored word and the
 * vector and matrix readers copy from the stored address. Going through a callback rewrites the
 * record's size and type, so the record is not read-only.
 */
#include "Client/3D_Engine/Effect/EffectValue.h"

#include "Client/3D_Engine/Effect/EffectMath.h"

#include <cstring>

namespace qel2 {

namespace {

bool ByCallback(S_EFFECT_VALUE* record, uint16_t size, uint16_t type, void* out)
{
    if (!record->pCallback)
        return false;
    // The callback learns the wanted form from these two fields alone, so they are set before the
    // call. They keep the new values afterwards.
    record->nSize = size;
    record->nType = type;
    record->pCallback(record, out);
    return true;
}

// A plain value as an integer: a float value is truncated.
int32_t PlainInt(const S_EFFECT_VALUE* record)
{
    return record->nType == kEffectValueFloat ? TruncateToInt(record->fValue) : record->nValue;
}

} // namespace

void ReadEffectValueByte(S_EFFECT_VALUE* record, uint8_t* out)
{
    // The cast keeps the low 8 bits: a plain 300 is read as 44.
    if (!ByCallback(record, 1, kEffectValueByte, out))
        *out = static_cast<uint8_t>(PlainInt(record));
}

void ReadEffectValueShort(S_EFFECT_VALUE* record, uint16_t* out)
{
    if (!ByCallback(record, 2, kEffectValueShort, out))
        *out = static_cast<uint16_t>(PlainInt(record));
}

void ReadEffectValueInt(S_EFFECT_VALUE* record, int32_t* out)
{
    if (!ByCallback(record, 4, kEffectValueInt, out))
        *out = PlainInt(record);
}

void ReadEffectValueFloat(S_EFFECT_VALUE* record, float* out)
{
    if (!ByCallback(record, 4, kEffectValueFloat, out))
        *out = record->nType == kEffectValueFloat ? record->fValue : static_cast<float>(record->nValue);
}

void ReadEffectValueRaw(S_EFFECT_VALUE* record, uint32_t* out)
{
    if (!ByCallback(record, 4, kEffectValueRaw, out))
        *out = record->nWord;
}

void ReadEffectValueVector(S_EFFECT_VALUE* record, S_VECTOR4* out)
{
    // With neither callback nor address, out keeps its old contents.
    if (!ByCallback(record, 16, kEffectValueVector, out) && record->pAddress)
        std::memcpy(out, record->pAddress, sizeof(S_VECTOR4));
}

void ReadEffectValueMatrix(S_EFFECT_VALUE* record, S_MATRIX44* out)
{
    if (!ByCallback(record, 64, kEffectValueMatrix, out) && record->pAddress)
        std::memcpy(out, record->pAddress, sizeof(S_MATRIX44));
}

} // namespace qel2
