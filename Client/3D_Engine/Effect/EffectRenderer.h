#pragma once
// The effect renderer. Build walks one frame's display-list items and writes their vertices and
// batch records into a buffer (quads in world space; vertex lists in clip space, their batches
// marked so the draw pass draws them without view and projection). The draw side
// (EffectRenderer_Draw.cpp) holds the device objects and draws a built buffer through an
// effect shader, its own fixed-function one by default.
#include "Client/3D_Engine/Effect/DX9FixedFuncEffectShader.h"
#include "Client/3D_Engine/Effect/EffectBatch.h"
#include "Client/3D_Engine/Effect/EffectColorModes.h"
#include "Client/3D_Engine/Effect/EffectDrawState.h"
#include "Client/3D_Engine/Effect/EffectPrimitive.h"

#include <cstdint>

namespace qel2 {

class CDX9GraphicsDevice;
class CDX9Texture;
class CDX9VertexDeclaration;
struct S_DX9_TEX_ENTRY;
struct S_EFFECT_LIST_BUFFER;

// Vertex-list items (opcodes 4 and 5) after the header.
struct S_EFFECT_VERTEX_LIST {
    S_EFFECT_PRIMITIVE header;  // +0
    S_MATRIX44 matrix;          // +16
    uint32_t nCount;            // +80
    uint32_t anUnused[3];       // +84
};
static_assert(sizeof(S_EFFECT_VERTEX_LIST) == 96, "vertex-list header is 96 bytes");

struct S_EFFECT_LIST_POINT {
    float x, y, z;     // +0
    uint32_t nColor;   // +12
    float u, v;        // +16
    uint32_t anUnused[2];
};
static_assert(sizeof(S_EFFECT_LIST_POINT) == 32, "vertex-list point is 32 bytes");

// Quad items with their placement.
struct S_EFFECT_BILLBOARD {
    S_EFFECT_QUAD quad;   // +0
    S_VECTOR4 position;   // +48
};
static_assert(sizeof(S_EFFECT_BILLBOARD) == 64, "billboard item is 64 bytes");

struct S_EFFECT_FRAMED_QUAD {
    S_EFFECT_QUAD quad;   // +0
    S_MATRIX44 frame;     // +48
};
static_assert(sizeof(S_EFFECT_FRAMED_QUAD) == 112, "framed quad item is 112 bytes");

// Callback items (opcode 6): the id of one of the program's draw callbacks.
struct S_EFFECT_CALLBACK_ITEM {
    S_EFFECT_PRIMITIVE header;  // +0
    uint32_t nCallback;         // +16
};

// Transform items (opcode 7): the inner item in header word 1, the matrix in header word 2
// (both 4-byte self-relative references).
// False when the matrix lies beyond a 4-byte reference.
bool SetTransformMatrix(S_EFFECT_PRIMITIVE* item, const S_MATRIX44* matrix);
const S_MATRIX44* TransformMatrix(const S_EFFECT_PRIMITIVE* item);

struct S_EFFECT_PRIMITIVE_NODE {
    const S_EFFECT_PRIMITIVE* pItem;
    const void* pTextureSet;
    const S_EFFECT_PRIMITIVE_NODE* pNext;
};

class CEffectRenderer;
using EffectDrawCallback = bool (*)(const S_EFFECT_PRIMITIVE* item, CEffectRenderer* renderer, const S_MATRIX44* matrix);
constexpr uint32_t kEffectDrawCallbackCount = 16;
// The program's draw callbacks, by id; items name them by id only.
void SetEffectDrawCallback(uint32_t id, EffectDrawCallback callback);

class CEffectRenderer {
public:
    // Transform items nest at most this deep.
    static constexpr int kMaxTransformDepth = 4;

    CEffectRenderer();
    ~CEffectRenderer();
    CEffectRenderer(const CEffectRenderer&) = delete;
    CEffectRenderer& operator=(const CEffectRenderer&) = delete;

    // Takes a device reference and makes the white texture and both vertex declarations; false
    // when one of them cannot be made.
    bool Init(CDX9GraphicsDevice* device);
    // Lets the device objects go (unbinding the declarations the device still holds); safe twice.
    void Release();
    // Draws one built buffer through the shader (null: the built-in one); false, with nothing
    // drawn, without device, buffer or vertex stream, or when the shader's Begin refuses.
    bool Render(S_EFFECT_LIST_BUFFER* buffer, IEffectShader* shader, uint32_t stencilMask);
    void DrawBatches(const S_EFFECT_LIST_BUFFER* buffer, IEffectShader* shader);

