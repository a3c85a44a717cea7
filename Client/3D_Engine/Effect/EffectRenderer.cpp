/*
 * Turns a linked list of effect primitives into vertices in the caller's buffer and packed batches
 * that say how to draw them. Build resets the running state and hands each item to Handle, which
 * picks a builder by opcode and recurses for transform items. Vertex room is claimed with Reserve,
 * filled, then closed with Commit, which packs the fields Reserve stored into the next batch.
 * Quads are written without the view-projection, while vertex lists are multiplied by it here and
 * flagged as clip space.
 */
#include "Client/3D_Engine/Effect/EffectRenderer.h"

#include "Client/3D_Engine/Effect/EffectRef.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qel2 {

const uint32_t kEffectBlendWords[kEffectBlendCount] = {0x14510400u, 0x04110400u, 0x04104100u, 0x04110422u,
                                                       0x04104122u};

namespace {

// One table shared by all renderers. An entry stays null until set, and Handle tests for that
// before calling.
EffectDrawCallback g_Callbacks[kEffectDrawCallbackCount] = {};

// Compared with a squared length, so it stands for a side vector shorter than about 0.00345.
constexpr float kSmallSquared = 1.1920929e-5f;

S_VECTOR4 Row(const S_MATRIX44& m, int r)
{
    return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]};
}

// Row vector times matrix, all four components.
S_VECTOR4 Transform(const S_VECTOR4& v, const S_MATRIX44& m)
{
    S_VECTOR4 r;
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
    r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
    return r;
}

// first x second: first applied first.
S_MATRIX44 Then(const S_MATRIX44& first, const S_MATRIX44& second)
{
    S_MATRIX44 out;
    MatrixMultiply(&out, second, first);
    return out;
}

// Ignores the w of both inputs and returns w = 0, so the result is a direction, not a point.
S_VECTOR4 Cross(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

} // namespace

// Stores the matrix as a signed byte distance from the nBlendIndex field itself, with 0 meaning
// none. The item and its matrix must therefore keep their relative position in memory. A distance
// that is zero or beyond 32 bits is refused and, unlike in RefSet, the old slot value stays.
bool SetTransformMatrix(S_EFFECT_PRIMITIVE* item, const S_MATRIX44* matrix)
{
    int32_t slot = 0;
    if (matrix) {
        const int64_t d = reinterpret_cast<intptr_t>(matrix) - reinterpret_cast<intptr_t>(&item->nBlendIndex);
        if (d == 0 || d < INT32_MIN || d > INT32_MAX)
            return false;
        slot = static_cast<int32_t>(d);
    }
    std::memcpy(&item->nBlendIndex, &slot, 4);
    return true;
}

// Meaningful for opcode 7 items only: in other items the same field is a blend index, which would
// be taken here for a distance.
const S_MATRIX44* TransformMatrix(const S_EFFECT_PRIMITIVE* item)
{
    int32_t slot;
    std::memcpy(&slot, &item->nBlendIndex, 4);
    if (slot == 0)
        return nullptr;
    return reinterpret_cast<const S_MATRIX44*>(reinterpret_cast<uintptr_t>(&item->nBlendIndex) +
                                               static_cast<intptr_t>(slot));
}

void SetEffectDrawCallback(uint32_t id, EffectDrawCallback callback)
{
    if (id < kEffectDrawCallbackCount)
        g_Callbacks[id] = callback;
}

CEffectRenderer::CEffectRenderer()
{
    m_DrawState.Init();
    std::memcpy(m_anBlendWords, kEffectBlendWords, sizeof(m_anBlendWords));
}

