/*
 * Holds the shader constants in parameter blocks, ties their rows to the registers of the current
 * vertex and pixel programs, and sends the changed ones to the device. Setters write into the
 * blocks and mark rows dirty, SetCurrentShader chooses the optional blocks and the control rows,
 * and the two program setters bind everything through BindStage. Commit then derives the combined
 * matrices, sends the rows that are both dirty and bound, and clears the dirty masks.
 * SetCurrentShader belongs before the program setters, because BindStage walks the slots it fills.
 * One reference-counted instance is shared by all callers of Create.
 */
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Shaders/ShaderConstMap.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "Client/3D_Engine/Shaders/ShaderStateHelpers.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

namespace qel2 {

namespace {

constexpr uint32_t V = kParamStageVertex;
constexpr uint32_t P = kParamStagePixel;
constexpr uint32_t VP = kParamStageVertex | kParamStagePixel;

// A row's position in its table is its index, so the order must agree with the TR_ constants, and
// likewise for the tables below. The last number is the element count, with 0 for a single value:
// "mW2S" has 2 and is backed by the two matrices of m_aW2S.
const S_PARAM_ROW_DESC kTransformRows[] = {
    {"mL2W", V, PARAM_FLOAT4, 192},
    {"mW2P", V, PARAM_MATRIX, 0},
    {"mW2S", VP, PARAM_MATRIX, 2},
    {"mP2S", V, PARAM_MATRIX, 2},
};
const S_PARAM_ROW_DESC kMaterialRows[] = {
    {"cDiff", VP, PARAM_FLOAT4, 0},    {"cAmb", VP, PARAM_FLOAT4, 0},    {"cSpec", VP, PARAM_FLOAT4, 0},
    {"cEmis", VP, PARAM_FLOAT4, 0},    {"vDiffSrc", VP, PARAM_FLOAT4, 0}, {"vMatSrc", VP, PARAM_FLOAT4, 0},
    {"bSpec", VP, PARAM_BOOL, 0},
};
const S_PARAM_ROW_DESC kLightingRows[] = {
    {"ambLit", VP, PARAM_FLOAT4, 0}, {"fog", VP, PARAM_FLOAT4, 0},     {"cFog", VP, PARAM_FLOAT4, 0},
    {"litDir", VP, PARAM_FLOAT4, 24}, {"litPos", VP, PARAM_FLOAT4, 16}, {"litCol", VP, PARAM_FLOAT4, 32},
    {"litAmb", VP, PARAM_FLOAT4, 24}, {"litAtt", VP, PARAM_FLOAT4, 16}, {"litCos", VP, PARAM_FLOAT4, 8},
};
const S_PARAM_ROW_DESC kEyeRows[] = {
    {"vEye", VP, PARAM_FLOAT4, 0},
    {"vCamD", VP, PARAM_FLOAT4, 0},
};
// Rows of this block are picked by a 64-bit mask, one bit for each row, so the table cannot grow
// beyond 64 entries.
const S_PARAM_ROW_DESC kControlRows[] = {
    {"mL2P", V, PARAM_MATRIX, 0},     {"mL2WT", V, PARAM_FLOAT4, 3},   {"bSkin", V, PARAM_BOOL, 2},
    {"nBLoop", V, PARAM_INT, 0},      {"wmask", V, PARAM_FLOAT4, 0},   {"nStageNum", VP, PARAM_FLOAT, 0},
    {"texIdx", VP, PARAM_FLOAT4, 2},  {"texBlend", P, PARAM_FLOAT4, 21}, {"vSpMap", P, PARAM_FLOAT4, 0},
    {"vSAMap", P, PARAM_FLOAT4, 0},   {"bSM", P, PARAM_BOOL, 3},       {"bMatIdx", V, PARAM_FLOAT, 0},
    {"bNN", V, PARAM_BOOL, 0},        {"vCtrl", V, PARAM_FLOAT4, 1},   {"txTrs01", V, PARAM_FLOAT4, 0},
    {"txTrs23", V, PARAM_FLOAT4, 0},  {"txTrs45", V, PARAM_FLOAT4, 0}, {"txTrs67", V, PARAM_FLOAT4, 0},
    {"nDirLit", VP, PARAM_INT, 0},    {"nPtLit", VP, PARAM_INT, 0},    {"nSpotLit", VP, PARAM_INT, 0},
    {"nHemiLit", VP, PARAM_INT, 0},   {"nSSLoop", P, PARAM_INT, 0},    {"jitter", P, PARAM_FLOAT4, 0},
    {"Scat", VP, PARAM_FLOAT4, 4},    {"sdplane", P, PARAM_FLOAT4, 0}, {"scSM", P, PARAM_FLOAT4, 0},
    {"scSM2", P, PARAM_FLOAT4, 0},    {"vLPlane", P, PARAM_FLOAT4, 6}, {"vTimer", 0, PARAM_FLOAT4, 0},
    {"vS2VZ", P, PARAM_FLOAT4, 0},    {"vSMDF", P, PARAM_FLOAT4, 0},   {"vSMOf", P, PARAM_FLOAT4, 2},
};
const S_PARAM_ROW_DESC kLightRecordRows[] = {
    {"DirLit", 0, PARAM_FLOAT4, 16},  {"PointLit", 0, PARAM_FLOAT4, 32}, {"SpotLit", 0, PARAM_FLOAT4, 48},
    {"HemiLit", 0, PARAM_FLOAT4, 24}, {"MainLit", 0, PARAM_FLOAT4, 6},
};

// Deduces the row count from the array, so adding a row to a table cannot leave a stale count
// behind.
template <size_t N> constexpr S_PARAM_BLOCK_DESC Node(const S_PARAM_ROW_DESC (&rows)[N])
{
    return {nullptr, 0, static_cast<uint32_t>(N), rows};
}

// Build uses one index for this array, m_apOwn and m_apSlots, so the entries must stand in the
// order of the SSB_ constants.
const S_PARAM_BLOCK_DESC kBlockDescs[6] = {Node(kTransformRows), Node(kMaterialRows), Node(kLightingRows),
                                           Node(kEyeRows),       Node(kControlRows),  Node(kLightRecordRows)};

// Binding order of the manager's blocks for each stage.
constexpr uint32_t kVertexOrder[] = {SSB_TRANSFORMS, SSB_MATERIAL, SSB_LIGHTING, SSB_EYE, SSB_CONTROL,
                                     SSB_ACCESSORY,  SSB_EXTRA0,   SSB_EXTRA1};
// The own blocks must come in the same order here as in BindPixelHandles: that method fills the
// map at running positions, and BindStage counts through the same positions when it binds. The
// vertex order is tied to BindVertexHandles in the same way.
constexpr uint32_t kPixelOrder[] = {SSB_MATERIAL, SSB_LIGHTING, SSB_EYE, SSB_CONTROL, SSB_ACCESSORY, SSB_EXTRA0,
                                    SSB_EXTRA1};

constexpr uint64_t kPackedLightRows = (uint64_t(1) << LR_DIR) | (uint64_t(1) << LR_POS) | (uint64_t(1) << LR_COL) |
                                      (uint64_t(1) << LR_AMB) | (uint64_t(1) << LR_ATT) | (uint64_t(1) << LR_COS);

const S_MATRIX44 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The row must lie in 0 to 63. Widening to 64 bits before the shift is what makes rows above 31
// work.
uint64_t Bit(int32_t row) { return uint64_t(1) << row; }

} // namespace

// Holds no reference of its own; Destroy clears it when the instance goes away.
CShaderStateManager* CShaderStateManager::s_pInstance = nullptr;

// Returns the shared instance with one reference for the caller to release. Once an instance
// exists, both arguments are ignored. The result is null without a device, when the allocation
// fails or when Build fails.
CShaderStateManager* CShaderStateManager::Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator)
{
    if (s_pInstance) {
        s_pInstance->AddRef();
        return s_pInstance;
    }
    if (!device)
        return nullptr;
    if (!allocator)
        allocator = &device->GetPool();
    void* memory = allocator->AllocZeroed(sizeof(CShaderStateManager));
    if (!memory)
        return nullptr;
    CShaderStateManager* m = new (memory) CShaderStateManager();
    m->m_pAllocator = allocator;
    m->m_pDevice = device;
    // Taken before Build, so that the Release in Destroy is balanced on the failure path too.
    device->AddRef();
    if (!m->Build()) {
        m->m_nRefCount = 1;
        m->Destroy();
        return nullptr;
    }
    m->m_nRefCount = 1;
    // Published only after Build has succeeded, so a half-built manager is never handed out.
    s_pInstance = m;
    return m;
}

