/*
 * Keeps shader parameter values in rows inside one piece of memory and sends them to D3DX constant
 * tables. A descriptor chain fixes the rows when the block is built; setters store a value in the
 * row, or copy it into memory the row points at, and mark the row dirty. Binding links rows to the
 * constants of the current vertex and pixel programs and marks those whose register changed.
 * Sending passes the requested rows to both programs and empties their dirty ranges. A masked
 * block also has a selection that limits which rows are bound and sent.
 */
#include "Client/3D_Engine/Shaders/ParamBlock.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Shaders/ShaderConstMap.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Rounds up to a multiple of 16: 20 becomes 32, while 16 stays 16.
constexpr uint32_t Round16(uint64_t n) { return static_cast<uint32_t>((n + 15) & ~uint64_t(15)); }

// Rounded so that the header behind the selection keeps the 16-byte alignment of the memory's
// start.
constexpr uint32_t kSelectionSize = Round16(sizeof(S_PARAM_SELECTION));

// Bytes of one tightly packed element. An unknown type gives 0, so callers must test the result
// before dividing by it.
uint32_t ElementSize(uint32_t type)
{
    switch (type) {
    case PARAM_FLOAT:
    case PARAM_INT:
    case PARAM_BOOL:
        return 4;
    case PARAM_FLOAT2:
        return 8;
    case PARAM_FLOAT3:
        return 12;
    case PARAM_FLOAT4:
        return 16;
    case PARAM_MATRIX:
        return 64;
    default:
        return 0;
    }
}

// Single floats up to float4, and int or bool arrays of at most 4, keep their value in the row.
bool HoldsOwnValue(uint32_t type, uint32_t arrayCount)
{
    // Relies on the float types having consecutive codes. A float array of even one element lives
    // in outside memory.
    if (type >= PARAM_FLOAT && type <= PARAM_FLOAT4)
        return arrayCount == 0;
    if (type == PARAM_INT || type == PARAM_BOOL)
        return arrayCount <= 4;
    return false;
}

bool HasMemory(const S_PARAM_ROW& r)
{
    // The storage kind is tested first, because pMemory has a meaning only for rows that point
    // outside.
    return (r.nStorage == PARAM_STORAGE_REF || r.nStorage == PARAM_STORAGE_ARRAY) && r.value.ext.pMemory;
}

// The one is widened to 64 bits before the shift, and the index must stay below 64.
uint64_t Bit(uint32_t index) { return uint64_t(1) << index; }

// Nodes of a chain from the oldest to the newest; at most 64, so a looped chain stops.
uint32_t CollectNodes(const S_PARAM_BLOCK_DESC* chain, const S_PARAM_BLOCK_DESC* out[64])
{
    uint32_t n = 0;
    for (const S_PARAM_BLOCK_DESC* d = chain; d && n < 64; d = d->pNext)
        out[n++] = d;
    // The chain runs from newest to oldest. Reversing it lets Build write older nodes first, so
    // that a newer node describing the same row wins.
    std::reverse(out, out + n);
    return n;
}

} // namespace

const uint32_t CParamBlock::kHeaderSize = Round16(sizeof(CParamBlock));

// The newest node numbers its rows on from the older ones, so its first index plus its count is
// the total: 10 + 5 gives 15. The sum is 64-bit so it cannot wrap. A null chain, no rows and too
// many rows all give 0, which the creating functions treat as failure.
uint32_t CParamBlock::CountRows(const S_PARAM_BLOCK_DESC* chain)
{
    if (!chain)
        return 0;
    const uint64_t n = uint64_t(chain->nFirst) + chain->nCount;
    return n <= kMaxRows ? static_cast<uint32_t>(n) : 0;
}

// The layout is the selection if masked, then the header, then the rows. Build and both Create
// functions depend on this order.
uint32_t CParamBlock::SizeFor(uint32_t rowCount, bool masked)
{
    return (masked ? kSelectionSize : 0) + kHeaderSize + rowCount * static_cast<uint32_t>(sizeof(S_PARAM_ROW));
}

