#pragma once
// The disc sweep of collision meshes: a disc of radius r in the x-z plane moved from A to B, its
// first contact with a wall edge, a wall side or a corner, and the normal it may slide along.
#include "Client/3D_Engine/Math/VectorTypes.h"

// Paths longer than this, or needing more sub-step discs than the limit, are refused.
constexpr float kSweepLengthMax = 500000.0f;
constexpr float kSweepDiscMax = 1000.0f;

// The sweep of one disc, set up by Init; every primitive works in x and z and returns 1 with the
// contact normal and the fraction t of A -> B where the disc first touches, or 0.
struct S_SWEEP_STATE {
    S_VECTOR4 vA;
    S_VECTOR4 vB;
    S_VECTOR4 vD;  // B - A
    S_VECTOR4 vK;  // (-D.z, 0, D.x)
    float fRadius;
    float fRadius2;
    float fL2;     // D.x^2 + D.z^2
    float fC0;     // A . K

    void Init(const S_VECTOR4& a, const S_VECTOR4& b, float r);

    int DiscVsLine(const S_VECTOR4& p0, const S_VECTOR4& p1, const S_VECTOR4& n, S_VECTOR4& normal, float& t) const;
    int DiscVsLineTwoSided(const S_VECTOR4& p0, const S_VECTOR4& p1, const S_VECTOR4& n, S_VECTOR4& normal, float& t) const;
    int DiscVsPoint(const S_VECTOR4& q, S_VECTOR4& normal, float& t) const;
    int DiscVsCornerWedge(const S_VECTOR4& q, const S_VECTOR4& p, const S_VECTOR4& r, S_VECTOR4& normal, float& t) const;
    int DiscVsCornerNormals(const S_VECTOR4& p, const S_VECTOR4& n1, const S_VECTOR4& n2, S_VECTOR4& normal, float& t) const;
    int DiscVsCornerHalfPlane(const S_VECTOR4& p, const S_VECTOR4& n, S_VECTOR4& normal, float& t) const;
    int DiscVsSide(const S_VECTOR4& p0, const S_VECTOR4& p1, S_VECTOR4& normal, float& t) const;
    int DiscVsCornerOrSide(const S_VECTOR4& q, const S_VECTOR4& p, const S_VECTOR4& r, S_VECTOR4& normal, float& t) const;
    int DiscVsCornerOrLine(const S_VECTOR4& p0, const S_VECTOR4& p1, const S_VECTOR4& m, const S_VECTOR4& n,
                           S_VECTOR4& normal, float& t) const;
    int DiscVsPointOrLine(const S_VECTOR4& p0, const S_VECTOR4& p1, const S_VECTOR4& n, S_VECTOR4& normal, float& t) const;
    int DiscVsEndCorner(const S_VECTOR4& a, const S_VECTOR4& b, S_VECTOR4& normal, float& t) const;
    int DiscVsOneSidedEdge(const S_VECTOR4& a, const S_VECTOR4& b, S_VECTOR4& normal, float& t) const;
    int DiscVsEdge(const S_VECTOR4& a, const S_VECTOR4& b, S_VECTOR4& normal, float& t) const;
};

// The number of sub-step discs for a path of length L and radius r, decided in float before any
// integer conversion; -1 when the sweep is refused (r not positive or not finite, L too long or
// not finite, more than the disc limit).
int SweepDiscCount(float length, float radius);