// The caller sets the buffer's draw state, view-projection, vertex pointer and stream size
// beforehand, and provides room for maxBatches batches. An item that a builder refuses is dropped
// and the loop goes on with the next node.
void CEffectRenderer::Build(const S_EFFECT_PRIMITIVE_NODE* list, S_EFFECT_BUILD_BUFFER* buffer, uint32_t maxBatches)
{
    buffer->nBatchCount = 0;
    m_pBuffer = buffer;
    m_DrawState = buffer->drawState;
    // Integer division counts whole vertices only; leftover bytes at the end of the stream are
    // never used.
    m_nCapacity = buffer->nStreamBytes / sizeof(S_EFFECT_VERTEX);
    m_nUsed = 0;
    m_nMaxBatches = maxBatches;
    m_pNodeTextureSet = nullptr;
    m_bTakeTextureSet = 1;
    m_pTextureSet = nullptr;
    m_nTextureIndex = m_nBlendIndex = m_nStencilMode = m_nShaderState = 0;
    m_pWriteCursor = m_pNextCursor = buffer->pVertices;
    for (const S_EFFECT_PRIMITIVE_NODE* node = list; node && buffer->nBatchCount < maxBatches; node = node->pNext) {
        if (m_bTakeTextureSet)
            m_pTextureSet = node->pTextureSet;
        m_pNodeTextureSet = node->pTextureSet;
        if (node->pItem)
            Handle(node->pItem, nullptr, 0);
    }
}

bool CEffectRenderer::Handle(const S_EFFECT_PRIMITIVE* item, const S_MATRIX44* matrix, int depth)
{
    const uint32_t op = item->nOpcode;
    if (op > 7)
        return false;
    // Draw modes and blend indices select rows of fixed tables; transforms keep a matrix there.
    if (op != 7 && (item->nDrawMode >= kEffectDrawModeCount || item->nBlendIndex >= kEffectBlendCount))
        return false;
    switch (op) {
    case 0:
    case 1: {
        const auto* b = reinterpret_cast<const S_EFFECT_BILLBOARD*>(item);
        const S_VECTOR4 p = matrix ? Transform(b->position, *matrix) : b->position;
        return op == 0 ? BuildBillboard(b, p) : BuildRotatedBillboard(b, p);
    }
    case 2:
    case 3: {
        const auto* q = reinterpret_cast<const S_EFFECT_FRAMED_QUAD*>(item);
        const S_MATRIX44 frame = matrix ? Then(q->frame, *matrix) : q->frame;
        return op == 2 ? BuildOrientedQuad(q, frame) : BuildAxisBillboard(q, frame);
    }
    case 4:
    case 5: {
        const auto* l = reinterpret_cast<const S_EFFECT_VERTEX_LIST*>(item);
        const S_MATRIX44 m = matrix ? Then(l->matrix, *matrix) : l->matrix;
        return BuildVertexList(l, m, op == 4 ? kEffectTriangleStrip : kEffectLineList);
    }
    case 6: {
        const auto* c = reinterpret_cast<const S_EFFECT_CALLBACK_ITEM*>(item);
        // An id out of range or without a callback still counts as handled: nothing is drawn and
        // the result is true.
        if (c->nCallback < kEffectDrawCallbackCount && g_Callbacks[c->nCallback]) {
            m_bTakeTextureSet = 0;
            g_Callbacks[c->nCallback](item, this, matrix);
            m_bTakeTextureSet = 1;
        }
        return true;
    }
    default: {
        const S_EFFECT_PRIMITIVE* inner = RefGet<const S_EFFECT_PRIMITIVE>(item->nInner);
        const S_MATRIX44* own = TransformMatrix(item);
        // The depth limit also ends a chain of transform items that links back to itself, which
        // would otherwise recurse without end.
        if (!inner || !own || depth >= kMaxTransformDepth)
            return false;
        const S_MATRIX44 combined = matrix ? Then(*matrix, *own) : *own;
        return Handle(inner, &combined, depth + 1);
    }
    }
}