// Creates the blocks, attaches the member arrays as storage, fills in the starting values and
// finally marks everything as set. The order matters, since each step works on what the previous
// one left. On false some blocks may be missing; Destroy copes with that by testing each pointer.
bool CShaderStateManager::Build()
{
    for (uint32_t i = 0; i < 6; ++i) {
        // The control block is the masked kind because SetCurrentShader narrows it to the rows a
        // shader asks for.
        m_apOwn[i] = i == SSB_CONTROL ? CParamBlock::CreateMasked(m_pAllocator, &kBlockDescs[i])
                                      : CParamBlock::Create(m_pAllocator, &kBlockDescs[i]);
        if (!m_apOwn[i])
            return false;
        m_apSlots[i] = m_apOwn[i];
    }
    CParamBlock* t = m_apOwn[SSB_TRANSFORMS];
    // These rows use the manager's own members as storage. Code that writes such a member directly
    // bypasses the block's change tracking and has to mark the row itself, as
    // UpdateDerivedTransforms does for "mL2WT".
    t->SetArray(TR_L2W, m_aL2W, sizeof(m_aL2W));
    t->SetArray(TR_W2P, &m_mW2P, sizeof(m_mW2P));
    t->SetArray(TR_W2S, m_aW2S, sizeof(m_aW2S));
    t->SetArray(TR_P2S, m_aP2S, sizeof(m_aP2S));
    CParamBlock* c = m_apOwn[SSB_CONTROL];
    c->SetArray(CR_L2P, &m_mL2P, sizeof(m_mL2P));
    c->SetArray(CR_L2WT, m_aL2WT, sizeof(m_aL2WT));
    c->SetArray(CR_TEX_IDX, m_aTexIdx, sizeof(m_aTexIdx));
    c->SetArray(CR_TEX_BLEND, m_aTexBlend, sizeof(m_aTexBlend));
    c->SetArray(CR_SCAT, m_aScat, sizeof(m_aScat));
    SetInitialContents();
    // Has to follow SetInitialContents, which assigns the matrices directly and so marks nothing
    // for them.
    for (uint32_t i = 0; i < 6; ++i)
        m_apOwn[i]->MarkAllSet();
    return true;
}

