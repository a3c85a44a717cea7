#pragma once
// Parameter blocks: the CPU side of shader constants. A block is a table of up to 64 named rows;
// owners write rows through setters that skip unchanged values, the block remembers which rows
// and which array elements changed, and only those are sent through the D3DX constant table of
// the bound vertex or pixel program.
#include <d3d9.h>
#include <d3dx9shader.h>

#include <cstdint>

namespace qel2 {
class CDX9GraphicsDevice;
class CDX9ShaderConstTable;
class CShaderConstMap;
class IMemoryAllocator;
} // namespace qel2

// Row types.
enum EParamType : uint32_t {
    PARAM_FLOAT = 1,
    PARAM_FLOAT2 = 2,
    PARAM_FLOAT3 = 3,
    PARAM_FLOAT4 = 4,
    PARAM_INT = 5,
    PARAM_BOOL = 6,
    PARAM_MATRIX = 7,
};

// Stage flags of a row.
constexpr uint32_t kParamStageVertex = 1;
constexpr uint32_t kParamStagePixel = 2;

// One row of a descriptor node.
struct S_PARAM_ROW_DESC {
    const char* pName;
    uint32_t nStages;     // bit 0 vertex, bit 1 pixel
    uint32_t nType;       // EParamType
    uint32_t nArrayCount; // 0 = one value
};

// One node of a descriptor chain. The rows of a node follow those of the node it points to, so
// the node without a next holds rows 0 onwards.
struct S_PARAM_BLOCK_DESC {
    const S_PARAM_BLOCK_DESC* pNext;
    uint32_t nFirst;
    uint32_t nCount;
    const S_PARAM_ROW_DESC* pRows;
};

// Storage kinds of a row.
enum EParamStorage : uint32_t {
    PARAM_STORAGE_NONE = 0,
    PARAM_STORAGE_HELD = 1,     // the value sits in the row
    PARAM_STORAGE_REF = 2,      // the values live in caller memory (SetArrayRef)
    PARAM_STORAGE_ARRAY = 4,    // the values live in caller memory (SetArray)
};

struct S_PARAM_ROW {
    D3DXHANDLE hVertex;        // vertex constant handle, null = none
    D3DXHANDLE hPixel;         // pixel constant handle
    uint32_t nVertexRegister;  // register set << 16 | register index; 0xFFFF = unknown
    uint32_t nPixelRegister;
    uint32_t nType;
    uint32_t nStorage;         // EParamStorage
    uint32_t nElements;        // array count until caller memory sets it
    uint32_t nDirtyFirst;
    uint32_t nDirtyCount;
    uint32_t nBoundVertex;     // elements the vertex program declares
    uint32_t nBoundPixel;
    int16_t nVertexIndex;      // position among the block's vertex rows, -1 none
    int16_t nPixelIndex;
    uint32_t nStages;          // stage flags of the descriptor
    const char* pName;
    uint32_t nArrayCount;      // array count of the descriptor
    union {
        float f[4];
        int32_t i[4];
        struct {
            void* pMemory;
            uint32_t nBytes;
            uint32_t nZero;
        } ext;
    } value;
};

// Row selection in front of a masked block: only selected rows are bound and sent.
struct S_PARAM_SELECTION {
    uint64_t nMask;
    uint32_t nCount;
    uint8_t aRows[60];
};

class CParamBlock {
public:
    static constexpr uint32_t kMaxRows = 64;
    static constexpr uint32_t kUnknownRegister = 0xFFFF;

    // Bytes a block over rowCount rows needs (header and rows; masked blocks add the selection).
    static uint32_t SizeFor(uint32_t rowCount, bool masked = false);
    // Rows the chain describes (first row + count of its newest node), 0 for none or above 64.
    static uint32_t CountRows(const S_PARAM_BLOCK_DESC* chain);

    // One allocation holding the block, its rows and extraBytes for the caller (they follow the
    // rows, 16-byte aligned; GetExtra). Reference count 1; null when there is no room or the
    // chain describes no rows.
    static CParamBlock* Create(qel2::IMemoryAllocator* allocator, const S_PARAM_BLOCK_DESC* chain,
                               uint32_t extraBytes = 0);
    // A masked block made the same way (used by the state manager's control block).
    static CParamBlock* CreateMasked(qel2::IMemoryAllocator* allocator, const S_PARAM_BLOCK_DESC* chain,
                                     uint32_t extraBytes = 0);
    // Initialises a block in memory the caller owns (SizeFor bytes); never freed by Release.
    static CParamBlock* Init(void* memory, const S_PARAM_BLOCK_DESC* chain);
    // The same for a masked block with an empty selection (memory of SizeFor(n, true) bytes).
    static CParamBlock* InitMasked(void* memory, const S_PARAM_BLOCK_DESC* chain);

    int32_t AddRef() { return ++m_nRefCount; }
    // At count 0 a block made by Create returns to its allocator.
    int32_t Release();

    // Lookup: a handle is (index within its node) << 8 | row index; -1 when absent.
    int32_t FindRowByName(const char* name) const;
    int32_t FindRow(int32_t hint, const char* name) const;