// Lays a block out in memory that must have at least SizeFor bytes for the same chain and masked
// setting. The chain is kept by pointer and read again by the lookups, so it must outlive the
// block.
CParamBlock* CParamBlock::Build(void* memory, const S_PARAM_BLOCK_DESC* chain, bool masked)
{
    const uint32_t n = CountRows(chain);
    if (!memory || n == 0)
        return nullptr;
    // Clearing comes before any construction. It gives held rows the value zero and leaves a row
    // that no node describes empty.
    std::memset(memory, 0, SizeFor(n, masked));
    uint8_t* at = static_cast<uint8_t*>(memory);
    S_PARAM_SELECTION* selection = nullptr;
    if (masked) {
        selection = new (at) S_PARAM_SELECTION();
        at += kSelectionSize;
    }
    CParamBlock* b = new (at) CParamBlock();
    b->m_pSelection = selection;
    // In a masked block this start lies before the block object itself, so Release must free this
    // pointer and not the object's address.
    b->m_pMemory = memory;
    b->m_pChain = chain;
    b->m_nRowCount = n;
    S_PARAM_ROW* rows = b->Rows();
    const S_PARAM_BLOCK_DESC* nodes[64];
    const uint32_t nodeCount = CollectNodes(chain, nodes);
    for (uint32_t k = 0; k < nodeCount; ++k) {
        const S_PARAM_BLOCK_DESC* d = nodes[k];
        for (uint32_t i = 0; i < d->nCount && d->pRows; ++i) {
            const uint64_t index = uint64_t(d->nFirst) + i;
            // Rows past the total taken from the newest node have no space and are dropped.
            if (index >= n)
                break;
            const S_PARAM_ROW_DESC& rd = d->pRows[i];
            S_PARAM_ROW& r = rows[index];
            // An unknown register makes the first binding treat the row as changed and mark it if
            // it has a value.
            r.nVertexRegister = kUnknownRegister;
            r.nPixelRegister = kUnknownRegister;
            r.nType = rd.nType;
            // A held row counts as set from the start, with the value zero; other rows have
            // nothing to send until memory is attached.
            r.nStorage = HoldsOwnValue(rd.nType, rd.nArrayCount) ? PARAM_STORAGE_HELD : PARAM_STORAGE_NONE;
            r.nElements = rd.nArrayCount;
            r.nArrayCount = rd.nArrayCount;
            r.nStages = rd.nStages;
            r.pName = rd.pName;
            r.nVertexIndex = -1;
            r.nPixelIndex = -1;
            // Vertex and pixel rows are numbered apart, giving each row its place among the
            // handles of that stage. For a vertex row, a pixel row and a row of both, the vertex
            // indices are 0, -1, 1 and the pixel indices -1, 0, 1.
            if (rd.nStages & kParamStageVertex)
                r.nVertexIndex = static_cast<int16_t>(b->m_nVertexRows++);
            if (rd.nStages & kParamStagePixel)
                r.nPixelIndex = static_cast<int16_t>(b->m_nPixelRows++);
        }
    }
    if (masked) {
        // An empty selection: nothing is bound or sent until rows are selected.
        b->m_nVertexRows = 0;
        b->m_nPixelRows = 0;
    }
    return b;
}

CParamBlock* CParamBlock::Create(qel2::IMemoryAllocator* allocator, const S_PARAM_BLOCK_DESC* chain, uint32_t extraBytes)
{
    const uint32_t n = CountRows(chain);
    if (!allocator || n == 0)
        return nullptr;
    // Summed in 64 bits and checked before narrowing, so a large extraBytes cannot wrap into a
    // small allocation.
    const uint64_t size = uint64_t(Round16(SizeFor(n))) + extraBytes;
    if (size > 0x7FFFFFFFu)
        return nullptr;
    void* memory = allocator->Alloc(static_cast<uint32_t>(size));
    if (!memory)
        return nullptr;
    // Cannot return null here, since the row count and the memory have been checked.
    CParamBlock* b = Build(memory, chain, false);
    b->m_pAllocator = allocator;
    if (extraBytes) {
        // The extra bytes start at the next multiple of 16 after the rows and are freed together
        // with the block.
        b->m_pExtra = static_cast<uint8_t*>(memory) + Round16(SizeFor(n));
        std::memset(b->m_pExtra, 0, extraBytes);
    }
    return b;
}

// Works like Create with room for a selection in front. The block starts with no rows selected, so
// SelectRows has to come before binding or sending has an effect.
CParamBlock* CParamBlock::CreateMasked(qel2::IMemoryAllocator* allocator, const S_PARAM_BLOCK_DESC* chain,
                                       uint32_t extraBytes)
{
    const uint32_t n = CountRows(chain);
    if (!allocator || n == 0)
        return nullptr;
    const uint64_t size = uint64_t(Round16(SizeFor(n, true))) + extraBytes;
    if (size > 0x7FFFFFFFu)
        return nullptr;
    void* memory = allocator->Alloc(static_cast<uint32_t>(size));
    if (!memory)
        return nullptr;
    CParamBlock* b = Build(memory, chain, true);
    b->m_pAllocator = allocator;
    if (extraBytes) {
        // Must use the masked size; without the selection's share the extra area would overlap the
        // last rows.
        b->m_pExtra = static_cast<uint8_t*>(memory) + Round16(SizeFor(n, true));
        std::memset(b->m_pExtra, 0, extraBytes);
    }
    return b;
}

// Builds in the caller's memory and records no allocator, so Release counts down but leaves the
// freeing to the caller.
CParamBlock* CParamBlock::Init(void* memory, const S_PARAM_BLOCK_DESC* chain) { return Build(memory, chain, false); }

CParamBlock* CParamBlock::InitMasked(void* memory, const S_PARAM_BLOCK_DESC* chain) { return Build(memory, chain, true); }

int32_t CParamBlock::Release()
{
    const int32_t n = --m_nRefCount;
    if (n == 0 && m_pAllocator) {
        // The allocator and the start of the memory are copied out first, because the members are
        // gone once the destructor has run. For the same reason the count is returned from a
        // local.
        qel2::IMemoryAllocator* a = m_pAllocator;
        void* memory = m_pMemory;
        this->~CParamBlock();
        a->Free(memory);
    }
    return n;
}

// Compares node addresses, not contents. The guard ends the walk after 64 nodes, even if the chain
// loops.
bool CParamBlock::HasDescriptor(const S_PARAM_BLOCK_DESC* node) const
{
    uint32_t guard = 0;
    for (const S_PARAM_BLOCK_DESC* d = m_pChain; d && guard < 64; d = d->pNext, ++guard)
        if (d == node)
            return true;
    return false;
}

