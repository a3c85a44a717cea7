#include "Client/Base/MatrixRows.h"

#include "Client/Base/VectorMath.h"

namespace {

const S_MATRIX44 kIdentityMatrix = {{{1.0f, 0.0f, 0.0f, 0.0f},
                                     {0.0f, 1.0f, 0.0f, 0.0f},
                                     {0.0f, 0.0f, 1.0f, 0.0f},
                                     {0.0f, 0.0f, 0.0f, 1.0f}}};

S_VECTOR4 Row(const S_MATRIX44& m, int32_t r)
{
    return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]};
}

void SetRow(S_MATRIX44& m, int32_t r, const S_VECTOR4& v)
{
    m.m[r][0] = v.x;
    m.m[r][1] = v.y;
    m.m[r][2] = v.z;
    m.m[r][3] = v.w;
}

} // namespace

void MatrixSetIdentity(S_MATRIX44& m)
{
    m = kIdentityMatrix;
}

void MatrixOrthonormalizeRows(S_MATRIX44& m, int32_t i, int32_t j, int32_t k)
{
    const auto inRange = [](int32_t r) { return r >= 0 && r <= 3; };
    if (!inRange(i) || !inRange(j) || !inRange(k))
        return;
    S_VECTOR4 rowI = Row(m, i);
    Vec4NormalizeXYZ(&rowI, rowI);
    SetRow(m, i, rowI);
    S_VECTOR4 rowJ;
    Vec3Cross(&rowJ, Row(m, k), rowI);
    Vec4NormalizeXYZ(&rowJ, rowJ);
    SetRow(m, j, rowJ);
    S_VECTOR4 rowK;
    Vec3Cross(&rowK, rowI, rowJ);
    Vec4NormalizeXYZ(&rowK, rowK);
    SetRow(m, k, rowK);
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
    m.m[3][3] = 1.0f;
}
