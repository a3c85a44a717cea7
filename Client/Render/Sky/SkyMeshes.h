#pragma once
// The sky's two CPU meshes, each one indexed triangle strip with degenerate joins between bands
// and 16-bit indices: the dome (a unit sphere in rings and segments) and the cloud grid (a square
// patch of the unit sphere's upper cap whose alpha falls off towards its edge).
#include <cstdint>
#include <vector>

#include "Client/Render/Sky/CelestialBodies.h"

struct S_SKY_MESH {
    std::vector<uint16_t> anIndices;
    std::vector<S_SKY_VERTEX> aVertices;
    int32_t nIndexCount = 0;
    int32_t nVertexCount = 0;

    // Zero-filled arrays of the counts (kept when the counts are unchanged); false (both empty,
    // counts 0) for a negative or unaffordable count.
    bool Alloc(int32_t vertexCount, int32_t indexCount);
    void Free();
};

// Dome of S segments and R rings over the polar span c; the index of the last pair written, 0
// on failure (mesh empty).
int BuildDomeMesh(S_SKY_MESH& mesh, int32_t segments, int32_t rings, float span);
// Cloud grid of n x n vertices over the cap angle a; as above.
int BuildCloudMesh(S_SKY_MESH& mesh, int32_t n, float capAngle);
