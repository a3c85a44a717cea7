#pragma once
// Small helpers beside the scene: the fast quaternion interpolation of the motion blending and
// the linear value of a fade record.

// Four floats x, y, z, w; not normalised.
struct S_QUAT4 {
    float x, y, z, w;
};

// Interpolates q0 towards q1 by t along the shorter arc (towards -q1 when they point apart),
// with a polynomial arc estimate; nearly equal quaternions give q0.
void QuatSlerp(S_QUAT4& out, const S_QUAT4& q0, const S_QUAT4& q1, float t);

// A fade of the background-music player: position t (0..1) between two values.
struct S_FADE {
    float t;
    float from;
    float to;
};
float FadeValue(const S_FADE& fade);
