#pragma once
// Two matrix helpers of the game's code: the identity, with which the scene starts a rotating
// transform, and the in-place orthonormalisation of three rows, with which the character-model
// code cleans a copy of a bone's matrix before it reads rotation and position from it. Rows are
// (x, y, z, w), rows 0-2 the axes and row 3 the translation (row vectors). No state.
#include <cstdint>

struct S_MATRIX44;

// The destination becomes the identity (copied from one constant).
void MatrixSetIdentity(S_MATRIX44& m);
// In place: row i is normalised (keeping its direction), row j := row k x row i normalised (its
// old values are never read), row k := row i x row j normalised, so that row i x row j = row k;
// then the w of rows 0-2 becomes 0 and that of row 3 becomes 1, the translation staying. The
// bone matrices pass (0, 1, 2). Row indices outside 0..3, and a row of length below 1e-12 (row i,
// or row k along row i), leave the matrix alone.
void MatrixOrthonormalizeRows(S_MATRIX44& m, int32_t i, int32_t j, int32_t k);