void CShaderStateManager::SetInitialContents()
{
    CParamBlock* c = m_apOwn[SSB_CONTROL];
    CParamBlock* mat = m_apOwn[SSB_MATERIAL];
    const int32_t zeros[3] = {0, 0, 0};
    c->SetInt(CR_BONE_LOOP, 0);
    // One array of three zeros serves both this two-element row and the three-element CR_SM row
    // below.
    c->SetValueArray(CR_SKIN, 0, 2, zeros);
    const float wmask[4] = {0, 0, 0, 0};
    c->SetVector(CR_WMASK, wmask);
    c->SetValueArray(CR_SM, 0, 3, zeros);
    const float timer[4] = {0, 0, 3600, 0};
    c->SetVector(CR_TIMER, timer);
    const float jitter[4] = {1, 1, 1, 1};
    c->SetVector(CR_JITTER, jitter);
    const float diffSrc[4] = {0, 0, 1, 1};
    mat->SetVector(MR_DIFF_SRC, diffSrc);
    const float white[4] = {1, 1, 1, 1};
    const float black[4] = {0, 0, 0, 1};
    mat->SetVector(MR_DIFF, white);
    mat->SetVector(MR_AMB, white);
    mat->SetVector(MR_SPEC, black);
    mat->SetVector(MR_EMIS, black);
    mat->SetInt(MR_SPEC_ON, 0);
    m_mL2P = kIdentity;
    std::memcpy(m_aL2WT, &kIdentity, sizeof(m_aL2WT));
    m_mW2P = kIdentity;
    m_aW2S[0] = m_aW2S[1] = kIdentity;
    m_aP2S[0] = m_aP2S[1] = kIdentity;
    // Rows whose values the setters store are sent at the first binding.
    float zero[4] = {0, 0, 0, 0};
    for (int32_t row : {LR_AMBIENT, LR_FOG, LR_FOG_COLOUR})
        m_apOwn[SSB_LIGHTING]->SetVector(row, zero);
    for (int32_t row : {ER_EYE, ER_CAMERA_DEPTH})
        m_apOwn[SSB_EYE]->SetVector(row, zero);
    for (int32_t row : {CR_DIR_LIT, CR_POINT_LIT, CR_SPOT_LIT, CR_HEMI_LIT, CR_SS_LOOP})
        c->SetInt(row, 0);
    c->SetFloat(CR_MAT_IDX, 0);
    c->SetFloat(CR_STAGE_NUM, 0);
    c->SetVector(CR_SD_PLANE, zero);
}