    // Typed setters; each marks the row dirty when it stores something. Scalar setters act on
    // rows that hold their own value only; the matrix setter on rows with 64 bytes of memory.
    bool SetFloat(int32_t row, float x);
    bool SetFloat2(int32_t row, float x, float y);
    bool SetFloat3(int32_t row, float x, float y, float z);
    bool SetVector(int32_t row, const float v[4]);
    bool SetInt(int32_t row, int32_t v);
    bool SetMatrix(int32_t row, const float m[16]);
    bool SetValue(int32_t row, uint32_t type, const void* value);
    // Points a row at caller memory (kind 4 / kind 2), or clears it when memory or bytes is 0.
    bool SetArray(int32_t row, void* memory, uint32_t bytes);
    bool SetArrayRef(int32_t row, void* memory, uint32_t bytes);
    // Copy count elements from element start into the row's memory; refused past its elements.
    bool SetFloatArray(int32_t row, uint32_t start, uint32_t count, const float* values);
    bool SetFloat2Array(int32_t row, uint32_t start, uint32_t count, const float* values);
    bool SetFloat3Array(int32_t row, uint32_t start, uint32_t count, const float* values);
    bool SetVectorArray(int32_t row, uint32_t start, uint32_t count, const float* values);
    bool SetMatrixArray(int32_t row, uint32_t start, uint32_t count, const float* values);
    // Int and bool rows: compared when the row holds its values, copied otherwise.
    bool SetValueArray(int32_t row, uint32_t start, uint32_t count, const int32_t* values);
    bool SetArrayByType(int32_t row, uint32_t type, uint32_t count, const void* values);
    void MarkRange(int32_t row, uint32_t start, uint32_t count);
    void MarkAllSet();

    // Binding to a program's constant map from position base, and sending.
    void BindVertexMap(const qel2::CShaderConstMap* map, uint32_t base, bool force);
    void BindPixelMap(const qel2::CShaderConstMap* map, uint32_t base, bool force);
    void SendRows(qel2::CDX9GraphicsDevice* device, uint64_t mask);
    // Masked blocks only: selects the rows of mask (bits of rows the block lacks are ignored).
    void SelectRows(uint64_t mask);
    // Writes the handles of the rows of one stage (those with a bit in rowMask) into the map
    // from position start on; positions used are returned in used. False when the map is full.
    bool FillVertexHandles(qel2::CShaderConstMap* map, uint32_t start, uint64_t rowMask, uint32_t* used = nullptr) const;
    bool FillPixelHandles(qel2::CShaderConstMap* map, uint32_t start, uint64_t rowMask, uint32_t* used = nullptr) const;
    // Rows of a stage that a row mask picks (all rows of the stage for a mask of all ones).
    uint32_t CountStageRows(uint32_t stage, uint64_t rowMask) const;

    uint64_t GetDirtyMask() const { return m_nDirtyMask; }
    void SetDirtyMask(uint64_t m) { m_nDirtyMask = m; }
    void ClearDirty(uint64_t bits) { m_nDirtyMask &= ~bits; }
    uint64_t GetBoundMask() const { return m_nBoundMask; }
    uint32_t GetRowCount() const { return m_nRowCount; }
    uint32_t GetVertexRowCount() const { return m_nVertexRows; }
    uint32_t GetPixelRowCount() const { return m_nPixelRows; }
    const S_PARAM_BLOCK_DESC* GetChain() const { return m_pChain; }
    qel2::CDX9ShaderConstTable* GetBoundVertexProgram() const { return m_pVertexProgram; }
    qel2::CDX9ShaderConstTable* GetBoundPixelProgram() const { return m_pPixelProgram; }
    int32_t GetRefCount() const { return m_nRefCount; }
    bool IsMasked() const { return m_pSelection != nullptr; }
    const S_PARAM_SELECTION* GetSelection() const { return m_pSelection; }
    // Row record by index (low 8 bits of a handle); null when out of range.
    S_PARAM_ROW* GetRow(int32_t handle);
    const S_PARAM_ROW* GetRow(int32_t handle) const;
    // The caller's extra bytes of a block made by Create.
    void* GetExtra() { return m_pExtra; }
    // True when the chain contains the node.
    bool HasDescriptor(const S_PARAM_BLOCK_DESC* node) const;

private:
    CParamBlock() = default;
    static CParamBlock* Build(void* memory, const S_PARAM_BLOCK_DESC* chain, bool masked);
    S_PARAM_ROW* Rows() { return reinterpret_cast<S_PARAM_ROW*>(reinterpret_cast<uint8_t*>(this) + kHeaderSize); }
    const S_PARAM_ROW* Rows() const
    {
        return reinterpret_cast<const S_PARAM_ROW*>(reinterpret_cast<const uint8_t*>(this) + kHeaderSize);
    }
    bool IsSelected(uint32_t index) const;
    void BindStage(const qel2::CShaderConstMap* map, uint32_t base, bool force, bool pixel);
    bool FillStage(qel2::CShaderConstMap* map, uint32_t start, uint64_t rowMask, bool pixel, uint32_t* used) const;
    bool CopyElements(int32_t row, uint32_t start, uint32_t count, const void* values, uint32_t elementSize);
    bool PointAt(int32_t row, void* memory, uint32_t bytes, uint32_t kind);
    void SendRow(qel2::CDX9GraphicsDevice* device, S_PARAM_ROW& r);

    static const uint32_t kHeaderSize;

    uint64_t m_nDirtyMask = 0;
    uint64_t m_nBoundMask = 0;
    qel2::CDX9ShaderConstTable* m_pVertexProgram = nullptr;
    qel2::CDX9ShaderConstTable* m_pPixelProgram = nullptr;
    const S_PARAM_BLOCK_DESC* m_pChain = nullptr;
    qel2::IMemoryAllocator* m_pAllocator = nullptr;
    int32_t m_nRefCount = 1;
    uint32_t m_nRowCount = 0;
    uint32_t m_nVertexRows = 0;
    uint32_t m_nPixelRows = 0;
    S_PARAM_SELECTION* m_pSelection = nullptr; // sits in front of the block; null when unmasked
    void* m_pMemory = nullptr;                 // start of the allocation (selection or block)
    void* m_pExtra = nullptr;
};