S_PARAM_ROW* CParamBlock::GetRow(int32_t handle)
{
    // Only the low byte of a handle picks the row; the local index above it is ignored, so 0x0205
    // means row 5. The -1 of a failed lookup is negative and gives null.
    if (handle < 0 || static_cast<uint32_t>(handle & 0xFF) >= m_nRowCount)
        return nullptr;
    return &Rows()[handle & 0xFF];
}

const S_PARAM_ROW* CParamBlock::GetRow(int32_t handle) const
{
    if (handle < 0 || static_cast<uint32_t>(handle & 0xFF) >= m_nRowCount)
        return nullptr;
    return &Rows()[handle & 0xFF];
}

// ---------------------------------------------------------------------------------------------
// Lookup

int32_t CParamBlock::FindRowByName(const char* name) const
{
    if (!name)
        return -1;
    // Walks from the newest node, so a name used twice resolves to the newer row.
    uint32_t guard = 0;
    for (const S_PARAM_BLOCK_DESC* d = m_pChain; d && guard < 64; d = d->pNext, ++guard) {
        for (uint32_t i = 0; i < d->nCount && d->pRows; ++i) {
            const uint64_t index = uint64_t(d->nFirst) + i;
            if (index >= m_nRowCount)
                break;
            // The handle holds the index in the block in its low byte and the index in the node
            // above it: row 2 of a node starting at 10 gives 0x20C.
            if (d->pRows[i].pName && std::strcmp(d->pRows[i].pName, name) == 0)
                return static_cast<int32_t>(index | (uint64_t(i) << 8));
        }
    }
    return -1;
}

// Uses a handle found earlier, perhaps for another block, as a shortcut. It tries the same row,
// then the same local index in each node, and last the full search by name. Names are compared at
// each step, so a wrong hint costs time but does not give a wrong row.
int32_t CParamBlock::FindRow(int32_t hint, const char* name) const
{
    if (!name)
        return -1;
    if (hint >= 0) {
        // The row whose global index is the hint's low byte.
        const uint32_t global = static_cast<uint32_t>(hint) & 0xFF;
        uint32_t guard = 0;
        for (const S_PARAM_BLOCK_DESC* d = m_pChain; d && guard < 64; d = d->pNext, ++guard) {
            if (global >= d->nFirst && global - d->nFirst < d->nCount && global < m_nRowCount && d->pRows) {
                const uint32_t local = global - d->nFirst;
                if (d->pRows[local].pName && std::strcmp(d->pRows[local].pName, name) == 0)
                    return static_cast<int32_t>((local << 8) | global);
                // Only the first node that covers the index is tried; a different name there ends
                // this step.
                break;
            }
        }
        // The row at the hint's local index in every node, newest first.
        const uint32_t local = static_cast<uint32_t>(hint) >> 8;
        guard = 0;
        for (const S_PARAM_BLOCK_DESC* d = m_pChain; d && guard < 64; d = d->pNext, ++guard) {
            // A match keeps the hint's local part and replaces the low byte. Hint 0x20C found in a
            // node that starts at 20 gives 0x216.
            if (local < d->nCount && d->pRows && uint64_t(d->nFirst) + local < m_nRowCount &&
                d->pRows[local].pName && std::strcmp(d->pRows[local].pName, name) == 0)
                return static_cast<int32_t>((static_cast<uint32_t>(hint) & ~0xFFu) | (d->nFirst + local));
        }
    }
    return FindRowByName(name);
}

// ---------------------------------------------------------------------------------------------
// Setters

bool CParamBlock::SetFloat(int32_t row, float x)
{
    const float v[4] = {x, 0, 0, 0};
    S_PARAM_ROW* r = GetRow(row);
    // Only the storage is checked, not the exact type: on a float4 row this changes the first
    // component and leaves the other three.
    if (!r || !HoldsOwnValue(r->nType, r->nArrayCount))
        return false;
    // An equal value returns false and is not marked, which saves a send, so false does not always
    // mean a bad row. NaN never compares equal and is stored and marked each time.
    if (r->nStorage == PARAM_STORAGE_HELD && r->value.f[0] == x)
        return false;
    r->value.f[0] = v[0];
    r->nStorage = PARAM_STORAGE_HELD;
    m_nDirtyMask |= Bit(row & 0xFF);
    return true;
}

bool CParamBlock::SetFloat2(int32_t row, float x, float y)
{
    S_PARAM_ROW* r = GetRow(row);
    if (!r || !HoldsOwnValue(r->nType, r->nArrayCount))
        return false;
    // Only the two components written here are compared; later ones in a wider row play no part.
    if (r->nStorage == PARAM_STORAGE_HELD && r->value.f[0] == x && r->value.f[1] == y)
        return false;
    r->value.f[0] = x;
    r->value.f[1] = y;
    r->nStorage = PARAM_STORAGE_HELD;
    m_nDirtyMask |= Bit(row & 0xFF);
    return true;
}

