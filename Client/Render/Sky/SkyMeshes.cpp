/*
 * Builds the dome and the cloud grid in memory as vertex and index arrays. Both builders check
 * their sizes, have S_SKY_MESH::Alloc provide zeroed arrays, fill the vertices row by row and then
 * walk the rows in pairs to write one strip. The index count is computed before the loops and must
 * match what they write, since the writes are not checked against it. A failing builder frees the
 * mesh, so an earlier mesh does not survive a bad call.
 */
#include "Client/Render/Sky/SkyMeshes.h"

#include <cmath>
#include <new>

bool S_SKY_MESH::Alloc(int32_t vertexCount, int32_t indexCount)
{
    // A rebuild of the same size reuses the memory and just clears it. Two zero counts take the
    // long way and succeed with empty arrays.
    if (vertexCount == nVertexCount && indexCount == nIndexCount && vertexCount > 0) {
        std::fill(aVertices.begin(), aVertices.end(), S_SKY_VERTEX{});
        std::fill(anIndices.begin(), anIndices.end(), uint16_t(0));
        return true;
    }
    Free();
    if (vertexCount < 0 || indexCount < 0 || vertexCount > (1 << 24) || indexCount > (1 << 25))
        return false;
    try {
        aVertices.assign(static_cast<size_t>(vertexCount), S_SKY_VERTEX{});
        anIndices.assign(static_cast<size_t>(indexCount), 0);
    } catch (const std::bad_alloc&) {
        // The first array may already be filled when the second fails, so both are dropped. The
        // counts are set after both succeed and thus match the arrays.
        Free();
        return false;
    }
    nVertexCount = vertexCount;
    nIndexCount = indexCount;
    return true;
}

void S_SKY_MESH::Free()
{
    // Swapping with an empty temporary gives the memory back, which clear() would not do.
    std::vector<uint16_t>().swap(anIndices);
    std::vector<S_SKY_VERTEX>().swap(aVertices);
    nIndexCount = 0;
    nVertexCount = 0;
}

int BuildDomeMesh(S_SKY_MESH& mesh, int32_t S, int32_t R, float c)
{
    if (S <= 0 || R <= 0 || S > 65535 || R > 65535) {
        mesh.Free();
        return 0;
    }
    // Every row has S + 1 vertices because the seam column exists twice, and two pole rows join
    // the R rings. S = 4 and R = 2 give 20 vertices and 4 + 6 x 5 = 34 indices: three bands of 10
    // and two joins of 2. The 64-bit products cannot overflow at the sizes let through above.
    const int64_t vertices = static_cast<int64_t>(S + 1) * (R + 2);
    const int64_t indices = 2 * static_cast<int64_t>(R) + (2 * static_cast<int64_t>(R) + 2) * (S + 1);
    // The limit keeps every vertex number within 16 bits.
    if (vertices > 65535 || !mesh.Alloc(static_cast<int32_t>(vertices), static_cast<int32_t>(indices))) {
        mesh.Free();
        return 0;
    }
    if (c <= 0.0f || c > 3.1415927f) {
        mesh.Free();
        return 0;
    }
    const float f = static_cast<float>(R + 1);
    for (int32_t i = 0; i <= R + 1; ++i) {
        for (int32_t j = 0; j <= S; ++j) {
            S_SKY_VERTEX& v = mesh.aVertices[static_cast<size_t>(i * (S + 1) + j)];
            if (i == 0) {
                v.x = 0.0f, v.y = 1.0f, v.z = 0.0f;
            } else if (i == R + 1) {
                // The last row sits at the bottom pole whatever the span; a small c just stretches
                // the last band down to it.
                v.x = 0.0f, v.y = -1.0f, v.z = 0.0f;
            } else {
                // 11/7 and 44/7 stand for a quarter and a whole turn here.
                const float l = 1.5714285f - (c / f) * static_cast<float>(i);
                // l is the elevation, falling from the top by c / (R + 1) a ring, and g the angle
                // around the axis.
                const float g = (6.285714f / static_cast<float>(S)) * static_cast<float>(j);
                v.x = std::cos(l) * std::cos(g);
                v.y = std::sin(l);
                v.z = std::cos(l) * std::sin(g);
            }
            v.nColour = 0xFFFFFFFFu;
            v.u = static_cast<float>(j) / static_cast<float>(S);
            v.v = static_cast<float>(i) / f;
        }
        // 44/7 is slightly more than a full turn, so the last column would miss the first by a
        // hair and leave a crack. The position is copied, but u stays 1 against 0, so the texture
        // still runs once around.
        S_SKY_VERTEX& last = mesh.aVertices[static_cast<size_t>(i * (S + 1) + S)];
        const S_SKY_VERTEX& first = mesh.aVertices[static_cast<size_t>(i * (S + 1))];
        last.x = first.x, last.y = first.y, last.z = first.z;
    }
    int k = 0;
    for (int32_t r = 0; r <= R; ++r) {
        for (int32_t j = 0; j <= S; ++j) {
            mesh.anIndices[k++] = static_cast<uint16_t>(r * (S + 1) + j);
            mesh.anIndices[k++] = static_cast<uint16_t>((r + 1) * (S + 1) + j);
        }
        // Repeats the last vertex of this band and the first of the next, giving triangles without
        // area. With S = 4 the first band ends 4, 9, the join adds 9, 5 and the next starts 5, 10.
        // Two extra indices keep the winding order.
        if (r < R) {
            mesh.anIndices[k++] = static_cast<uint16_t>((r + 2) * (S + 1) - 1);
            mesh.anIndices[k++] = static_cast<uint16_t>((r + 1) * (S + 1));
        }
    }
    return k / 2 - 1;
}

