#include "Client/Base/MatrixRows.h"

#include "Client/Base/VectorMath.h"

#include <cmath>

namespace {

const S_MATRIX44 kIdentityMatrix = {{{1.0f, 0.0f, 0.0f, 0.0f},
                                     {0.0f, 1.0f, 0.0f, 0.0f},
                                     {0.0f, 0.0f, 1.0f, 0.0f},
                                     {0.0f, 0.0f, 0.0f, 1.0f}}};

S_VECTOR4 Row(const S_MATRIX44& m, int32_t r)
{
    return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]};
}

// The length of the row's first three components, summed in double so that tiny rows do not
// round to zero on the way.
double LengthXYZ(const S_VECTOR4& v)
{
    const double x = v.x, y = v.y, z = v.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Below this length a row gives no direction: normalising it would divide by (almost) zero.
constexpr double kMinRowLength = 1e-12;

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
    // A degenerate set (a zero row i, or row k along row i) has no axes to give: the matrix is
    // left as it is rather than filled with infinities and NaNs that would spread into every
    // transform built from it. Every row is made before any is stored.
    S_VECTOR4 rowI = Row(m, i);
    if (!(LengthXYZ(rowI) >= kMinRowLength))
        return;
    Vec4NormalizeXYZ(&rowI, rowI);
    S_VECTOR4 rowJ;
    Vec3Cross(&rowJ, Row(m, k), rowI);
    if (!(LengthXYZ(rowJ) >= kMinRowLength))
        return;
    Vec4NormalizeXYZ(&rowJ, rowJ);
    S_VECTOR4 rowK;
    Vec3Cross(&rowK, rowI, rowJ);
    if (!(LengthXYZ(rowK) >= kMinRowLength))
        return;
    Vec4NormalizeXYZ(&rowK, rowK);
    SetRow(m, i, rowI);
    SetRow(m, j, rowJ);
    SetRow(m, k, rowK);
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
    m.m[3][3] = 1.0f;
}
