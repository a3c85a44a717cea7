/*
 * Converts directions to yaw angles and back, and fills rotation and placement matrices; each
 * function works from its arguments alone.
 */
#include "Client/Actor/Models/ModelGeometry.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kSamePoint = 0.0011920929f;

void Identity(S_MATRIX44& out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = r == c ? 1.0f : 0.0f;
}

} // namespace

float YawFromDirection(const S_VECTOR4& v)
{
    // The difference lies between -3 pi / 2 and pi / 2, so one added turn is enough. Direction
    // (-1, 0, -1) gives -3 pi / 4, then -5 pi / 4, and ends as 3 pi / 4.
    float yaw = std::atan2(v.z, v.x) - kPi / 2.0f;
    if (yaw < -kPi)
        yaw += 2.0f * kPi;
    return yaw;
}

// Yaw 0 faces +z. MatrixRotationY turns the other way: it takes +z to this direction when given
// -yaw.
void DirectionFromYaw(float yaw, S_VECTOR4& out)
{
    out = {-std::sin(yaw), 0.0f, std::cos(yaw), 0.0f};
}

void MatrixRotationX(S_MATRIX44& out, float angle)
{
    Identity(out);
    const float c = std::cos(angle), s = std::sin(angle);
    out.m[1][1] = c;
    out.m[1][2] = s;
    out.m[2][1] = -s;
    out.m[2][2] = c;
}

void MatrixRotationY(S_MATRIX44& out, float angle)
{
    Identity(out);
    const float c = std::cos(angle), s = std::sin(angle);
    out.m[0][0] = c;
    out.m[0][2] = -s;
    out.m[2][0] = s;
    out.m[2][2] = c;
}

void MatrixRotationZ(S_MATRIX44& out, float angle)
{
    Identity(out);
    const float c = std::cos(angle), s = std::sin(angle);
    out.m[0][0] = c;
    out.m[0][1] = s;
    out.m[1][0] = -s;
    out.m[1][1] = c;
}

void LookAtMatrix(S_MATRIX44& out, const S_VECTOR4& a, const S_VECTOR4& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    if (std::fabs(dx) < kSamePoint && std::fabs(dy) < kSamePoint && std::fabs(dz) < kSamePoint) {
        Identity(out);
        return;
    }
    // For d = (0, 0, 50) the axis rows are (50, 0, 0), (0, 2500, 0) and (0, 0, 50): row 1 is a
    // product of two unscaled vectors.
    const float rows[4][4] = {
        {dz, 0.0f, -dx, 0.0f},
        {-dx * dy, dx * dx + dz * dz, -dy * dz, 0.0f},
        {dx, dy, dz, 0.0f},
        {b.x, b.y, b.z, 1.0f},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = rows[r][c];
}
