#pragma once
// Small geometric records and tests for picking and volume checks: a segment (or axis-aligned
// box) with its bounding sphere, and the ray/box, ray/ellipsoid, ray/triangle, box/sphere and
// sphere/sphere tests. Rays are an origin and a direction that need not be normalised: ray
// parameters are in units of the direction's length. Pure arithmetic in float.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

// A segment from a to b, or an axis-aligned box when a is its minimum and b its maximum corner;
// centre (w = 1) and half length describe the bounding sphere.
struct CSegment {
    S_VECTOR4 vA = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 vB = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 vCentre = {0.0f, 0.0f, 0.0f, 1.0f};
    float fHalfLength = 0.0f;

    void Init(const S_VECTOR4& a, const S_VECTOR4& b);
    void InitBox(const S_VECTOR4& minimum, const S_VECTOR4& maximum) { Init(minimum, maximum); }
    // The box becomes the axis-aligned box of its eight corners transformed by m (row vectors).
    void TransformBox(const S_MATRIX44& m);
};

struct S_PICK_RAY {
    S_VECTOR4 vOrigin;
    S_VECTOR4 vDirection;
};

// The zero threshold of the ray tests.
constexpr float kPickEpsilon = 0.000011920929f;

// True when the sum of the half lengths exceeds the distance of the centres (touching spheres
// do not overlap).
bool SpheresOverlap(const CSegment& a, const CSegment& b);
// True when the squared distance from the centre to the box is at most the radius squared.
bool BoxSphereOverlap(const S_VECTOR4& centre, float radius, const S_VECTOR4& boxMin, const S_VECTOR4& boxMax);
// The first point where the ray enters the box (the origin itself when it lies inside).
bool IntersectRayBox(const S_PICK_RAY& ray, const S_VECTOR4& boxMin, const S_VECTOR4& boxMax, S_VECTOR4& hit);
// A ray against an axis-aligned ellipsoid in its own frame: the two ray parameters of the
// surface; true when one of them is not negative.
bool IntersectRayEllipsoid(const S_PICK_RAY& ray, const S_VECTOR4& centre, const S_VECTOR4& halfSizes, float& root1,
                           float& root2);
// Moller-Trumbore: t along the ray, u the weight of p2 and v of p1 (hit = p0 + u (p2 - p0) +
// v (p1 - p0)). With culling on, only a triangle facing the ray is hit: (p2 - p0) . (direction x
// (p1 - p0)) must reach the threshold. A hit behind the origin (t < 0) is still reported.
bool IntersectRayTriangle(const S_PICK_RAY& ray, const S_VECTOR4& p0, const S_VECTOR4& p1, const S_VECTOR4& p2,
                          bool cull, float& t, float& u, float& v);