// Tears the object down by hand, because it was built with placement new in allocator memory. It
// also serves Create when Build fails.
void CShaderStateManager::Destroy()
{
    // An instance whose Build failed was never published, so the pointer is cleared only if it
    // refers to this one.
    if (s_pInstance == this)
        s_pInstance = nullptr;
    for (CParamBlock*& b : m_apOwn)
        if (b) {
            b->Release();
            b = nullptr;
        }
    // The memory may come from the device's own pool: free it while the device still lives.
    CDX9GraphicsDevice* device = m_pDevice;
    // Device and allocator are copied to locals because the members may not be read after the
    // destructor call.
    IMemoryAllocator* a = m_pAllocator;
    this->~CShaderStateManager();
    if (a)
        a->Free(this);
    if (device)
        device->Release();
}

// Puts a block into a slot, or empties the slot when given null. No reference is taken here, so
// the block must stay alive while it is in the slot. Setting the block already there does nothing
// and does not mark it again.
void CShaderStateManager::SetBlockSlot(uint32_t slot, CParamBlock* block)
{
    if (slot >= SSB_SLOT_COUNT || m_apSlots[slot] == block)
        return;
    m_apSlots[slot] = block;
    // The registers may still hold values from the block that was here before, so the whole new
    // block counts as changed.
    if (block)
        block->MarkAllSet();
}

bool CShaderStateManager::SetInt(uint32_t slot, int32_t row, int32_t value)
{
    CParamBlock* b = GetBlock(slot);
    return b && b->SetInt(row, value);
}