bool CParamBlock::SetFloat3(int32_t row, float x, float y, float z)
{
    S_PARAM_ROW* r = GetRow(row);
    if (!r || !HoldsOwnValue(r->nType, r->nArrayCount))
        return false;
    if (r->nStorage == PARAM_STORAGE_HELD && r->value.f[0] == x && r->value.f[1] == y && r->value.f[2] == z)
        return false;
    r->value.f[0] = x;
    r->value.f[1] = y;
    r->value.f[2] = z;
    r->nStorage = PARAM_STORAGE_HELD;
    m_nDirtyMask |= Bit(row & 0xFF);
    return true;
}

bool CParamBlock::SetVector(int32_t row, const float v[4])
{
    S_PARAM_ROW* r = GetRow(row);
    if (!r || !v || !HoldsOwnValue(r->nType, r->nArrayCount))
        return false;
    // Compared as floats, so 0.0 and -0.0 count as equal and the stored sign stays.
    if (r->nStorage == PARAM_STORAGE_HELD && r->value.f[0] == v[0] && r->value.f[1] == v[1] &&
        r->value.f[2] == v[2] && r->value.f[3] == v[3])
        return false;
    std::memcpy(r->value.f, v, 16);
    r->nStorage = PARAM_STORAGE_HELD;
    m_nDirtyMask |= Bit(row & 0xFF);
    return true;
}

bool CParamBlock::SetInt(int32_t row, int32_t v)
{
    S_PARAM_ROW* r = GetRow(row);
    if (!r || !HoldsOwnValue(r->nType, r->nArrayCount))
        return false;
    if (r->nStorage == PARAM_STORAGE_HELD && r->value.i[0] == v)
        return false;
    r->value.i[0] = v;
    r->nStorage = PARAM_STORAGE_HELD;
    m_nDirtyMask |= Bit(row & 0xFF);
    // An array is sent from element 0 up to the end of its dirty range, so a range ending at 1 or
    // later already covers this element.
    if (r->nArrayCount > 0 && r->nDirtyFirst + r->nDirtyCount < 1) {
        r->nDirtyFirst = 0;
        r->nDirtyCount = 1;
    }
    return true;
}

// Matrices live outside the row, so memory of at least 64 bytes must have been attached with
// SetArray or SetArrayRef first. For a matrix array this writes the first element.
bool CParamBlock::SetMatrix(int32_t row, const float m[16])
{
    S_PARAM_ROW* r = GetRow(row);
    if (!r || !m || !HasMemory(*r) || r->value.ext.nBytes < 64)
        return false;
    // Compared byte by byte, unlike the float setters, so 0.0 and -0.0 differ here.
    if (std::memcmp(r->value.ext.pMemory, m, 64) == 0)
        return false;
    std::memcpy(r->value.ext.pMemory, m, 64);
    m_nDirtyMask |= Bit(row & 0xFF);
    if (r->nArrayCount > 0) {
        // Moves the range's start to element 0 and keeps its end: elements 3 and 4 dirty become 0
        // to 4.
        const uint32_t end = std::max(r->nDirtyFirst + r->nDirtyCount, 1u);
        r->nDirtyFirst = 0;
        r->nDirtyCount = end;
    }
    return true;
}

// Picks the setter by the type the caller names. Bools are read as 32-bit integers, so the value
// must have four bytes.
bool CParamBlock::SetValue(int32_t row, uint32_t type, const void* value)
{
    if (!value)
        return false;
    const float* f = static_cast<const float*>(value);
    switch (type) {
    case PARAM_FLOAT:
        return SetFloat(row, f[0]);
    case PARAM_FLOAT2:
        return SetFloat2(row, f[0], f[1]);
    case PARAM_FLOAT3:
        return SetFloat3(row, f[0], f[1], f[2]);
    case PARAM_FLOAT4:
        return SetVector(row, f);
    case PARAM_INT:
    case PARAM_BOOL:
        return SetInt(row, *static_cast<const int32_t*>(value));
    case PARAM_MATRIX:
        return SetMatrix(row, f);
    default:
        return false;
    }
}

// Attaches outside memory to an array or matrix row. The memory is not copied, so it has to stay
// valid while the row points at it. Attaching does not mark the row dirty; a later copy,
// MarkRange, MarkAllSet or a binding does that.
bool CParamBlock::PointAt(int32_t row, void* memory, uint32_t bytes, uint32_t kind)
{
    S_PARAM_ROW* r = GetRow(row);
    if (!r || HoldsOwnValue(r->nType, r->nArrayCount))
        return false;
    if (r->nArrayCount == 0 && r->nType != PARAM_MATRIX)
        return false;
    const uint32_t index = static_cast<uint32_t>(row) & 0xFF;
    // Null memory or zero bytes detach the row: it has nothing to send, its dirty bit is dropped,
    // and the call still returns true.
    if (!memory || bytes == 0) {
        r->nStorage = PARAM_STORAGE_NONE;
        r->value.ext.pMemory = nullptr;
        r->value.ext.nBytes = 0;
        r->value.ext.nZero = 0;
        r->nElements = r->nArrayCount;
        m_nDirtyMask &= ~Bit(index);
        return true;
    }
    const uint32_t size = ElementSize(r->nType);
    // A single matrix needs its full 64 bytes, while an array may be given less memory than its
    // declared count needs.
    if (size == 0 || (r->nArrayCount == 0 && bytes < 64))
        return false;
    r->nStorage = kind;
    r->value.ext.pMemory = memory;
    r->value.ext.nBytes = bytes;
    r->value.ext.nZero = 0;
    if (r->nArrayCount > 0) {
        // Whole elements only: 100 bytes of float3 hold 8 elements, and the last 4 bytes are not
        // used.
        r->nElements = bytes / size;
        // Cuts the pending range to the new size. Elements 5 to 8 dirty with room for 6 leave only
        // element 5; with room for 4 the range becomes empty.
        const uint32_t first = std::min(r->nDirtyFirst, r->nElements);
        const uint32_t end = std::min(r->nDirtyFirst + r->nDirtyCount, r->nElements);
        r->nDirtyFirst = first;
        r->nDirtyCount = end > first ? end - first : 0;
    }
    return true;
}

