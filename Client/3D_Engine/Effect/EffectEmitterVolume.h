#pragma once
// Emitter volumes: shapes of effect data in which or on which new particles start (solids,
// surfaces, curves, a point), placed by their own matrix. A record is bound once to its kind's
// row of operations; the row is kept in the record as the kind index + 1, and an operation runs
// only on a record bound to its own kind.
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

namespace qel2 {

enum EEmitterVolumeKind : int32_t {
    EV_SPHERE_SECTOR,
    EV_BOX,
    EV_CYLINDER_SECTOR,
    EV_SPHERE_SURFACE,
    EV_DISC_SECTOR,
    EV_RECTANGLE,
    EV_CYLINDER_SURFACE,
    EV_CONE_SURFACE,
    EV_ARC,
    EV_LINE,
    EV_POINT,
    kEmitterVolumeKindCount
};

struct S_EMITTER_VOLUME {
    int32_t nSize;          // +0x00 record size in bytes
    int32_t nKind;          // +0x04 0..10
    int32_t nRow;           // +0x08 bound row: kind + 1, 0 = unbound
    int32_t nReserved;      // +0x0C
    S_MATRIX44 matrix;      // +0x10 placement; rows 0-2 the axes, row 3 the origin
    // +0x50 shape parameters, then derived values

    float* Params() { return reinterpret_cast<float*>(this + 1); }
    const float* Params() const { return reinterpret_cast<const float*>(this + 1); }

    static int32_t Bind(S_EMITTER_VOLUME* record);
    static void InitPoint(void* memory);

    int GetDimension() const;
    float GetMeasure() const;
    void Sample(S_VECTOR4* out) const;
    void SampleMany(uint32_t n, S_VECTOR4* out) const;
    // A sphere-surface sample in two halves: its two draws, in Sample's order (false, nothing
    // drawn, for a volume that is not a bound sphere surface), and later the point they give, as
    // Sample gives it. Callers keep the draws in order and work out many points together.
    bool DrawSphereSurface(float* draws) const;
    void SphereSurfacePoint(const float* draws, S_VECTOR4* out) const;
    bool Contains(const S_VECTOR4& point) const;
    void Precompute();
    int GetParamCount() const;
    int GetInputParamCount() const;
};
static_assert(sizeof(S_EMITTER_VOLUME) == 0x50, "header and matrix");

constexpr uint32_t kEmitterVolumeHeaderSize = 0x50;
// Parameter floats of a kind, derived values included (0 for a kind outside the table).
int EmitterVolumeParamCount(int32_t kind);

// Checks a volume record at image + offset: a known kind and a size that holds its parameters
// inside the image. Returns the record's size, 0 to refuse it.
uint32_t ValidateEmitterVolume(const uint8_t* image, uint32_t imageSize, uint32_t offset);

// Samples the volume at object when `available` bytes there hold a volume bound to its kind;
// false (out untouched) otherwise.
bool SampleBoundVolume(const uint8_t* object, uint32_t available, S_VECTOR4* out);

// The angle reduced into [-pi, pi] by steps of pi, in one step however large it is.
float ReduceAngleByPi(float a);

} // namespace qel2
