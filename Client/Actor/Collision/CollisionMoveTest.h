#pragma once
// The work record of one piece test of the step query and the disc sweep.
#include "Client/Actor/Collision/CollisionMesh.h"

struct S_MOVE_TEST {
    S_VECTOR4 avCorners[3];
    S_VECTOR4 avSides[3];
    S_VECTOR4 vSlideNormal;
    S_VECTOR4 vStop;
    S_VECTOR4 vD;
    S_VECTOR4 vA;
    S_VECTOR4 vB;
    const S_COLLISION_TRIANGLE* pTriangle;
    S_COLLISION_HIT* pHit;
    float fCandidate;
    float fBest;
    int32_t nFound;
    float fRadius;
    float fRadiusFraction;
    int32_t nOneSided;
    int32_t nBit1;

    void SetEdge(const S_COLLISION_EDGE& edge, const S_COLLISION_VERTEX* pVertices);
    void SetTriangle(const S_COLLISION_TRIANGLE& triangle, const S_COLLISION_VERTEX* pVertices);
    int CrossSide(int side);
    int IntersectSide(int side, float& s, float& u) const;
    int IsBehindOneSided(int side) const;
};