// Claims n consecutive vertices and records what Commit will pack. Only one reservation can be
// open, since the next overwrites these fields. After a non-null result Commit must follow, or the
// write cursor falls behind m_nFirstVertex; after null it must not be called.
S_EFFECT_VERTEX* CEffectRenderer::Reserve(const S_EFFECT_PRIMITIVE* item, uint32_t kind, uint32_t n, bool clipSpace)
{
    // The sum is made in 64 bits so that a large n cannot wrap around and pass the capacity test.
    if (n > kEffectMaxBatchVertices || uint64_t(m_nUsed) + n > m_nCapacity)
        return nullptr;
    // Checked on every reservation, as one item can add several batches: a check per item would
    // let the batch array overflow.
    if (m_pWriteCursor && m_pBuffer->nBatchCount >= m_nMaxBatches)
        return nullptr;
    m_pNextCursor += n;
    m_nKind = kind;
    m_nFirstVertex = m_nUsed;
    m_nVertexCount = n;
    m_nUsed += n;
    // Without a vertex buffer the vertices have already been counted in m_nUsed, but nothing is
    // written and no batch is added.
    if (!m_pWriteCursor)
        return nullptr;
    m_nTextureIndex = item->nTextureIndex;
    m_nBlendIndex = item->nBlendIndex;
    // Handle rejects draw modes out of range, but an item passed straight to EmitVertices has not
    // gone through that test, so row 0 stands in.
    const uint32_t mode = item->nDrawMode < kEffectDrawModeCount ? item->nDrawMode : 0;
    m_nShaderState = m_DrawState.pShaderStates[mode] | (clipSpace ? kBatchClipSpace : 0);
    return m_pWriteCursor;
}

// Does no bounds check of its own: Reserve has already made sure that the batch array has a free
// entry.
void CEffectRenderer::Commit()
{
    m_pWriteCursor = m_pNextCursor;
    m_pBuffer->pBatches[m_pBuffer->nBatchCount++] =
        PackEffectBatch(m_nKind, m_nBlendIndex, m_nStencilMode, m_nTextureIndex, m_nVertexCount, m_nFirstVertex,
                        m_nShaderState, m_pTextureSet);
}

S_EFFECT_BATCH PackEffectBatch(uint32_t kind, uint32_t blendIndex, uint32_t stencilMode, uint32_t textureIndex,
                               uint32_t vertexCount, uint32_t firstVertex, uint32_t shaderState, const void* textureSet)
{
    S_EFFECT_BATCH b;
    // From the low bit up: kind 3 bits, blend 3, stencil 2, texture 12, vertex count 12. Kind 4,
    // blend 2, stencil 0, texture 5 and 4 vertices give 0x400514. Larger values are cut by the
    // masks, so a count of 4096 would be stored as 0.
    b.nPacked = (kind & 7u) | (blendIndex & 7u) << 3 | (stencilMode & 3u) << 6 | (textureIndex & 0xFFFu) << 8 |
                (vertexCount & 0xFFFu) << 20;
    b.nFirstVertex = firstVertex;
    b.nShaderState = shaderState;
    b.pTextureSet = textureSet;
    return b;
}

// Takes finished vertices and copies them unchanged, colours included. With n = 0 the copy is
// skipped, yet an empty batch is still added.
bool CEffectRenderer::EmitVertices(const S_EFFECT_PRIMITIVE* item, uint32_t kind, const S_EFFECT_VERTEX* vertices,
                                   uint32_t n, bool clipSpace)
{
    S_EFFECT_VERTEX* out = Reserve(item, kind, n, clipSpace);
    if (!out)
        return false;
    if (n)
        std::memcpy(out, vertices, sizeof(S_EFFECT_VERTEX) * n);
    Commit();
    return true;
}

