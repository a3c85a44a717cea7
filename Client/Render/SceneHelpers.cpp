/*
 * Blends two quaternions with polynomials in place of trigonometric calls, and two fade values
 * linearly.
 */
#include "Client/Render/SceneHelpers.h"

void QuatSlerp(S_QUAT4& out, const S_QUAT4& q0, const S_QUAT4& q1, float t)
{
    const float d = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
    if (d > 0.9999881f && d < 1.0000119f) {
        out = q0;
        return;
    }
    float k0 = 1.0f - t;
    float k1 = t;
    // Outside this range the plain weights 1 - t and t stay, so the result can be slightly shorter
    // than unit length.
    if (d > -0.9f && d < 0.9f) {
        const float f = d * d;
        // Arc cosine as pi/2 minus a series for the arc sine. For d = -0.5 it gives about 2.094,
        // folded below to 1.047, the angle to -q1.
        float a = 1.5707964f - d * (f * (f * (f * (f * 0.041791946f + 0.04464286f) + 0.075f) + 0.16666667f) + 1.0f);
        if (a >= 1.5707964f)
            a = 3.1415927f - a;
        const float s = a * a;
        const float r = 1.0f / (s * (s - 20.0f) + 120.0f);
        const float m = s * t * t;
        const float u = 1.0f - t;
        const float n = u * u * s;
        // This is sin(t * a) / sin(a), with both sines cut after the fifth power and the common
        // factor a cancelled. At d = 0.5 and t = 0.5 both weights are about 0.577.
        k1 = r * t * (m * (m - 20.0f) + 120.0f);
        k0 = u * (n * (n - 20.0f) + 120.0f) * r;
    }
    if (d < 0.0f)
        k1 = -k1;
    out.x = k0 * q0.x + k1 * q1.x;
    out.y = k0 * q0.y + k1 * q1.y;
    out.z = k0 * q0.z + k1 * q1.z;
    out.w = k0 * q0.w + k1 * q1.w;
}

float FadeValue(const S_FADE& fade)
{
    return (1.0f - fade.t) * fade.from + fade.t * fade.to;
}
