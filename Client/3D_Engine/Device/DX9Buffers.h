#pragma once
// Vertex streams, index streams and shared vertex declarations.
#include "Client/3D_Engine/Resource.h"

#include <d3d9.h>

#include <cstdint>

namespace qel2 {

class CDX9GraphicsDevice;

class CDX9VertexStream : public CResource {
public:
    void Destroy() override;
    IDirect3DVertexBuffer9* GetBuffer() const { return m_pBuffer; }
    uint32_t GetSize() const { return m_nSize; }
    uint16_t GetStride() const { return m_nStride; }
    bool IsDynamic() const { return m_bDynamic; }
    // 1 geometry data (the default), 0 instance data.
    int GetFrequencyClass() const { return m_nFrequencyClass; }
    void SetFrequencyClass(int c) { m_nFrequencyClass = c; }

private:
    friend class CDX9GraphicsDevice;
    CDX9VertexStream() = default;
    ~CDX9VertexStream() override = default;
    CDX9GraphicsDevice* m_pDevice = nullptr;
    IDirect3DVertexBuffer9* m_pBuffer = nullptr;
    CDX9VertexStream* m_pNext = nullptr;
    uint16_t m_nStride = 0;
    bool m_bDynamic = false;
    int m_nFrequencyClass = 1;
    uint32_t m_nSize = 0;
};

// Index format index: 1 INDEX16, 2 INDEX32.
class CDX9IndexStream : public CResource {
public:
    void Destroy() override;
    IDirect3DIndexBuffer9* GetBuffer() const { return m_pBuffer; }
    D3DFORMAT GetFormat() const { return m_nFormat; }
    bool IsDynamic() const { return m_bDynamic; }
    uint32_t GetElementSize() const { return m_nElementSize; }
    uint32_t GetElementCount() const { return m_nElementCount; }
    // Filled by the owner before an instanced draw.
    uint32_t m_nMinVertexIndex = 0;
    uint32_t m_nVertexCount = 0;

private:
    friend class CDX9GraphicsDevice;
    CDX9IndexStream() = default;
    ~CDX9IndexStream() override = default;
    CDX9GraphicsDevice* m_pDevice = nullptr;
    IDirect3DIndexBuffer9* m_pBuffer = nullptr;
    CDX9IndexStream* m_pNext = nullptr;
    D3DFORMAT m_nFormat = D3DFMT_INDEX16;
    bool m_bDynamic = false;
    uint32_t m_nElementSize = 2;
    uint32_t m_nElementCount = 0;
};

// Engine vertex element (8 bytes), the input of CreateVertexDeclaration.
struct S_DX9_VERTEX_ELEMENT {
    uint16_t nStream;    // +0
    uint16_t nOffset;    // +2
    uint8_t nType;       // +4 element type index
    uint8_t nUnused;     // +5 not read
    uint8_t nUsage;      // +6 D3DDECLUSAGE
    uint8_t nUsageIndex; // +7
};
static_assert(sizeof(S_DX9_VERTEX_ELEMENT) == 8, "engine vertex element is 8 bytes");

constexpr int kMaxVertexElements = 16;
constexpr int kMaxVertexStreams = 16;

class CDX9VertexDeclaration : public CResource {
public:
    void Destroy() override;
    IDirect3DVertexDeclaration9* GetDeclaration() const { return m_pDecl; }
    uint32_t GetHash() const { return m_nHash; }
    // Stream numbers used by the elements, ascending, 0xFF after the last.
    const uint8_t* GetStreams() const { return m_anStreams; }

private:
    friend class CDX9GraphicsDevice;
    CDX9VertexDeclaration() = default;
    ~CDX9VertexDeclaration() override = default;
    CDX9GraphicsDevice* m_pDevice = nullptr;
    IDirect3DVertexDeclaration9* m_pDecl = nullptr;
    uint8_t m_anStreams[kMaxVertexStreams] = {};
    uint32_t m_nHash = 0;
    CDX9VertexDeclaration* m_pNext = nullptr;
    // The element list, kept to tell apart two lists with the same hash.
    S_DX9_VERTEX_ELEMENT m_aElements[kMaxVertexElements] = {};
    uint32_t m_nElementCount = 0;
};

} // namespace qel2
