#pragma once
// The random and noise primitives of the effect code: the effect random lock shared by every
// effect system, a signed uniform draw, a cube root for spreading points through a ball, two
// process-wide noise tables filled once from the random source, and the noise functions and
// fractal sums over them. The noise functions read the tables without checking them; callers
// ensure the table they use when they are activated.
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

namespace qel2 {

// One more reference to the effect random lock, created on first use through the engine
// system; false when it cannot be created (no engine system).
bool AcquireEffectRandomLock();
// Drops a reference; the last one destroys the lock.
void ReleaseEffectRandomLock();
// Whether the lock exists (between the first acquire and the last release).
bool HasEffectRandomLock();

// The random source behind every effect draw: qel2::Rand unless a test installs another
// (null restores it).
using EffectRandomSource = int (*)();
void SetEffectRandomSource(EffectRandomSource source);
// One draw under the effect random lock (unlocked while no lock exists), 0..32767.
int LockedRandom();

// (r / 32767 - 0.5) x 2 for one locked draw r: -1..1.
float RandomSigned();
// Real cube root with the sign kept; 0 gives 0.
float CubeRoot(float x);
int NoisePermute(int i);

void EnsureNoiseTable();
void FillNoiseTable();
// The noise table entry i (0..255).
float NoiseTableValue(int i);
float Noise1D(float x);
float FractalNoise(float x, int octaves);
float SignedFractalNoise(float x, int octaves);

void EnsureVectorNoiseTable();
void FillVectorNoiseTable();
const S_VECTOR4& VectorNoiseTableValue(int i);
// Multilinear noise over the first count (1..4) coordinates of the point.
S_VECTOR4* VectorNoise(S_VECTOR4* out, const S_VECTOR4& point, int count);
S_VECTOR4* FractalVectorNoise(S_VECTOR4* out, const S_VECTOR4& point, float amplitude, int octaves, int count);
S_VECTOR4* NoiseSlope4(S_VECTOR4* out, const S_VECTOR4& point);
S_VECTOR4* FractalNoiseSlope4(S_VECTOR4* out, const S_VECTOR4& point, float amplitude, int octaves);
S_VECTOR4* VectorNoise1D(S_VECTOR4* out, float x, uint32_t seed);
S_VECTOR4* FractalVectorNoise1D(S_VECTOR4* out, float x, int octaves, uint32_t seed);

} // namespace qel2