bool CParamBlock::SetArray(int32_t row, void* memory, uint32_t bytes)
{
    return PointAt(row, memory, bytes, PARAM_STORAGE_ARRAY);
}

// Differs from SetArray only in the storage kind recorded; copying and sending treat both alike.
bool CParamBlock::SetArrayRef(int32_t row, void* memory, uint32_t bytes)
{
    return PointAt(row, memory, bytes, PARAM_STORAGE_REF);
}

bool CParamBlock::CopyElements(int32_t row, uint32_t start, uint32_t count, const void* values, uint32_t elementSize)
{
    S_PARAM_ROW* r = GetRow(row);
    if (!r || !values || count == 0 || !HasMemory(*r))
        return false;
    const uint64_t end = uint64_t(start) + count;
    // Both limits are needed because elementSize comes from the called setter and not from the
    // row. Five matrices fit the count of a row of 16 float4, but their 320 bytes exceed its 256.
    if (end > r->nElements || end * elementSize > r->value.ext.nBytes)
        return false;
    m_nDirtyMask |= Bit(static_cast<uint32_t>(row) & 0xFF);
    // Grows the range to cover the old and new elements: 4 to 5 joined with 10 to 12 becomes 4 to
    // 12. An empty range at 0 pulls the start to 0, which does no harm since sending starts there
    // anyway.
    const uint32_t first = std::min(r->nDirtyFirst, start);
    const uint32_t last = std::max(r->nDirtyFirst + r->nDirtyCount, static_cast<uint32_t>(end));
    r->nDirtyFirst = first;
    r->nDirtyCount = last - first;
    // The old contents are not compared, so copying equal values still marks the row.
    std::memcpy(static_cast<uint8_t*>(r->value.ext.pMemory) + uint64_t(start) * elementSize, values,
                static_cast<size_t>(uint64_t(count) * elementSize));
    return true;
}

bool CParamBlock::SetFloatArray(int32_t row, uint32_t start, uint32_t count, const float* values)
{
    // The array setters differ only in the element size passed here, which has to match the row's
    // type for the elements to land in the right places.
    return CopyElements(row, start, count, values, 4);
}

bool CParamBlock::SetFloat2Array(int32_t row, uint32_t start, uint32_t count, const float* values)
{
    return CopyElements(row, start, count, values, 8);
}

bool CParamBlock::SetFloat3Array(int32_t row, uint32_t start, uint32_t count, const float* values)
{
    return CopyElements(row, start, count, values, 12);
}

bool CParamBlock::SetVectorArray(int32_t row, uint32_t start, uint32_t count, const float* values)
{
    return CopyElements(row, start, count, values, 16);
}

bool CParamBlock::SetMatrixArray(int32_t row, uint32_t start, uint32_t count, const float* values)
{
    return CopyElements(row, start, count, values, 64);
}

// Serves small arrays held in the row as well as larger ones in outside memory. Only the held case
// compares values and returns false when nothing changed.
bool CParamBlock::SetValueArray(int32_t row, uint32_t start, uint32_t count, const int32_t* values)
{
    S_PARAM_ROW* r = GetRow(row);
    if (!r || !values || count == 0 || (r->nType != PARAM_INT && r->nType != PARAM_BOOL))
        return false;
    const uint64_t end = uint64_t(start) + count;
    if (r->nStorage == PARAM_STORAGE_HELD) {
        // A single value has an element count of 0 but still accepts one element. The limit of 4
        // is the room in the row.
        if (end > std::max(r->nElements, 1u) || end > 4)
            return false;
        bool changed = false;
        for (uint32_t k = 0; k < count; ++k) {
            if (r->value.i[start + k] != values[k]) {
                r->value.i[start + k] = values[k];
                changed = true;
            }
        }
        if (!changed)
            return false;
        m_nDirtyMask |= Bit(static_cast<uint32_t>(row) & 0xFF);
        const uint32_t first = std::min(r->nDirtyFirst, start);
        const uint32_t last = std::max(r->nDirtyFirst + r->nDirtyCount, static_cast<uint32_t>(end));
        r->nDirtyFirst = first;
        r->nDirtyCount = last - first;
        return true;
    }
    return CopyElements(row, start, count, values, 4);
}