int BuildCloudMesh(S_SKY_MESH& mesh, int32_t n, float a)
{
    // More than 256 a side gives over 65536 vertices, which 16-bit indices cannot reach: they would wrap.
    if (n <= 0 || !(a > 0.0f) || a > 0.776984096f || n > 256) {
        mesh.Free();
        return 0;
    }
    // A single vertex makes no strip: 2 n n - 4 indices would be negative.
    const int32_t indexCount = 2 * n * n - 4;
    if (indexCount < 0 || !mesh.Alloc(n * n, indexCount)) {
        mesh.Free();
        return 0;
    }
    // The grid runs from -s to s in x and z. In a corner y is sqrt(1 - 2 s s), which is real up to
    // a quarter of pi; the angle limit stays below that.
    const float s = std::sin(a);
    const float step = 2.0f * s / static_cast<float>(n - 1);
    // Alpha is full within 0.57 s and zero beyond 0.95 s, so the border vertices, at least s from
    // the middle, are fully transparent.
    const float outer = 0.95f * s;
    const float inner = 0.6f * outer;
    const float centre = static_cast<float>(n - 1) / 2.0f;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            S_SKY_VERTEX& v = mesh.aVertices[static_cast<size_t>(i * n + j)];
            v.x = step * (static_cast<float>(i) - centre);
            v.z = step * (static_cast<float>(j) - centre);
            v.y = std::sqrt(1.0f - v.x * v.x - v.z * v.z);
            v.u = static_cast<float>(i) / static_cast<float>(n - 1);
            v.v = static_cast<float>(j) / static_cast<float>(n - 1);
            const float d = std::sqrt(v.x * v.x + v.z * v.z);
            uint32_t alpha;
            if (d < inner)
                alpha = 255;
            else if (d > outer)
                alpha = 0;
            else
                alpha = static_cast<uint32_t>(std::sin((outer - d) / (outer - inner) * 1.57f) * 255.0f);
            v.nColour = alpha << 24 | 0xFFFFFFu;
        }
    }
    int k = 0;
    for (int32_t r = 0; r + 1 < n; ++r) {
        for (int32_t j = 0; j < n; ++j) {
            mesh.anIndices[k++] = static_cast<uint16_t>(r * n + j);
            mesh.anIndices[k++] = static_cast<uint16_t>((r + 1) * n + j);
        }
        // The same join as in the dome; the last band needs none, which is where the 4 comes off 2
        // n n.
        if (r + 2 < n) {
            mesh.anIndices[k++] = static_cast<uint16_t>((r + 2) * n - 1);
            mesh.anIndices[k++] = static_cast<uint16_t>((r + 1) * n);
        }
    }
    return k / 2 - 1;
}