// Spans the quad around centre c, with the width along a and the height along b. The axes are not
// normalised, so their lengths scale the quad.
bool CEffectRenderer::BuildQuad(const S_EFFECT_QUAD* item, const S_VECTOR4& c, const S_VECTOR4& a, const S_VECTOR4& b,
                                int geometry, const S_EFFECT_WRITE_ARGS& args)
{
    S_EFFECT_VERTEX* out = Reserve(&item->header, kEffectTriangleStrip, 4, false);
    if (!out)
        return false;
    const float w = item->fWidth * 0.5f;
    const float h = item->fHeight * 0.5f;
    // Strip order: left top, left bottom, right top, right bottom. With c = (10,0,0), a = (1,0,0),
    // b = (0,1,0), width 4 and height 2, corner 0 is (8,1,0) and corner 3 is (12,-1,0).
    const float sa[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    const float sb[4] = {1.0f, -1.0f, 1.0f, -1.0f};
    // Built here and copied out whole: the buffer may be a mapped vertex buffer, which is
    // written in full lines and never read back.
    S_EFFECT_VERTEX v[4];
#if defined(__SSE2__)
    // Corner k is c + (sa_k w) a + (sb_k h) b, all four components at once, each lane adding in
    // the order of the plain expression.
    const __m128 vc = _mm_loadu_ps(&c.x);
    // Each load reads four floats starting at x, so S_VECTOR4 must keep x, y, z and w adjacent;
    // the unaligned form asks for no 16-byte alignment.
    const __m128 va = _mm_loadu_ps(&a.x);
    const __m128 vb = _mm_loadu_ps(&b.x);
    for (int k = 0; k < 4; ++k) {
        const __m128 p = _mm_add_ps(_mm_add_ps(vc, _mm_mul_ps(_mm_set1_ps(sa[k] * w), va)),
                                    _mm_mul_ps(_mm_set1_ps(sb[k] * h), vb));
        _mm_storeu_ps(&v[k].x, p);
    }
#else
    for (int k = 0; k < 4; ++k) {
        v[k].x = c.x + sa[k] * w * a.x + sb[k] * h * b.x;
        v[k].y = c.y + sa[k] * w * a.y + sb[k] * h * b.y;
        v[k].z = c.z + sa[k] * w * a.z + sb[k] * h * b.z;
        v[k].w = c.w + sa[k] * w * a.w + sb[k] * h * b.w;
    }
#endif
    for (int k = 0; k < 4; ++k) {
        v[k].nColor0 = 0;
        v[k].nColor1 = 0;
        v[k].u = sa[k] < 0 ? item->fLeft : item->fRight;
        v[k].v = sb[k] > 0 ? item->fTop : item->fBottom;
    }
    // Called once positions and texture coordinates are in place, and on the local copy, so the
    // colour code never touches the output buffer.
    WriteEffectColors(m_DrawState, item->header.nDrawMode, geometry, v, args);
    std::memcpy(out, v, sizeof(v));
    Commit();
    return true;
}

namespace {

// Fills what all quads share; sine, cosine and frame are added by the builders that have them.
S_EFFECT_WRITE_ARGS QuadArgs(const S_EFFECT_QUAD* q)
{
    S_EFFECT_WRITE_ARGS args;
    args.pItem = &q->header;
    args.nColor = q->nColor;
    args.fWidth = q->fWidth;
    args.fAngle = q->fAngle;
    return args;
}

} // namespace

// Spanned by the camera's own axes, so the quad faces the view. The angle is passed on in the
// arguments but does not turn the corners.
bool CEffectRenderer::BuildBillboard(const S_EFFECT_BILLBOARD* item, const S_VECTOR4& position)
{
    return BuildQuad(&item->quad, position, m_DrawState.cameraRight, m_DrawState.cameraUp, kGeometryBillboard,
                     QuadArgs(&item->quad));
}

bool CEffectRenderer::BuildRotatedBillboard(const S_EFFECT_BILLBOARD* item, const S_VECTOR4& position)
{
    const float s = std::sin(item->quad.fAngle);
    const float c = std::cos(item->quad.fAngle);
    const S_VECTOR4& r = m_DrawState.cameraRight;
    const S_VECTOR4& u = m_DrawState.cameraUp;
    // Turns both camera axes by the angle, in radians, within their plane. At a quarter turn s = 1
    // and c = 0, so a becomes up and b becomes minus right.
    const S_VECTOR4 a = {c * r.x + s * u.x, c * r.y + s * u.y, c * r.z + s * u.z, c * r.w + s * u.w};
    const S_VECTOR4 b = {c * u.x - s * r.x, c * u.y - s * r.y, c * u.z - s * r.z, c * u.w - s * r.w};
    S_EFFECT_WRITE_ARGS args = QuadArgs(&item->quad);
    args.fSin = s;
    args.fCos = c;
    return BuildQuad(&item->quad, position, a, b, kGeometryRotated, args);
}

bool CEffectRenderer::BuildOrientedQuad(const S_EFFECT_FRAMED_QUAD* item, const S_MATRIX44& frame)
{
    S_EFFECT_WRITE_ARGS args = QuadArgs(&item->quad);
    args.pFrame = &frame;
    // Row 3 is the centre, rows 0 and 1 the width and height axes: a row 0 of length 2 doubles the
    // width.
    return BuildQuad(&item->quad, Row(frame, 3), Row(frame, 0), Row(frame, 1), kGeometryFrame, args);
}

// Keeps row 1 as a fixed axis and turns the quad about it towards the eye. With axis (0,1,0) and
// the eye 5 units along +z, the cross product is (5,0,0), the side (1,0,0) and the normal (0,0,1),
// which points at the eye.
bool CEffectRenderer::BuildAxisBillboard(const S_EFFECT_FRAMED_QUAD* item, const S_MATRIX44& frame)
{
    const S_VECTOR4 axis = Row(frame, 1);
    const S_VECTOR4 centre = Row(frame, 3);
    const S_VECTOR4& eye = m_DrawState.eye;
    const S_VECTOR4 e = {eye.x - centre.x, eye.y - centre.y, eye.z - centre.z, 0.0f};
    S_VECTOR4 side = Cross(axis, e);
    const float len2 = side.x * side.x + side.y * side.y + side.z * side.z;
    // With the eye on the axis, or an axis of almost no length, the cross product vanishes and
    // dividing by its length would blow up, so the frame's own row 0 is used.
    if (len2 < kSmallSquared) {
        side = Row(frame, 0);
    } else {
        const float len = std::sqrt(len2);
        // Unit length drops any width scale held in the frame; the axis is left as it is and keeps
        // its height scale.
        side = {side.x / len, side.y / len, side.z / len, 0.0f};
    }
    S_MATRIX44 turned;
    std::memcpy(turned.m[0], &side, 16);
    std::memcpy(turned.m[1], &axis, 16);
    const S_VECTOR4 normal = Cross(side, axis);
    std::memcpy(turned.m[2], &normal, 16);
    std::memcpy(turned.m[3], &centre, 16);
    BuildOrientedQuad(item, turned);
    return true;
}

bool CEffectRenderer::BuildVertexList(const S_EFFECT_VERTEX_LIST* item, const S_MATRIX44& matrix, uint32_t kind)
{
    const uint32_t n = item->nCount;
    S_EFFECT_VERTEX* out = Reserve(&item->header, kind, n, true);
    if (!out)
        return false;
    // Combined once for the whole list, so each point needs a single transform. The resulting w is
    // stored undivided.
    const S_MATRIX44 m = Then(matrix, m_pBuffer->viewProjection);
    // The points lie directly behind the item in memory, nCount of them.
    const auto* points = reinterpret_cast<const S_EFFECT_LIST_POINT*>(item + 1);
    for (uint32_t i = 0; i < n; ++i) {
        const S_EFFECT_LIST_POINT& p = points[i];
        const S_VECTOR4 pos = Transform(S_VECTOR4{p.x, p.y, p.z, 1.0f}, m);
        S_EFFECT_VERTEX v = {pos.x, pos.y, pos.z, pos.w, 0, 0, p.u, p.v};
        S_EFFECT_WRITE_ARGS args;
        args.pItem = &item->header;
        args.nColor = p.nColor;
        WriteEffectColors(m_DrawState, item->header.nDrawMode, kGeometryVertex, &v, args);
        out[i] = v;
    }
    Commit();
    return true;
}

} // namespace qel2