// Starts at element 0 in each case. Null values are refused by the setters it calls.
bool CParamBlock::SetArrayByType(int32_t row, uint32_t type, uint32_t count, const void* values)
{
    const float* f = static_cast<const float*>(values);
    switch (type) {
    case PARAM_FLOAT:
        return SetFloatArray(row, 0, count, f);
    case PARAM_FLOAT2:
        return SetFloat2Array(row, 0, count, f);
    case PARAM_FLOAT3:
        return SetFloat3Array(row, 0, count, f);
    case PARAM_FLOAT4:
        return SetVectorArray(row, 0, count, f);
    case PARAM_INT:
    case PARAM_BOOL:
        return SetValueArray(row, 0, count, static_cast<const int32_t*>(values));
    case PARAM_MATRIX:
        return SetMatrixArray(row, 0, count, f);
    default:
        return false;
    }
}

// For callers that wrote to the attached memory themselves: it copies nothing and only records
// what to send. The range may reach past the row's elements, as sending cuts it to what the row
// holds.
void CParamBlock::MarkRange(int32_t row, uint32_t start, uint32_t count)
{
    S_PARAM_ROW* r = GetRow(row);
    if (!r || !HasMemory(*r))
        return;
    const uint32_t first = std::min(r->nDirtyFirst, start);
    // Summed in 64 bits, so a very large count meaning the whole rest does not wrap to a small
    // end.
    const uint64_t end = std::max(uint64_t(r->nDirtyFirst) + r->nDirtyCount, uint64_t(start) + count);
    r->nDirtyFirst = first;
    r->nDirtyCount = static_cast<uint32_t>(std::min<uint64_t>(end - first, 0xFFFFFFFFu));
    m_nDirtyMask |= Bit(static_cast<uint32_t>(row) & 0xFF);
}

void CParamBlock::MarkAllSet()
{
    S_PARAM_ROW* rows = Rows();
    for (uint32_t i = 0; i < m_nRowCount; ++i) {
        S_PARAM_ROW& r = rows[i];
        if (r.nStorage == PARAM_STORAGE_NONE)
            continue;
        m_nDirtyMask |= Bit(i);
        r.nDirtyFirst = 0;
        // Covers what the larger of the two bound arrays can take, but no more than the row has.
        // For single values this is 0, and sending ignores it.
        r.nDirtyCount = std::min(r.nElements, std::max(r.nBoundVertex, r.nBoundPixel));
    }
}

// ---------------------------------------------------------------------------------------------
// Selection

bool CParamBlock::IsSelected(uint32_t index) const
{
    // A block built without a selection treats all its rows as selected.
    return !m_pSelection || (m_pSelection->nMask & Bit(index));
}

void CParamBlock::SelectRows(uint64_t mask)
{
    if (!m_pSelection)
        return;
    // Drops bits beyond the last row: 10 rows keep mask 0x3FF. With 64 rows the shift would be
    // undefined, and nothing needs dropping.
    if (m_nRowCount < 64)
        mask &= Bit(m_nRowCount) - 1;
    S_PARAM_SELECTION& s = *m_pSelection;
    const uint64_t before = s.nMask;
    uint64_t kept = 0;
    s.nCount = 0;
    for (uint32_t i = 0; i < m_nRowCount && s.nCount < sizeof(s.aRows); ++i) {
        if (!(mask & Bit(i)))
            continue;
        s.aRows[s.nCount++] = static_cast<uint8_t>(i);
        // The stored mask is built from the rows that found room in the list, so list and mask
        // always agree.
        kept |= Bit(i);
    }
    s.nMask = kept;
    S_PARAM_ROW* rows = Rows();
    m_nVertexRows = 0;
    m_nPixelRows = 0;
    for (uint32_t k = 0; k < s.nCount; ++k) {
        S_PARAM_ROW& r = rows[s.aRows[k]];
        if (!(before & Bit(s.aRows[k]))) {
            // Newly selected: the next binding sends it.
            r.nVertexRegister = kUnknownRegister;
            r.nPixelRegister = kUnknownRegister;
        }
        // Indices are numbered anew among the selected rows: if vertex rows 0, 3 and 5 shrink to 3
        // and 5, these get 0 and 1. The handle map must therefore be filled with the same mask.
        // Unselected rows keep old indices, but binding skips them.
        r.nVertexIndex = (r.nStages & kParamStageVertex) ? static_cast<int16_t>(m_nVertexRows++) : -1;
        r.nPixelIndex = (r.nStages & kParamStagePixel) ? static_cast<int16_t>(m_nPixelRows++) : -1;
    }
    m_nBoundMask &= kept;
}

// ---------------------------------------------------------------------------------------------
// Binding

void CParamBlock::BindVertexMap(const qel2::CShaderConstMap* map, uint32_t base, bool force)
{
    BindStage(map, base, force, false);
}

void CParamBlock::BindPixelMap(const qel2::CShaderConstMap* map, uint32_t base, bool force)
{
    BindStage(map, base, force, true);
}