// Installs the optional blocks and the control row selection that belong to a shader. They are
// taken over only when the shader changes: a repeated call with the same shader returns before
// looking at the other arguments. A null shader empties the three slots and selects no control
// rows.
void CShaderStateManager::SetCurrentShader(CShader* shader, CParamBlock* accessory, CParamBlock* extra0,
                                           CParamBlock* extra1, uint64_t controlRowMask)
{
    if (shader && shader == m_pCurrentShader)
        return;
    if (shader) {
        SetBlockSlot(SSB_ACCESSORY, accessory);
        SetBlockSlot(SSB_EXTRA0, extra0);
        SetBlockSlot(SSB_EXTRA1, extra1);
        m_apOwn[SSB_CONTROL]->SelectRows(controlRowMask);
    } else {
        SetBlockSlot(SSB_ACCESSORY, nullptr);
        SetBlockSlot(SSB_EXTRA0, nullptr);
        SetBlockSlot(SSB_EXTRA1, nullptr);
        m_apOwn[SSB_CONTROL]->SelectRows(0);
    }
    m_pCurrentShader = shader;
}

// Binds the filled slots to one stage of the map. The base is a running position: if the transform
// block reports 4 vertex rows, the material block starts at 4. An empty slot adds nothing, so
// later blocks move up.
void CShaderStateManager::BindStage(CShaderConstMap* map, bool pixel, bool force)
{
    // The light arrays hold no value of their own (PackLights assembles them), so a binding
    // never marks them dirty. When the new program takes one at another register, or more of
    // it, or the binding is forced, the program's registers hold something else: pack again.
    CParamBlock* lighting = m_apOwn[SSB_LIGHTING];
    // Two entries for each light row, the register and the bound count, noted before binding
    // overwrites them. The row after LR_DIR uses entries 2 and 3. This relies on LR_DIR to LR_COS
    // being consecutive.
    uint32_t before[2 * (LR_COS - LR_DIR + 1)];
    for (int32_t row = LR_DIR; row <= LR_COS; ++row) {
        const S_PARAM_ROW* r = lighting->GetRow(row);
        before[2 * (row - LR_DIR)] = r ? (pixel ? r->nPixelRegister : r->nVertexRegister) : 0;
        before[2 * (row - LR_DIR) + 1] = r ? (pixel ? r->nBoundPixel : r->nBoundVertex) : 0;
    }
    uint32_t base = 0;
    const uint32_t* order = pixel ? kPixelOrder : kVertexOrder;
    const uint32_t n = pixel ? 7 : 8;
    for (uint32_t k = 0; k < n; ++k) {
        CParamBlock* b = m_apSlots[order[k]];
        if (!b)
            continue;
        if (pixel) {
            b->BindPixelMap(map, base, force);
            base += b->GetPixelRowCount();
        } else {
            b->BindVertexMap(map, base, force);
            base += b->GetVertexRowCount();
        }
    }
    // One row is enough to require packing, so the loop ends once the flag is set. Rows the new
    // program does not use have no handle and are skipped. At an unchanged register, a count going
    // from 16 to 24 needs packing, while 24 to 16 does not, since the registers already hold those
    // elements.
    for (int32_t row = LR_DIR; row <= LR_COS && !m_bLightsChanged; ++row) {
        const S_PARAM_ROW* r = lighting->GetRow(row);
        if (!r || !(pixel ? r->hPixel : r->hVertex))
            continue;
        const uint32_t reg = pixel ? r->nPixelRegister : r->nVertexRegister;
        const uint32_t bound = pixel ? r->nBoundPixel : r->nBoundVertex;
        if (force || reg != before[2 * (row - LR_DIR)] || bound > before[2 * (row - LR_DIR) + 1])
            m_bLightsChanged = true;
    }
}

// Makes the map's program current for the vertex stage, binding only when something changed. Null
// unsets the shader.
void CShaderStateManager::SetVertexProgram(CShaderConstMap* map)
{
    CDX9ShaderConstTable* current = m_pVertexMap ? m_pVertexMap->GetProgram() : nullptr;
    // If the device's shader is not the one last set here, other code has changed it and the
    // registers can no longer be relied on, so the binding is forced. The rebind flag asks for the
    // same and is used up by one call.
    const bool must = m_bRebindVertex || m_pDevice->GetCurrentVertexShader() != current;
    m_bRebindVertex = false;
    if (must || map != m_pVertexMap)
        BindStage(map, false, must);
    m_pVertexMap = map;
    m_pDevice->SetVertexShader(map ? static_cast<CDX9HLVertexShader*>(map->GetProgram()) : nullptr);
}