    CDX9GraphicsDevice* GetDevice() const { return m_pDevice; }
    CDX9VertexDeclaration* GetBuiltinDeclaration() const { return m_pBuiltinDeclaration; }
    CDX9VertexDeclaration* GetExternalDeclaration() const { return m_pExternalDeclaration; }
    CDX9Texture* GetWhiteTexture() const { return m_pWhiteTexture; }
    const S_DX9_TEX_ENTRY* GetWhiteEntry() const;
    CDX9FixedFuncEffectShader& GetBuiltinShader() { return m_BuiltinShader; }

    void Build(const S_EFFECT_PRIMITIVE_NODE* list, S_EFFECT_BUILD_BUFFER* buffer, uint32_t maxBatches);

    // Reserves n vertices of a kind, copies them to the buffer and appends the batch; false when
    // the buffer is full or not mapped. Used by the builders and by draw callbacks.
    bool EmitVertices(const S_EFFECT_PRIMITIVE* item, uint32_t kind, const S_EFFECT_VERTEX* vertices, uint32_t n,
                      bool clipSpace);

    uint32_t GetUsed() const { return m_nUsed; }
    uint32_t GetCapacity() const { return m_nCapacity; }
    const S_EFFECT_DRAW_STATE& GetDrawState() const { return m_DrawState; }
    const S_EFFECT_VERTEX* GetNextCursor() const { return m_pNextCursor; }
    S_MATRIX44& ItemMatrix() { return m_mItemMatrix; }

    bool BuildBillboard(const S_EFFECT_BILLBOARD* item, const S_VECTOR4& position);
    bool BuildRotatedBillboard(const S_EFFECT_BILLBOARD* item, const S_VECTOR4& position);
    bool BuildOrientedQuad(const S_EFFECT_FRAMED_QUAD* item, const S_MATRIX44& frame);
    bool BuildAxisBillboard(const S_EFFECT_FRAMED_QUAD* item, const S_MATRIX44& frame);
    bool BuildVertexList(const S_EFFECT_VERTEX_LIST* item, const S_MATRIX44& matrix, uint32_t kind);

private:
    bool Handle(const S_EFFECT_PRIMITIVE* item, const S_MATRIX44* matrix, int depth);
    bool BuildQuad(const S_EFFECT_QUAD* item, const S_VECTOR4& c, const S_VECTOR4& a, const S_VECTOR4& b, int geometry,
                   const S_EFFECT_WRITE_ARGS& args);
    // Reservation: the vertices to write, or null (full, not mapped, too many, no batch room).
    S_EFFECT_VERTEX* Reserve(const S_EFFECT_PRIMITIVE* item, uint32_t kind, uint32_t n, bool clipSpace);
    void Commit();

    CDX9GraphicsDevice* m_pDevice = nullptr;
    CDX9Texture* m_pWhiteTexture = nullptr;
    CDX9VertexDeclaration* m_pBuiltinDeclaration = nullptr;
    CDX9VertexDeclaration* m_pExternalDeclaration = nullptr;
    CDX9FixedFuncEffectShader m_BuiltinShader;

    S_EFFECT_DRAW_STATE m_DrawState;
    uint32_t m_anBlendWords[kEffectBlendCount];
    S_EFFECT_BUILD_BUFFER* m_pBuffer = nullptr;
    uint32_t m_nCapacity = 0;
    uint32_t m_nUsed = 0;
    S_MATRIX44 m_mItemMatrix = {};
    const void* m_pNodeTextureSet = nullptr;
    const void* m_pTextureSet = nullptr;
    S_EFFECT_VERTEX* m_pWriteCursor = nullptr;
    S_EFFECT_VERTEX* m_pNextCursor = nullptr;
    uint8_t m_bTakeTextureSet = 1;
    uint32_t m_nMaxBatches = 0;
    // The batch being built.
    uint32_t m_nKind = 0;
    uint32_t m_nBlendIndex = 0;
    uint32_t m_nStencilMode = 0;
    uint32_t m_nTextureIndex = 0;
    uint32_t m_nVertexCount = 0;
    uint32_t m_nFirstVertex = 0;
    uint32_t m_nShaderState = 0;
};

} // namespace qel2