// Binds the selected rows of one stage to the program of the map, whose handles for this block
// start at base. Rows are marked dirty only where the device's registers may lack their value.
void CParamBlock::BindStage(const qel2::CShaderConstMap* map, uint32_t base, bool force, bool pixel)
{
    qel2::CDX9ShaderConstTable* program = map ? map->GetProgram() : nullptr;
    ID3DXConstantTable* table = program ? program->GetConstantTable() : nullptr;
    // The map is asked for its capacity only after a program was found, which proves it is not
    // null. If this is true, all selected rows lose their binding for the stage.
    const bool none = !program || !table || base >= map->GetCapacity();
    S_PARAM_ROW* rows = Rows();
    if (m_pSelection)
        m_nBoundMask &= m_pSelection->nMask;
    for (uint32_t i = 0; i < m_nRowCount; ++i) {
        if (!IsSelected(i))
            continue;
        S_PARAM_ROW& r = rows[i];
        D3DXHANDLE& handle = pixel ? r.hPixel : r.hVertex;
        uint32_t& reg = pixel ? r.nPixelRegister : r.nVertexRegister;
        uint32_t& bound = pixel ? r.nBoundPixel : r.nBoundVertex;
        const int16_t index = pixel ? r.nPixelIndex : r.nVertexIndex;
        D3DXHANDLE h = nullptr;
        if (!none && index >= 0)
            h = map->GetHandle(base + static_cast<uint32_t>(index));
        if (!h) {
            handle = nullptr;
            // Forgetting the register makes a later binding send the row again, since other
            // constants may have used it meanwhile.
            reg = kUnknownRegister;
            bound = 0;
        } else {
            uint32_t c = 0;
            uint32_t newReg = kUnknownRegister;
            D3DXCONSTANT_DESC desc;
            UINT n = 1;
            if (SUCCEEDED(table->GetConstantDesc(h, &desc, &n)) && n == 1) {
                // Register set in the upper half, register number in the lower, so equal numbers
                // in different sets stay apart. Float register 5 gives 0x00020005.
                newReg = (static_cast<uint32_t>(desc.RegisterSet) << 16) | desc.RegisterIndex;
                if (r.nArrayCount > 0)
                    c = desc.Elements;
            }
            // Device constants survive a change of program, so a row that keeps its register needs
            // no new send. A new, unknown or forced one marks the row from element 0.
            if (force || newReg == kUnknownRegister || reg == kUnknownRegister || newReg != reg) {
                r.nDirtyFirst = 0;
                r.nDirtyCount = std::min(c, r.nElements);
                if (r.nStorage != PARAM_STORAGE_NONE)
                    m_nDirtyMask |= Bit(i);
                reg = newReg;
            } else if (c > bound) {
                // Same register, but this program declares a longer array, so the elements beyond
                // the old length were not sent. With 4 bound before, 10 declared and 8 in the row,
                // elements 4 to 7 become dirty.
                const uint32_t end = std::min(c, r.nElements);
                uint32_t first;
                if (r.nDirtyCount == 0)
                    first = std::min(bound, r.nElements);
                else
                    first = r.nDirtyFirst;
                const uint32_t last = std::max(end, r.nDirtyCount ? r.nDirtyFirst + r.nDirtyCount : 0u);
                r.nDirtyFirst = first;
                r.nDirtyCount = last > first ? last - first : 0;
                if (r.nDirtyCount && r.nStorage != PARAM_STORAGE_NONE)
                    m_nDirtyMask |= Bit(i);
            }
            bound = c;
            handle = h;
        }
        // One bit serves both stages, so it is cleared only when neither program uses the row.
        if (r.hVertex || r.hPixel)
            m_nBoundMask |= Bit(i);
        else
            m_nBoundMask &= ~Bit(i);
    }
    (pixel ? m_pPixelProgram : m_pVertexProgram) = program;
}

// Looks up the constants of one stage by name and writes their handles into the map from start on.
// Rows go in ascending order, which is the order Build and SelectRows number them in, so BindStage
// finds each handle at base plus index.
bool CParamBlock::FillStage(qel2::CShaderConstMap* map, uint32_t start, uint64_t rowMask, bool pixel,
                            uint32_t* used) const
{
    if (used)
        *used = 0;
    if (!map)
        return false;
    const qel2::CDX9ShaderConstTable* program = map->GetProgram();
    const uint32_t stage = pixel ? kParamStagePixel : kParamStageVertex;
    const S_PARAM_ROW* rows = Rows();
    uint32_t position = start;
    for (uint32_t i = 0; i < m_nRowCount; ++i) {
        if (!(rows[i].nStages & stage) || !(rowMask & Bit(i)))
            continue;
        // A full map stops the filling: the handles written so far stay, and the used count
        // remains 0.
        if (position >= map->GetCapacity())
            return false;
        // A name the program does not declare leaves the row unbound.
        map->SetHandle(position++, program && rows[i].pName ? program->GetConstantByName(rows[i].pName) : nullptr);
    }
    if (used)
        *used = position - start;
    return true;
}

bool CParamBlock::FillVertexHandles(qel2::CShaderConstMap* map, uint32_t start, uint64_t rowMask, uint32_t* used) const
{
    return FillStage(map, start, rowMask, false, used);
}

bool CParamBlock::FillPixelHandles(qel2::CShaderConstMap* map, uint32_t start, uint64_t rowMask, uint32_t* used) const
{
    return FillStage(map, start, rowMask, true, used);
}