// Works as SetVertexProgram does, with its own flag and map, so either stage can be rebound
// without touching the other.
void CShaderStateManager::SetPixelProgram(CShaderConstMap* map)
{
    CDX9ShaderConstTable* current = m_pPixelMap ? m_pPixelMap->GetProgram() : nullptr;
    const bool must = m_bRebindPixel || m_pDevice->GetCurrentPixelShader() != current;
    m_bRebindPixel = false;
    if (must || map != m_pPixelMap)
        BindStage(map, true, must);
    m_pPixelMap = map;
    m_pDevice->SetPixelShader(map ? static_cast<CDX9HLPixelShader*>(map->GetProgram()) : nullptr);
}

// Gives the number of handles BindVertexHandles fills, so both must visit the same blocks with the
// same masks. The first four blocks count in full, the control block only with the rows the file
// selects; a null file selects none.
uint32_t CShaderStateManager::CountVertexHandles(const CShaderFile* file) const
{
    const uint64_t mask = file ? file->GetRowMask() : 0;
    uint32_t n = 0;
    for (uint32_t slot : {SSB_TRANSFORMS, SSB_MATERIAL, SSB_LIGHTING, SSB_EYE})
        n += m_apOwn[slot]->CountStageRows(kParamStageVertex, ~uint64_t(0));
    return n + m_apOwn[SSB_CONTROL]->CountStageRows(kParamStageVertex, mask);
}

// Leaves out the transform block, as kPixelOrder and BindPixelHandles do. The three have to change
// together.
uint32_t CShaderStateManager::CountPixelHandles(const CShaderFile* file) const
{
    const uint64_t mask = file ? file->GetRowMask() : 0;
    uint32_t n = 0;
    for (uint32_t slot : {SSB_MATERIAL, SSB_LIGHTING, SSB_EYE})
        n += m_apOwn[slot]->CountStageRows(kParamStagePixel, ~uint64_t(0));
    return n + m_apOwn[SSB_CONTROL]->CountStageRows(kParamStagePixel, mask);
}

// Fills the map's handles block after block, with no gaps between them. It stops at the first
// block that fails, leaving the handles already filled in place.
bool CShaderStateManager::BindVertexHandles(CShaderConstMap* map, const CShaderFile* file) const
{
    uint32_t position = 0, used = 0;
    for (uint32_t slot : {SSB_TRANSFORMS, SSB_MATERIAL, SSB_LIGHTING, SSB_EYE}) {
        if (!m_apOwn[slot]->FillVertexHandles(map, position, ~uint64_t(0), &used))
            return false;
        // Moves past the handles just filled: after blocks using 4 and 7, the next one starts at
        // 11.
        position += used;
    }
    return m_apOwn[SSB_CONTROL]->FillVertexHandles(map, position, file ? file->GetRowMask() : 0, &used);
}

bool CShaderStateManager::BindPixelHandles(CShaderConstMap* map, const CShaderFile* file) const
{
    uint32_t position = 0, used = 0;
    for (uint32_t slot : {SSB_MATERIAL, SSB_LIGHTING, SSB_EYE}) {
        if (!m_apOwn[slot]->FillPixelHandles(map, position, ~uint64_t(0), &used))
            return false;
        position += used;
    }
    return m_apOwn[SSB_CONTROL]->FillPixelHandles(map, position, file ? file->GetRowMask() : 0, &used);
}

// ---------------------------------------------------------------------------------------------
// Commit

void CShaderStateManager::SetViewProjection(const S_MATRIX44& m)
{
    // An equal matrix leaves the row clean, and the next Commit then has no reason to recompute
    // "mL2P" on its account.
    SetWorldToProjection(m_apOwn[SSB_TRANSFORMS], m);
}

