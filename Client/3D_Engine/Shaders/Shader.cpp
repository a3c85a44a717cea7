/*
 * Runs one shader whose variants come from a shader file. Creation measures a single allocation,
 * then Init takes references, copies the first entry of each parameter set and builds the sampler
 * bindings. Selections swap in other entries and mostly raise bits in m_nFlags; the work waits for
 * Commit, which refreshes constants, texture stages and programs and then commits the shared state
 * manager. A draw goes through Begin, SetPass, Commit and End. The manager keeps pointers to this
 * shader's blocks and maps, so teardown has to detach them first.
 */
#include "Client/3D_Engine/Shaders/Shader.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Scene/SceneServices.h"
#include "Client/3D_Engine/Shaders/ShaderAccessory.h"
#include "Client/3D_Engine/Shaders/ShaderConstMap.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"

#include <cstdint>
#include <cstring>

namespace qel2 {

// A marker compared by address only. It differs from null because UpdateStageState skips a stage
// holding the marker but does pass a null entry on to SetTexContext.
S_DX9_TEX_ENTRY* const CShader::kStageUnchanged = reinterpret_cast<S_DX9_TEX_ENTRY*>(uintptr_t(1));

namespace {

// Bytes of one entry in each of the six parameter sets, indexed by set number. They are the memcpy
// lengths into the members listed in Init, so a change to one of those members or to their order
// has to be matched here.
constexpr uint32_t kSetSize[6] = {48, 4, 16, 8, 40, 4};

// Rounds up to a multiple of 16: 20 becomes 32, 32 stays 32 and 0 stays 0. The 64-bit argument
// keeps a product of count and size from wrapping before it is rounded.
uint32_t Round16(uint64_t n) { return static_cast<uint32_t>((n + 15) & ~uint64_t(15)); }

// Shader version numbers as D3DCAPS9 reports them, without the kind bits.
uint32_t Version(DWORD v) { return v & 0xFFFF; }

} // namespace

// The value 8 stands for "no stage" and "no coordinate slot", the same value BindSamplers stores
// for an unassigned record. While nEmpty is set, UpdateStageState does not call
// ApplyTextureBindings.
void S_SHADER_BINDING_TABLE::Reset()
{
    for (int i = 0; i < 16; ++i) {
        aPrimary[i] = {8, 8, 0};
        aSecondary[i] = {8, 8, 0};
    }
    nHighestCoord = 0;
    nEmpty = 1;
}

CShader::CShader()
{
    // The creator holds this first reference.
    m_nRefCount = 1;
    m_Bindings.Reset();
}

CShader::~CShader()
{
    // Accessories have no owner of their own outside a host; their destructors run here.
    if (m_pAccessories) {
        // The member is cleared before the chain is deleted, so nothing that runs during the
        // deletion can reach the accessories through this shader.
        CShaderAccessory* chain = m_pAccessories;
        m_pAccessories = nullptr;
        chain->DeleteChain();
    }
    // Has to come before the file and the manager are released: it reads the program counts from
    // the file and clears the manager's current programs if they belong to this shader.
    ReleaseShaders();
    ReleaseRef(m_pFile);
    // The accessory block lies in this shader's own allocation, so the manager must drop its
    // pointers to it before the memory goes. If another shader is current, its registration is
    // left alone.
    if (m_pAccessoryBlock && m_pManager && m_pManager->GetCurrentShader() == this)
        m_pManager->SetCurrentShader(nullptr, nullptr, nullptr, nullptr, 0);
    for (CParamBlock*& b : m_apExtraBlocks) {
        if (b) {
            CParamBlock* q = b;
            b = nullptr;
            q->Release();
        }
    }
    ReleaseRef(m_pTextures);
    ReleaseRef(m_pManager);
    ReleaseRef(m_pDevice);
}

void CShader::Destroy()
{
    // Copied to a local because no member may be read once the destructor has run. The object was
    // placed in memory from this allocator, so it is ended by an explicit destructor call and
    // Free, not by delete.
    IMemoryAllocator* allocator = m_pAllocator;
    this->~CShader();
    if (allocator)
        allocator->Free(this);
}

// ---------------------------------------------------------------------------------------------
// Creation

bool CShader::PrepareCreate(CDX9GraphicsDevice* device, IMemoryAllocator* allocator, CShaderFile* file,
                            uint32_t objectSize, CreateLayout* layout, void** memory)
{
    *memory = nullptr;
    if (!device || !file || file->GetHeader().nMagic != kShaderFileMagic)
        return false;
    if (!allocator)
        allocator = &device->GetPool();
    // Each piece rounded to 16 bytes: object, accessory block, map arrays, constant-set buffers.
    uint64_t size = Round16(objectSize);
    // Accessories are measured first because their rows are counted together with the rows of the
    // class's own chain when the accessory block is sized.
    uint32_t accessoryRows = 0, accessoryBytes = 0;
    if (!file->MeasureAccessories(&accessoryRows, &accessoryBytes))
        return false;
    layout->nAccessoriesOffset = static_cast<uint32_t>(size);
    layout->nAccessoryBytes = accessoryBytes;
    size += accessoryBytes;
    // Offset 0 means "no block". It cannot be a real position because the object itself starts
    // there, and FinishCreate tests for it. The constant-set offset uses the same convention.
    layout->nAccessoryBlockOffset = 0;
    // One block has to hold both groups of rows, and its dirty and bound masks are 64 bits wide.
    // So 40 rows in the chain plus 30 accessory rows are refused.
    const uint64_t rows = uint64_t(CParamBlock::CountRows(layout->pAccessoryChain)) + accessoryRows;
    if (rows > CParamBlock::kMaxRows)
        return false;
    if (rows) {
        layout->nAccessoryBlockOffset = static_cast<uint32_t>(size);
        size += Round16(CParamBlock::SizeFor(static_cast<uint32_t>(rows)));
    }
    layout->nVertexMapsOffset = static_cast<uint32_t>(size);
    size += Round16(uint64_t(file->GetVertexProgramCount()) * sizeof(CShaderConstMap*));
    layout->nPixelMapsOffset = static_cast<uint32_t>(size);
    size += Round16(uint64_t(file->GetPixelProgramCount()) * sizeof(CShaderConstMap*));
    layout->nConstSetOffset = 0;
    if (file->GetConstSetCount() && file->GetConstSetSize()) {
        // Room for two buffers, the current set and the requested one. A set of 20 bytes takes 64
        // bytes here, and Init puts the second buffer 32 bytes after the first.
        layout->nConstSetOffset = static_cast<uint32_t>(size);
        size += 2 * uint64_t(Round16(file->GetConstSetSize()));
    }
    // The sum is kept in 64 bits, so large counts cannot wrap to a small size. The offsets cast to
    // 32 bits above are used only if this test passes.
    if (size > 0x7FFFFFFF)
        return false;
    *memory = allocator->AllocZeroed(static_cast<uint32_t>(size));
    if (!*memory)
        return false;
    layout->pAllocator = allocator;
    layout->pDevice = device;
    layout->pFile = file;
    return true;
}

bool CShader::FinishCreate(CShader* shader, const CreateLayout& layout, CShaderStateManager* manager,
                           bool createShaders)
{
    // Every offset in the layout counts from the start of the allocation, so shader must be the
    // object constructed at the very address PrepareCreate returned.
    uint8_t* base = reinterpret_cast<uint8_t*>(shader);
    // The allocator is known before Init so that a failed Init can still free the memory.
    shader->m_pAllocator = layout.pAllocator;
    // The accessories put their descriptor nodes onto the class's chain, so the block that Init
    // builds covers both groups of rows, as PrepareCreate counted them.
    const S_PARAM_BLOCK_DESC* chain = layout.pAccessoryChain;
    if (layout.nAccessoryBytes) {
        shader->m_pAccessories =
            CShaderAccessory::BuildChain(base + layout.nAccessoriesOffset, layout.nAccessoryBytes, layout.pFile);
        if (!shader->m_pAccessories) {
            shader->Destroy();
            return false;
        }
        chain = shader->m_pAccessories->AttachChain(chain);
    }
    // With createShaders false, programs are left to EnsurePassShaders, which creates those of the
    // selected pass list when they are first needed.
    const bool ok =
        shader->Init(layout.pDevice, layout.pAllocator, layout.pFile,
                     layout.nAccessoryBlockOffset ? base + layout.nAccessoryBlockOffset : nullptr,
                     layout.nAccessoryBlockOffset ? chain : nullptr,
                     2, layout.apExtraBlocks,
                     reinterpret_cast<CShaderConstMap**>(base + layout.nVertexMapsOffset),
                     reinterpret_cast<CShaderConstMap**>(base + layout.nPixelMapsOffset),
                     layout.nConstSetOffset ? base + layout.nConstSetOffset : nullptr, manager) &&
        (!createShaders || shader->CreateShaders());
    // Destroy also frees the allocation, so after a false result the caller must not touch or
    // release the shader again.
    if (!ok)
        shader->Destroy();
    return ok;
}

// Compares the profiles the file was built for with what the device reports. Profile 0 passes on
// every device, an unlisted profile fails, and a kind of program the file does not contain is not
// tested.
bool CShader::CheckProfiles(const D3DCAPS9& caps, uint32_t vertexProfile, uint32_t pixelProfile, bool hasVertex,
                            bool hasPixel)
{
    if (hasVertex) {
        // The high byte of the remaining 16 bits is the major version and the low byte the minor
        // one, so a plain comparison orders versions. A reported 0xFFFE0200 becomes 0x0200, which
        // passes profile 16 but fails profile 32, which needs 0x0300.
        const uint32_t v = Version(caps.VertexShaderVersion);
        bool ok;
        switch (vertexProfile) {
        case 0: ok = true; break;
        case 1: ok = v >= 0x0101; break;
        case 16: ok = v >= 0x0200; break;
        case 17:
        case 18:
        case 19: ok = caps.VS20Caps.Caps != 0 && v >= 0x0200; break;
        case 32:
        case 47: ok = v >= 0x0300; break;
        default: ok = false; break;
        }
        if (!ok)
            return false;
    }
    if (hasPixel) {
        const uint32_t p = Version(caps.PixelShaderVersion);
        bool ok;
        switch (pixelProfile) {
        case 0: ok = true; break;
        case 0x10001:
        case 0x10002:
        case 0x10003: ok = p >= 0x0101; break;
        case 0x10005: ok = p >= 0x0104; break;
        case 0x10010: ok = p >= 0x0200; break;
        case 0x10011:
        case 0x10012:
        case 0x10013:
        case 0x10014: ok = caps.PS20Caps.Caps != 0 && p >= 0x0200; break;
        case 0x10020:
        case 0x1002F: ok = p >= 0x0300; break;
        default: ok = false; break;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool CShader::Init(CDX9GraphicsDevice* device, IMemoryAllocator* allocator, CShaderFile* file, void* accessoryMemory,
                   const S_PARAM_BLOCK_DESC* accessoryChain, uint32_t extraCount, CParamBlock* const* extraBlocks,
                   CShaderConstMap** vertexMaps, CShaderConstMap** pixelMaps, void* constSetMemory,
                   CShaderStateManager* manager)
{
    if (!device)
        return false;
    // Each pointer is stored together with its reference, so if a later step fails, the destructor
    // run by Destroy gives back what has been taken up to then.
    m_pDevice = device;
    device->AddRef();
    m_pAllocator = allocator ? allocator : &device->GetPool();
    if (file) {
        m_pFile = file;
        file->AddRef();
    }
    if (manager) {
        manager->AddRef();
        m_pManager = manager;
    } else {
        // The new manager's first reference is kept by this shader, which is why only the branch
        // for a passed manager calls AddRef.
        m_pManager = CShaderStateManager::Create(device, m_pAllocator);
    }
    // Nothing can be drawn without a state manager.
    if (!m_pManager)
        return false;

    // Built with Init, not Create, because its memory is part of the shader's allocation. The
    // destructor therefore releases the extra blocks but not this one.
    m_pAccessoryBlock = accessoryMemory && accessoryChain ? CParamBlock::Init(accessoryMemory, accessoryChain) : nullptr;
    for (uint32_t i = 0; i < 2; ++i) {
        CParamBlock* b = extraBlocks && i < extraCount ? extraBlocks[i] : nullptr;
        if (b)
            b->AddRef();
        m_apExtraBlocks[i] = b;
    }

    m_ppVertexMaps = vertexMaps;
    m_ppPixelMaps = pixelMaps;
    if (file) {
        // A null map means "program not created yet". CreateShaders and EnsurePassShaders test for
        // it to decide what to create.
        if (vertexMaps)
            std::memset(vertexMaps, 0, sizeof(CShaderConstMap*) * file->GetVertexProgramCount());
        if (pixelMaps)
            std::memset(pixelMaps, 0, sizeof(CShaderConstMap*) * file->GetPixelProgramCount());
        D3DCAPS9 caps = {};
        if (!device->GetD3DDevice() || FAILED(device->GetD3DDevice()->GetDeviceCaps(&caps)))
            return false;
        const S_SHADER_FILE_HEADER& h = file->GetHeader();
        if (!CheckProfiles(caps, h.nVertexProfile, h.nPixelProfile, h.nVertexProgramCount != 0,
                           h.nPixelProgramCount != 0))
            return false;
    }

    for (int i = 0; i < 8; ++i)
        m_apStageTextures[i] = kStageUnchanged;
    m_nSetPresence = 0;
    m_pCurrentConstSet = nullptr;
    m_pRequestedConstSet = nullptr;

    if (file) {
        // The order is the set number used by GetSetEntry, kSetSize and the first six entries of
        // m_anSelected.
        void* sets[6] = {&m_LightingSet, &m_nSet1, &m_SkinningSet, &m_MaterialSet, &m_StageSet, m_anSet5};
        for (int k = 0; k < 6; ++k) {
            const uint32_t n = file->GetSetCount(k);
            if (!n)
                continue;
            // Two bits for each set: bit 2k says it has entries, bit 2k + 1 that there is a
            // choice. Set 3 with four entries gives bits 6 and 7, or 0xC0. The constant sets
            // continue the pattern below with bits 12 and 13.
            m_nSetPresence |= 1u << (2 * k);
            if (n > 1)
                m_nSetPresence |= 2u << (2 * k);
            std::memcpy(sets[k], file->GetSetEntry(k, 0), kSetSize[k]);
        }
        const uint32_t nc = file->GetConstSetCount();
        if (nc) {
            m_nSetPresence |= 1u << 12;
            if (nc > 1)
                m_nSetPresence |= 1u << 13;
            const uint32_t s = file->GetConstSetSize();
            if (s && constSetMemory) {
                // Both buffers start as constant set 0, matching selection index 0, so the request
                // agrees with the current set until someone changes it.
                m_pCurrentConstSet = static_cast<uint8_t*>(constSetMemory);
                m_pRequestedConstSet = m_pCurrentConstSet + Round16(s);
                std::memcpy(m_pCurrentConstSet, file->GetConstSet(0), s);
                std::memcpy(m_pRequestedConstSet, file->GetConstSet(0), s);
            }
        }
        m_pPassList = file->GetPassEntry(0, 0, 0, 0, 0, 0, 0);
        m_pSamplerTable = file->GetSamplerTable(m_pPassList);
        // Runs after the sets and the sampler table are in place, since the stage numbers are
        // derived from both.
        ComputeStageLayout();
    } else {
        m_nShadowStage = -1;
        m_nNamedStageBase = 8;
    }

    // Added to what the constructor set: the first commit still maps the texture stages, applies
    // the bindings and uploads the stage coordinates.
    m_nFlags |= kShaderCheckPrograms | kShaderPassList;
    // -1 means that SetPass has not chosen a pass yet; UpdatePassList then takes the samplers of
    // pass 0.
    m_nCurrentPass = -1;
    for (int32_t& s : m_anSelected)
        s = 0;
    m_Layers.nCount = 0;
    m_Layers.nFixed = 0;
    m_Layers.nExtraLayer = -1;
    m_pTextures = nullptr;

    // The hook runs once the file's state is loaded but before the bindings are built, so the
    // bindings reflect whatever it changes in the sampler table. Returning false makes the whole
    // creation fail.
    if (!OnCreate())
        return false;
    m_Bindings.Reset();
    BindSamplers(&m_Bindings);
    m_nFlags |= kShaderApplyBindings;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Programs and their constant maps

CShaderConstMap* CShader::GetVertexMap(uint32_t i) const
{
    // An index out of range gives null instead of an error. SetPassShaders relies on this for
    // passes without a program.
    return m_pFile && m_ppVertexMaps && i < m_pFile->GetVertexProgramCount() ? m_ppVertexMaps[i] : nullptr;
}

CShaderConstMap* CShader::GetPixelMap(uint32_t i) const
{
    return m_pFile && m_ppPixelMaps && i < m_pFile->GetPixelProgramCount() ? m_ppPixelMaps[i] : nullptr;
}

bool CShader::CreateVertexMap(uint32_t index)
{
    const uint32_t* code = m_pFile->GetVertexProgramCode(index);
    CDX9HLVertexShader* program =
        code ? m_pDevice->CreateVertexShader(reinterpret_cast<const DWORD*>(code), m_pFile->GetVertexProgramBytes(index))
             : nullptr;
    if (!program)
        return false;
    // The map needs one position for every handle the manager binds for this file and one for
    // every vertex row of the shader's own blocks.
    uint32_t capacity = m_pManager->CountVertexHandles(m_pFile);
    CParamBlock* own[3] = {m_pAccessoryBlock, m_apExtraBlocks[0], m_apExtraBlocks[1]};
    for (CParamBlock* b : own)
        if (b)
            capacity += b->GetVertexRowCount();
    CShaderConstMap* map = CShaderConstMap::Create(capacity, program, m_pAllocator);
    // Drops the reference from program creation whether or not the map was made, so the failure
    // return below has nothing left to release.
    program->Release();
    if (!map)
        return false;
    bool ok = m_pManager->BindVertexHandles(map, m_pFile);
    // Positions follow a fixed order: the manager's handles, the accessory block, then the two
    // extra blocks. With 10 manager handles and 3 accessory rows, the first extra block starts at
    // 13.
    uint32_t position = m_pManager->CountVertexHandles(m_pFile), used = 0;
    for (CParamBlock* b : own) {
        if (!ok || !b)
            continue;
        ok = b->FillVertexHandles(map, position, ~uint64_t(0), &used);
        position += used;
    }
    // The slot in m_ppVertexMaps is still null here, so a later EnsurePassShaders can try this
    // program again.
    if (!ok) {
        map->Destroy(m_pAllocator);
        return false;
    }
    m_ppVertexMaps[index] = map;
    return true;
}

bool CShader::CreatePixelMap(uint32_t index)
{
    const uint32_t* code = m_pFile->GetPixelProgramCode(index);
    CDX9HLPixelShader* program =
        code ? m_pDevice->CreatePixelShader(reinterpret_cast<const DWORD*>(code), m_pFile->GetPixelProgramBytes(index))
             : nullptr;
    if (!program)
        return false;
    uint32_t capacity = m_pManager->CountPixelHandles(m_pFile);
    CParamBlock* own[3] = {m_pAccessoryBlock, m_apExtraBlocks[0], m_apExtraBlocks[1]};
    for (CParamBlock* b : own)
        if (b)
            capacity += b->GetPixelRowCount();
    CShaderConstMap* map = CShaderConstMap::Create(capacity, program, m_pAllocator);
    program->Release();
    if (!map)
        return false;
    // Pixel positions are laid out in the same order as the vertex ones, counted over pixel rows.
    bool ok = m_pManager->BindPixelHandles(map, m_pFile);
    uint32_t position = m_pManager->CountPixelHandles(m_pFile), used = 0;
    for (CParamBlock* b : own) {
        if (!ok || !b)
            continue;
        ok = b->FillPixelHandles(map, position, ~uint64_t(0), &used);
        position += used;
    }
    if (!ok) {
        map->Destroy(m_pAllocator);
        return false;
    }
    m_ppPixelMaps[index] = map;
    return true;
}

bool CShader::CreateShaders()
{
    if (!m_pFile)
        return true;
    for (uint32_t i = 0; i < m_pFile->GetVertexProgramCount(); ++i)
        if (!m_ppVertexMaps[i])
            CreateVertexMap(i); // a vertex program that fails leaves its draws without one
    // A missing pixel program fails the call, unlike a missing vertex program. Maps that already
    // exist are kept, so calling this again only fills the gaps.
    for (uint32_t i = 0; i < m_pFile->GetPixelProgramCount(); ++i)
        if (!m_ppPixelMaps[i] && !CreatePixelMap(i))
            return false;
    return true;
}

bool CShader::EnsurePassShaders()
{
    // Cleared before the work starts, so a failure is reported by this call and creation is not
    // attempted again until something sets the flag.
    m_nFlags &= ~kShaderCheckPrograms;
    // Selections change only the indices, so the list is looked up again first; otherwise the loop
    // would create programs for the previous variant.
    UpdatePassList();
    if (!m_pPassList)
        return true;
    for (uint32_t p = 0; p < m_pFile->GetPassCount(); ++p) {
        const S_SHADER_PASS_ENTRY& e = m_pPassList[p];
        // A negative index means that the pass has no program of that kind. Here, unlike in
        // CreateShaders, a vertex program that cannot be created is a failure.
        if (e.nVertexProgram >= 0 && uint32_t(e.nVertexProgram) < m_pFile->GetVertexProgramCount() &&
            !m_ppVertexMaps[e.nVertexProgram] && !CreateVertexMap(e.nVertexProgram))
            return false;
        if (e.nPixelProgram >= 0 && uint32_t(e.nPixelProgram) < m_pFile->GetPixelProgramCount() &&
            !m_ppPixelMaps[e.nPixelProgram] && !CreatePixelMap(e.nPixelProgram))
            return false;
    }
    return true;
}

void CShader::ReleaseShaders()
{
    if (!m_pFile)
        return;
    for (uint32_t i = 0; m_ppVertexMaps && i < m_pFile->GetVertexProgramCount(); ++i) {
        CShaderConstMap* map = m_ppVertexMaps[i];
        if (!map)
            continue;
        // The manager must not keep a pointer to a map that is about to be destroyed. Both
        // programs are cleared together, so no half of the pair stays set.
        if (m_pManager && m_pManager->GetVertexProgram() == map) {
            m_pManager->SetVertexProgram(nullptr);
            m_pManager->SetPixelProgram(nullptr);
        }
        map->Destroy(m_pAllocator);
        m_ppVertexMaps[i] = nullptr;
    }
    for (uint32_t i = 0; m_ppPixelMaps && i < m_pFile->GetPixelProgramCount(); ++i) {
        CShaderConstMap* map = m_ppPixelMaps[i];
        if (!map)
            continue;
        if (m_pManager && m_pManager->GetPixelProgram() == map) {
            m_pManager->SetVertexProgram(nullptr);
            m_pManager->SetPixelProgram(nullptr);
        }
        map->Destroy(m_pAllocator);
        m_ppPixelMaps[i] = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Passes and samplers

void CShader::ComputeStageLayout()
{
    const int32_t c = static_cast<int32_t>(m_StageSet.nStageCount > 8 ? 8 : m_StageSet.nStageCount);
    const uint32_t f = m_StageSet.nFlags;
    const uint32_t m = m_LightingSet.aWord[8];
    // Stages are handed out in sequence: texture stages (at most 8), one more for flag 0x20, one
    // or two shadow stages, the sampler table's extra stages (at most 8), then the named ones.
    // With 3 stages, flag 0x20, a shadow word of 4 and 1 extra stage, d is 4, the shadow stage is
    // 4 and the named stages start at 4 + 2 + 1 = 7.
    const int32_t d = c + ((f & 0x20) ? 1 : 0);
    const int32_t shadowStage = m ? d : -1;
    if (shadowStage != m_nShadowStage && m_nShadowStage >= 0) {
        // The stages that held the mapper's textures no longer do: the map is a loan that may
        // be freed, so it must not stay on them for later commits.
        for (int32_t s = m_nShadowStage; s < m_nShadowStage + 2 && s < 16; ++s)
            m_apStageTextures[s] = kStageUnchanged;
        m_nFlags |= kShaderMapStages | kShaderApplyBindings;
    }
    m_nShadowStage = shadowStage;
    int32_t named = d + (m == 0 ? 0 : ((m & 0x04) ? 2 : 1));
    if (m_pSamplerTable)
        named += m_pSamplerTable->nExtraStages > 8 ? 8 : m_pSamplerTable->nExtraStages;
    m_nNamedStageBase = named;
    // Coordinate slots gain the additional position only when flags 0x80 and 0x20 are both set.
    // For 3 stages, flags 0xA0 give 4, while 0x20 alone gives 3.
    m_nCoordSlotBase = c + (((f & 0xA0) == 0xA0) ? 1 : 0);
}

const S_SHADER_PASS_ENTRY* CShader::PassEntry(int32_t pass) const
{
    if (!m_pPassList || !m_pFile || pass < 0 || uint32_t(pass) >= m_pFile->GetPassCount())
        return nullptr;
    return m_pPassList + pass;
}

void CShader::UpdatePassList()
{
    if (m_pFile)
        m_pPassList = m_pFile->GetPassEntry(m_anSelected[0], m_anSelected[1], m_anSelected[2], m_anSelected[3],
                                            m_anSelected[4], m_anSelected[5], m_anSelected[6]);
    SetPassSamplers(m_nCurrentPass < 0 ? 0 : m_nCurrentPass);
    m_nFlags &= ~kShaderPassList;
}

void CShader::SetPassSamplers(int32_t pass)
{
    const S_SHADER_PASS_ENTRY* e = PassEntry(pass);
    if (!e)
        return;
    const S_SHADER_SAMPLER_TABLE* table = m_pFile->GetSamplerTable(e);
    // Passes that share a sampler table keep their bindings, so switching between them does not
    // rebuild anything.
    if (table == m_pSamplerTable)
        return;
    m_pSamplerTable = table;
    // The new table can have another number of extra stages, which moves the base of the named
    // stages.
    ComputeStageLayout();
    m_Bindings.Reset();
    BindSamplers(&m_Bindings);
    m_nFlags |= kShaderApplyBindings;
}

// Only adds entries to the table, so callers reset it first; otherwise bindings of the previous
// sampler table would remain.
void CShader::BindSamplers(S_SHADER_BINDING_TABLE* table)
{
    if (!m_pSamplerTable || !m_pFile)
        return;
    const S_SHADER_SAMPLER_RECORD* r = m_pFile->GetSamplerRecords(m_pSamplerTable);
    for (uint32_t i = 0; i < m_pSamplerTable->nCount; ++i) {
        int32_t stage = r[i].nRelativeStage;
        int32_t coord = r[i].nCoordSlot;
        // A stage with either bit of 0x30 counts as unassigned and ends up as 8. The coordinate
        // slot is treated likewise for bit 0x10 or the value 128.
        if (stage & 0x30)
            stage = -1;
        if ((coord & 0x10) || coord == 128)
            coord = -1;
        // Bit 0x40 marks a stage counted downwards: 66 becomes 64 - 66 = -2, two below the named
        // base.
        if (stage == -1)
            stage = 8;
        else if (stage & 0x40)
            stage = 64 - stage;
        if (coord == -1)
            coord = 8;
        // A negative relative stage names a stage below the named ones (an extra stage of the
        // pass); stores that land outside the stage arrays are refused when the bindings are
        // applied.
        const int32_t slots[2] = {r[i].nSlotA, r[i].nSlotB != r[i].nSlotA ? r[i].nSlotB : 0};
        // Slot A goes to the primary table and slot B to the secondary one. Id 0 means no slot,
        // and a B equal to A is dropped so that it is not bound twice.
        for (int k = 0; k < 2; ++k) {
            const int32_t id = slots[k];
            if (!id)
                continue;
            // Slot ids are 0-7 and 128-135.
            if (id < 0 || (id & 127) > 7 || (id >> 7) > 1)
                continue;
            // Maps both id ranges onto 16 entries: id 3 gives index 3, and id 130 gives 2 + 8 =
            // 10.
            S_SHADER_BINDING& b = (k == 0 ? table->aPrimary : table->aSecondary)[(id & 127) + 8 * (id >> 7)];
            b.nRelativeStage = stage;
            b.nCoordSlot = coord;
            // Holds one more than the highest coordinate slot bound, so slot 3 gives 4. The limit
            // keeps the cast to 16 bits from wrapping.
            if (coord + 1 > table->nHighestCoord)
                table->nHighestCoord = static_cast<int16_t>(coord < INT16_MAX ? coord + 1 : INT16_MAX);
            table->nEmpty = 0;
        }
    }
}

bool CShader::SetPassShaders(int32_t pass)
{
    if ((m_nFlags & kShaderCheckPrograms) && !EnsurePassShaders())
        return false;
    const S_SHADER_PASS_ENTRY* e = PassEntry(pass);
    // A negative index turns into 0xFFFFFFFF, which fails the range check in GetVertexMap. The
    // resulting null is still passed to the manager, so the program of an earlier pass does not
    // stay in use.
    CShaderConstMap* vs = e ? GetVertexMap(e->nVertexProgram < 0 ? 0xFFFFFFFFu : uint32_t(e->nVertexProgram)) : nullptr;
    CShaderConstMap* ps = e ? GetPixelMap(e->nPixelProgram < 0 ? 0xFFFFFFFFu : uint32_t(e->nPixelProgram)) : nullptr;
    m_pManager->SetVertexProgram(vs);
    m_pManager->SetPixelProgram(ps);
    return true;
}

bool CShader::SetPass(int32_t pass)
{
    SetPassSamplers(pass);
    if (!SetPassShaders(pass))
        return false;
    // Recorded only after the programs were set, because Commit uses this index when it has to set
    // them again.
    m_nCurrentPass = pass;
    return true;
}

uint32_t CShader::GetPassCount() { return m_pFile ? m_pFile->GetPassCount() : 0; }

// ---------------------------------------------------------------------------------------------
// Begin, Commit, End

bool CShader::Begin()
{
    // Registers this shader and its blocks with the shared manager, replacing those of the
    // previous shader. Without a file the row mask is 0.
    m_pManager->SetCurrentShader(this, m_pAccessoryBlock, m_apExtraBlocks[0], m_apExtraBlocks[1],
                                 m_pFile ? m_pFile->GetRowMask() : 0);
    m_pManager->SetMainLightKind(static_cast<int32_t>(m_LightingSet.aWord[5]));
    // A shadow-receiving variant takes the current mapper's matrices and offsets.
    if (m_LightingSet.aWord[8] != 0) {
        const S_LIGHT_SET* lights = m_pManager->GetLightSet();
        if (lights && lights->pShadowMapper)
            lights->pShadowMapper->SetShaderParams(this);
    }
    const int32_t fogMode = static_cast<int32_t>(m_LightingSet.aWord[6]);
    const int32_t fogVariant = static_cast<int32_t>(m_LightingSet.aWord[7]);
    // Fog is applied again only when this variant's mode or variant differs from what the manager
    // holds. Without a light set only the mode is stored.
    if (m_pManager->GetFogMode() != fogMode || m_pManager->GetFogVariant() != fogVariant) {
        m_pManager->SetFogMode(fogMode, fogVariant);
        const S_LIGHT_SET* lights = m_pManager->GetLightSet();
        if (lights)
            m_pManager->ApplyFog(&lights->fog);
    }
    if (!SetPassShaders(0)) {
        // The shader did not begin, so the manager must not go on using its accessory block.
        m_pManager->SetBlockSlot(SSB_ACCESSORY, nullptr);
        return false;
    }
    return true;
}

void CShader::End()
{
    ReleaseRef(m_pTextures);
    // The textures are gone, so the first commit after the next Begin has to map the stages and
    // apply the bindings again.
    m_nFlags |= kShaderMapStages | kShaderApplyBindings;
}

void CShader::UpdateStageState()
{
    // The order of these steps matters: mapping the stages asks for a coordinate upload, and a new
    // pass list can ask for the bindings to be applied. Each request is raised before the step
    // that serves and clears it.
    if (m_nFlags & kShaderMapStages) {
        m_nStageCount = (m_nFlags & kShaderShadowMap) ? MapShadowStages() : MapTextureStages();
        m_nFlags &= ~kShaderMapStages;
        m_nFlags |= kShaderUploadCoords;
    } else if (!(m_nFlags & kShaderShadowMap)) {
        // When no mapping is due, the shadow stages are still refreshed at each commit, as their
        // textures are only borrowed from the mapper.
        RefreshShadowStages();
    }
    if (m_nFlags & kShaderPassList)
        UpdatePassList();
    if (m_nFlags & kShaderApplyBindings) {
        if (!m_Bindings.nEmpty)
            ApplyTextureBindings();
        m_nFlags &= ~kShaderApplyBindings;
    }
    if (m_nFlags & kShaderUploadCoords) {
        UploadStageCoordinates();
        m_nFlags &= ~kShaderUploadCoords;
    }
    for (uint32_t i = 0; i < 8; ++i)
        if (m_apStageTextures[i] != kStageUnchanged)
            m_pDevice->SetTexContext(i, m_apStageTextures[i]);
}

void CShader::Commit()
{
    // Comes first because a newly selected constant set raises the flags for the pass list, the
    // programs and possibly the bindings, which the steps below then serve in the same commit.
    if (m_nFlags & kShaderSelectConstSet)
        SelectConstantSet();
    UpdateStageState();
    // PassEntry has no entry for pass -1, so both programs would be set to null here; SetPass has
    // to come before the commit.
    if (m_nFlags & kShaderCheckPrograms)
        SetPassShaders(m_nCurrentPass);
    m_pManager->PackLights(m_LightingSet.aWord[1], m_LightingSet.aWord[2], m_LightingSet.aWord[3],
                           m_LightingSet.aWord[4]);
    m_pManager->Commit();
}

// ---------------------------------------------------------------------------------------------
// Selections

void CShader::RebuildBindings()
{
    m_Bindings.Reset();
    BindSamplers(&m_Bindings);
    m_nFlags |= kShaderApplyBindings;
}

void CShader::SelectConstantSet()
{
    m_nFlags &= ~kShaderSelectConstSet;
    // The buffers exist only if the file has constant sets of nonzero size, so past this test both
    // may be read and written.
    if (!m_pFile || !m_pCurrentConstSet)
        return;
    const uint32_t n = m_pFile->GetConstSetCount();
    const uint32_t s = m_pFile->GetConstSetSize();
    // A current set that already satisfies the request is kept, even if an earlier entry in the
    // file would match too.
    if (uint32_t(m_anSelected[6]) < n && IsStateCompatible(m_pCurrentConstSet, m_pRequestedConstSet))
        return;
    // The first compatible entry in file order wins, so the order of the sets in the file acts as
    // their priority.
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* entry = m_pFile->GetConstSet(i);
        if (!IsStateCompatible(entry, m_pRequestedConstSet))
            continue;
        m_anSelected[6] = static_cast<int32_t>(i);
        std::memcpy(m_pCurrentConstSet, entry, s);
        m_nFlags |= kShaderCheckPrograms | kShaderPassList;
        if (m_nFlags & kShaderRebindOnConstSet)
            RebuildBindings();
        return;
    }
    OnNoConstantSetMatch();
    // The request falls back to the current set, so later changes start from a state that exists
    // in the file.
    std::memcpy(m_pRequestedConstSet, m_pCurrentConstSet, s);
}

namespace {

// The common tail of every selection: apply a better entry, answer the exact flag.
template <class F> bool Select(int32_t index, bool exact, int32_t selected, uint32_t count, F apply)
{
    // A nearest match is applied too, but only an exact one returns true. If the search gives
    // index 2 as inexact while 0 is selected, entry 2 becomes active and the caller gets false.
    // Index -1, meaning no file or no match, changes nothing.
    if (index >= 0 && index != selected && uint32_t(index) < count)
        apply(index);
    return index >= 0 && exact;
}

} // namespace

bool CShader::SelectParamSet0(const S_SHADER_LIGHTING_SET& key)
{
    bool exact = false;
    const int32_t i = m_pFile ? m_pFile->FindParamSet0(key, &exact) : -1;
    return Select(i, exact, m_anSelected[0], m_pFile ? m_pFile->GetSetCount(0) : 0,
                  [this](int32_t k) { ApplyParamSet0(k); });
}

bool CShader::SelectParamSet1(uint32_t key)
{
    bool exact = false;
    const int32_t i = m_pFile ? m_pFile->FindParamSet1(key, &exact) : -1;
    return Select(i, exact, m_anSelected[1], m_pFile ? m_pFile->GetSetCount(1) : 0,
                  [this](int32_t k) { ApplyParamSet1(k); });
}

bool CShader::SelectParamSet2(const S_SHADER_SKINNING_SET& key)
{
    bool exact = false;
    const int32_t i = m_pFile ? m_pFile->FindParamSet2(key, &exact) : -1;
    return Select(i, exact, m_anSelected[2], m_pFile ? m_pFile->GetSetCount(2) : 0,
                  [this](int32_t k) { ApplyParamSet2(k); });
}

bool CShader::SelectParamSet3(const S_SHADER_MATERIAL_SET& key)
{
    bool exact = false;
    const int32_t i = m_pFile ? m_pFile->FindParamSet3(key, &exact) : -1;
    return Select(i, exact, m_anSelected[3], m_pFile ? m_pFile->GetSetCount(3) : 0,
                  [this](int32_t k) { ApplyParamSet3(k); });
}

bool CShader::SelectParamSet4(const S_SHADER_STAGE_SET& key)
{
    bool exact = false;
    const int32_t i = m_pFile ? m_pFile->FindParamSet4(key, &exact) : -1;
    return Select(i, exact, m_anSelected[4], m_pFile ? m_pFile->GetSetCount(4) : 0,
                  [this](int32_t k) { ApplyParamSet4(k); });
}

bool CShader::SelectParamSet5(const int8_t key[3])
{
    bool exact = false;
    const int32_t i = m_pFile ? m_pFile->FindParamSet5(key, &exact) : -1;
    return Select(i, exact, m_anSelected[5], m_pFile ? m_pFile->GetSetCount(5) : 0,
                  [this](int32_t k) { ApplyParamSet5(k); });
}

namespace {

bool CopyEntry(const CShaderFile* file, int set, int32_t index, void* target)
{
    // If there is no such entry, the target keeps its contents and the caller leaves its index and
    // flags alone.
    const uint8_t* e = file && index >= 0 ? file->GetSetEntry(set, uint32_t(index)) : nullptr;
    if (e)
        std::memcpy(target, e, kSetSize[set]);
    return e != nullptr;
}

} // namespace

bool CShader::ApplyParamSet0(int32_t index)
{
    if (CopyEntry(m_pFile, 0, index, &m_LightingSet)) {
        m_anSelected[0] = index;
        m_nFlags |= kShaderCheckPrograms | kShaderPassList;
        // The shadow word of this set decides how many stages the shadow map takes, so the layout
        // follows at once. Set 4 supplies the stage count and flags and does the same; the other
        // sets do not enter into the layout.
        ComputeStageLayout();
    }
    return true;
}

bool CShader::ApplyParamSet1(int32_t index)
{
    if (CopyEntry(m_pFile, 1, index, &m_nSet1)) {
        m_anSelected[1] = index;
        m_nFlags |= kShaderCheckPrograms | kShaderPassList;
    }
    return true;
}

bool CShader::ApplyParamSet2(int32_t index)
{
    if (CopyEntry(m_pFile, 2, index, &m_SkinningSet)) {
        m_anSelected[2] = index;
        m_nFlags |= kShaderCheckPrograms | kShaderPassList;
    }
    return true;
}

bool CShader::ApplyParamSet3(int32_t index)
{
    if (CopyEntry(m_pFile, 3, index, &m_MaterialSet)) {
        m_anSelected[3] = index;
        m_nFlags |= kShaderCheckPrograms | kShaderPassList;
    }
    return true;
}

bool CShader::ApplyParamSet4(int32_t index)
{
    if (CopyEntry(m_pFile, 4, index, &m_StageSet)) {
        m_anSelected[4] = index;
        m_nFlags |= kShaderCheckPrograms | kShaderPassList;
        ComputeStageLayout();
    }
    return true;
}

bool CShader::ApplyParamSet5(int32_t index)
{
    if (CopyEntry(m_pFile, 5, index, m_anSet5)) {
        m_anSelected[5] = index;
        m_nFlags |= kShaderCheckPrograms | kShaderPassList;
    }
    return true;
}

bool CShader::ApplyConstantSet(int32_t index)
{
    const uint8_t* e = m_pFile && index >= 0 ? m_pFile->GetConstSet(uint32_t(index)) : nullptr;
    if (!e || !m_pCurrentConstSet)
        return true;
    m_anSelected[6] = index;
    std::memcpy(m_pCurrentConstSet, e, m_pFile->GetConstSetSize());
    // The request is overwritten and the pending search dropped, or the next commit could replace
    // this explicit choice with a match for an older request.
    std::memcpy(m_pRequestedConstSet, m_pCurrentConstSet, m_pFile->GetConstSetSize());
    m_nFlags &= ~kShaderSelectConstSet;
    m_nFlags |= kShaderCheckPrograms | kShaderPassList;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Extra blocks and annotations

CParamBlock* CShader::FindExtraBlock(const S_PARAM_BLOCK_DESC* descriptor) const
{
    // The returned block is borrowed: no reference is added for the caller.
    for (CParamBlock* b : m_apExtraBlocks)
        if (b && b->HasDescriptor(descriptor))
            return b;
    return nullptr;
}

bool CShader::AddExtraBlock(CParamBlock* block)
{
    if (!block)
        return false;
    // Takes the first free of the two slots and adds a reference only then. Maps that already
    // exist hold no handles for the new block's rows, so blocks belong here before the programs
    // are created.
    for (CParamBlock*& b : m_apExtraBlocks) {
        if (!b) {
            b = block;
            block->AddRef();
            return true;
        }
    }
    return false;
}

void CShader::ResolveParamHandles(uint32_t count, S_SHADER_PARAM_HANDLE* handles)
{
    if (!m_pAccessoryBlock || !handles)
        return;
    // The old handle serves as a hint for the lookup and is replaced by the result, -1 if the name
    // is absent. The cast loses nothing: with at most 64 rows the largest handle is 63 << 8 | 63 =
    // 16191.
    for (uint32_t i = 0; i < count; ++i)
        handles[i].nHandle = static_cast<int16_t>(m_pAccessoryBlock->FindRow(handles[i].nHandle, handles[i].pName));
}

namespace {

// The annotation text of a record: a 32-bit offset from the record's start in its tenth word.
const char* AnnotationText(const void* record)
{
    if (!record)
        return nullptr;
    uint32_t offset;
    std::memcpy(&offset, static_cast<const uint8_t*>(record) + 36, 4);
    return offset ? reinterpret_cast<const char*>(record) + offset : nullptr;
}

} // namespace

int32_t CShader::GetAnnotationCount(const void* record)
{
    const char* text = AnnotationText(record);
    if (!text)
        return 0;
    const size_t len = std::strlen(text);
    int32_t n = 1;
    for (size_t i = 0; i < len; ++i)
        n += text[i] == ';';
    // A closing separator does not start another item: "a;b" and "a;b;" both give 2. An empty text
    // counts as one item, while a record without text gives 0.
    if (len && text[len - 1] == ';')
        --n;
    return n;
}

int32_t CShader::GetAnnotationItem(char* buffer, uint32_t size, const void* record, int32_t item)
{
    if (buffer && size)
        buffer[0] = 0;
    const char* text = AnnotationText(record);
    if (!text || item < 0)
        return 0;
    const char* p = text;
    for (int32_t k = 0; k < item; ++k) {
        p = std::strchr(p, ';');
        if (!p)
            return 0;
        ++p;
    }
    const char* end = std::strchr(p, ';');
    // The last item has no separator after it and runs to the end of the text.
    const size_t len = end ? size_t(end - p) : std::strlen(p);
    // Copied only if the terminator fits as well; otherwise the buffer stays empty and the
    // returned length tells the caller what is needed. Item 1 of "ab;cde" returns 3 and needs a
    // buffer of 4. A result of 0 means either an empty item or none at all.
    if (buffer && len < size) {
        std::memcpy(buffer, p, len);
        buffer[len] = 0;
    }
    return static_cast<int32_t>(len);
}

} // namespace qel2