// Gives the number of map slots FillStage takes for the same stage and mask.
uint32_t CParamBlock::CountStageRows(uint32_t stage, uint64_t rowMask) const
{
    uint32_t n = 0;
    const S_PARAM_ROW* rows = Rows();
    for (uint32_t i = 0; i < m_nRowCount; ++i)
        if ((rows[i].nStages & stage) && (rowMask & Bit(i)))
            ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Sending

namespace {

void SendToTable(ID3DXConstantTable* t, IDirect3DDevice9* d, D3DXHANDLE h, const S_PARAM_ROW& r, uint32_t bound)
{
    const bool held = r.nStorage == PARAM_STORAGE_HELD;
    const void* data = held ? static_cast<const void*>(r.value.f) : r.value.ext.pMemory;
    if (!data)
        return;
    if (r.nArrayCount > 0) {
        if (bound == 0)
            return;
        // The D3DX array setters start at the first element, so all elements up to the end of the
        // dirty range are sent. With 10 bound and elements 6 and 7 dirty, n is 8.
        uint32_t n = std::min(bound, r.nDirtyFirst + r.nDirtyCount);
        // Never past what the row holds.
        const uint32_t capacity = held ? 4u : r.nElements;
        n = std::min(n, capacity);
        const uint32_t size = ElementSize(r.nType);
        // A second limit in bytes, so the read cannot leave the attached memory.
        if (!held && size && uint64_t(n) * size > r.value.ext.nBytes)
            n = r.value.ext.nBytes / size;
        if (n == 0)
            return;
        switch (r.nType) {
        case PARAM_FLOAT:
            t->SetFloatArray(d, h, static_cast<const float*>(data), n);
            break;
        case PARAM_FLOAT2:
            // The constant table has no setter for float2 or float3 arrays, so they go as raw
            // bytes, 8 or 12 per element.
            t->SetValue(d, h, data, n * 8);
            break;
        case PARAM_FLOAT3:
            t->SetValue(d, h, data, n * 12);
            break;
        case PARAM_FLOAT4:
            t->SetVectorArray(d, h, static_cast<const D3DXVECTOR4*>(data), n);
            break;
        case PARAM_INT:
            t->SetIntArray(d, h, static_cast<const INT*>(data), n);
            break;
        case PARAM_BOOL:
            t->SetBoolArray(d, h, static_cast<const BOOL*>(data), n);
            break;
        case PARAM_MATRIX:
            t->SetMatrixArray(d, h, static_cast<const D3DXMATRIX*>(data), n);
            break;
        default:
            break;
        }
        return;
    }
    switch (r.nType) {
    case PARAM_FLOAT:
        t->SetFloat(d, h, r.value.f[0]);
        break;
    case PARAM_FLOAT2:
        t->SetValue(d, h, r.value.f, 8);
        break;
    case PARAM_FLOAT3:
        t->SetValue(d, h, r.value.f, 12);
        break;
    case PARAM_FLOAT4:
        t->SetVector(d, h, reinterpret_cast<const D3DXVECTOR4*>(r.value.f));
        break;
    case PARAM_INT:
        t->SetInt(d, h, r.value.i[0]);
        break;
    case PARAM_BOOL:
        t->SetBool(d, h, r.value.i[0]);
        break;
    case PARAM_MATRIX:
        // A single matrix is sent only from attached memory with all 64 bytes present.
        if (!held && r.value.ext.nBytes >= 64)
            t->SetMatrix(d, h, static_cast<const D3DXMATRIX*>(data));
        break;
    default:
        break;
    }
}

} // namespace

void CParamBlock::SendRow(qel2::CDX9GraphicsDevice* device, S_PARAM_ROW& r)
{
    if (r.nStorage != PARAM_STORAGE_NONE) {
        // The device's state interface is preferred; the one stored with the program is used when
        // there is none.
        IDirect3DDevice9* d = device ? device->GetStateDevice() : nullptr;
        if (r.hVertex && m_pVertexProgram && m_pVertexProgram->GetConstantTable())
            SendToTable(m_pVertexProgram->GetConstantTable(), d ? d : m_pVertexProgram->GetD3DDevice(), r.hVertex, r,
                        r.nBoundVertex);
        if (r.hPixel && m_pPixelProgram && m_pPixelProgram->GetConstantTable())
            SendToTable(m_pPixelProgram->GetConstantTable(), d ? d : m_pPixelProgram->GetD3DDevice(), r.hPixel, r,
                        r.nBoundPixel);
    }
    // The range is emptied even when no program took the row. The block's dirty mask is not
    // changed here or in SendRows.
    r.nDirtyFirst = 0;
    r.nDirtyCount = 0;
}

void CParamBlock::SendRows(qel2::CDX9GraphicsDevice* device, uint64_t mask)
{
    S_PARAM_ROW* rows = Rows();
    if (m_pSelection) {
        // Rows outside the selection are ignored even if the caller's mask names them, and the
        // loop ends once the wanted rows are sent.
        uint64_t left = mask & m_pSelection->nMask;
        for (uint32_t k = 0; k < m_pSelection->nCount && left; ++k) {
            const uint32_t i = m_pSelection->aRows[k];
            if (left & Bit(i)) {
                SendRow(device, rows[i]);
                left &= ~Bit(i);
            }
        }
        return;
    }
    // The shifted mask becomes zero after the last wanted row, which ends the loop early.
    for (uint32_t i = 0; i < m_nRowCount && (mask >> i); ++i)
        if (mask & Bit(i))
            SendRow(device, rows[i]);
}