// Recomputes "mL2P" and "mL2WT" from the transform rows, and only those the bound program uses. It
// must run before Commit's send loop, which clears the transform dirty bits read here and sends
// the control rows marked here.
void CShaderStateManager::UpdateDerivedTransforms()
{
    CParamBlock* t = m_apOwn[SSB_TRANSFORMS];
    CParamBlock* c = m_apOwn[SSB_CONTROL];
    const uint64_t used = c->GetBoundMask();
    const uint64_t changed = t->GetDirtyMask();
    const bool l2pUsed = (used & Bit(CR_L2P)) != 0;
    const bool l2wtUsed = (used & Bit(CR_L2WT)) != 0;
    if ((!l2pUsed && !l2wtUsed) || !(changed & (Bit(TR_L2W) | Bit(TR_W2P) | Bit(TR_W2S))))
        return;
    // L: columns 0 to 2 are the first three float4 of "mL2W", column 3 is (0, 0, 0, 1).
    S_MATRIX44 L;
    // Element r of each float4 goes to row r, so a translation kept in w lands in the bottom row:
    // a first float4 of (1, 0, 0, 5) gives L.m[3][0] = 5.
    for (int r = 0; r < 4; ++r) {
        L.m[r][0] = (&m_aL2W[0].x)[r];
        L.m[r][1] = (&m_aL2W[1].x)[r];
        L.m[r][2] = (&m_aL2W[2].x)[r];
        L.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    if (l2pUsed && (changed & (Bit(TR_L2W) | Bit(TR_W2P)))) {
        S_MATRIX44 l2p;
        MatrixMultiply(&l2p, m_mW2P, L); // L first, then "mW2P"
        c->SetMatrix(CR_L2P, &l2p.m[0][0]);
    }
    if (l2wtUsed && (changed & Bit(TR_L2W))) {
        // A (nearly) singular L leaves the inverse unwritten: the rows keep their values.
        S_MATRIX44 inv = kIdentity;
        std::memcpy(&inv, m_aL2WT, sizeof(m_aL2WT));
        MatrixInverse3x3(&inv, L);
        // The rows are written straight into the member array, so they are marked by hand, and
        // only if the bytes differ, which saves sending an unchanged inverse.
        if (std::memcmp(m_aL2WT, &inv, sizeof(m_aL2WT)) != 0) {
            std::memcpy(m_aL2WT, &inv, sizeof(m_aL2WT));
            c->MarkRange(CR_L2WT, 0, 3);
        }
    }
}

// Sends pending changes to the device. Derived values come first, so that the rows they mark go
// out in the same call.
void CShaderStateManager::Commit()
{
    UpdateDerivedTransforms();
    // In other fog modes the flag stays set, so the pending computation is made up for at the
    // first Commit after the mode becomes 4.
    if (m_bScatterDirty && m_nFogMode == 4) {
        ComputeScattering();
        m_bScatterDirty = false;
    }
    for (uint32_t slot : {SSB_TRANSFORMS, SSB_MATERIAL, SSB_LIGHTING, SSB_EYE, SSB_CONTROL, SSB_ACCESSORY, SSB_EXTRA0,
                          SSB_EXTRA1}) {
        CParamBlock* b = m_apSlots[slot];
        if (!b)
            continue;
        // Dirty rows the program does not use are not sent, yet their bits are cleared below as
        // well. Such a row therefore depends on a later binding to mark it dirty again.
        uint64_t mask = b->GetDirtyMask() & b->GetBoundMask();
        // The light arrays are assembled and sent by PackLights.
        if (b == m_apOwn[SSB_LIGHTING])
            mask &= ~kPackedLightRows;
        if (mask)
            b->SendRows(m_pDevice, mask);
        b->SetDirtyMask(0);
    }
}

} // namespace qel2
