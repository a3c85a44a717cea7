#include "Client/3D_Engine/VectorTypes.h"

S_MATRIX44* MatrixMultiply(S_MATRIX44* out, const S_MATRIX44& a, const S_MATRIX44& b)
{
    // Both inputs are copied first, so the output may alias either.
    const S_MATRIX44 left = b;
    const S_MATRIX44 right = a;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            out->m[i][j] = left.m[i][0] * right.m[0][j] + left.m[i][1] * right.m[1][j] +
                           left.m[i][2] * right.m[2][j] + left.m[i][3] * right.m[3][j];
        }
    }
    return out;
}
