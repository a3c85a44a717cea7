#pragma once
// Sample offsets and weights of the post-effect passes, computed on the processor for the sizes
// of each draw. Offsets are four-component vectors whose z and w are 0 and unused.
#include <cstdint>

namespace qel2 {

typedef float S_PE_VEC4[4];

// The 16 texel centres of a 4 x 4 block around the sample point, row by row.
void MakeGrid4x4Offsets(float width, float height, S_PE_VEC4 out[16]);
// The 4 texel centres of a 2 x 2 block around the sample point.
void MakeGrid2x2Offsets(float width, float height, S_PE_VEC4 out[4]);
float Gaussian2D(float x, float y, float rho);
// The 13 taps of |x| + |y| <= 2 (x outer, y inner), weights summing to the multiplier. Either
// weight form may be null.
void MakeDiamondGaussTaps(float width, float height, S_PE_VEC4 offsets[13], S_PE_VEC4* vectorWeights,
                          float* scalarWeights, float multiplier);
// 15 taps along one axis, not normalised: centre, 1..7, then -1..-7 texels. count names the
// arrays' size; at most count taps are written.
void MakeLineGaussTaps15(uint32_t count, bool horizontal, float size, S_PE_VEC4* offsets, S_PE_VEC4* weights,
                         float rho, float multiplier);
// 7 bilinear taps along one axis standing for texel pairs: half a texel off the centre, then
// pairs 1-2, 3-4, 5-6 on each side. count names the arrays' size.
void MakePairedLineGaussTaps7(uint32_t count, bool horizontal, float size, S_PE_VEC4* offsets, S_PE_VEC4* weights,
                              float rho, float multiplier);

} // namespace qel2
