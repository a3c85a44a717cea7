/*
 * Builds and owns the game's numbered shader slots, following a fixed list of build rows. A
 * material row goes through a creator, which may look up blocks in slots built earlier, while a
 * pair row loads a vertex and a pixel program through caches keyed by file index. SetSources must
 * come before Build, and the shadow mapper is made before the first row because the shadow caster
 * needs it. Lookups return null for slots that are empty or of the other kind. Release empties the
 * slots first, then the program caches, then the mapper.
 */
#include "Client/Render/Shaders/ShaderTable.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Shaders/ShadowMapShader.h"
#include "Client/3D_Engine/Shaders/WavingAnimationShader.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/InputStream.h"
#include "Client/Render/Shaders/MaterialShaderLoader.h"
#include "Client/Render/Passes/GameShadowMapper.h"

#include <new>

namespace {

// The kind decides which columns BuildSlot reads: creator, file index and shadow variant for a
// material, the two program files for a pair. The other columns stay 0.
constexpr int32_t M = SHADER_KIND_MATERIAL;
constexpr int32_t P = SHADER_KIND_PAIR;

} // namespace

// Slots 19 and 20 come before every slot sharing their depth-range block, 24 and 25 before the
// slots sharing their waving block.
const S_SHADER_SLOT_DESC g_aShaderBuildRows[kShaderBuildRowCount] = {
    {0, P, 0, 0, 0, 8, 2},    {1, P, 0, 0, 0, 8, 0},    {2, P, 0, 0, 0, 7, 3},    {3, P, 0, 0, 0, 35, 34},
    {4, P, 0, 0, 0, 9, 4},    {5, P, 0, 0, 0, 9, 0},    {6, P, 0, 0, 0, 44, 0},   {7, P, 0, 0, 0, 47, 0},
    {8, P, 0, 0, 0, 53, 0},   {19, M, 8, 41, 1, 0, 0},  {20, M, 9, 48, 0, 0, 0},  {21, M, 10, 42, 1, 0, 0},
    {22, M, 11, 50, 0, 0, 0}, {23, M, 12, 58, 0, 0, 0}, {9, M, 3, 25, 1, 0, 0},   {10, M, 3, 31, 1, 0, 0},
    {11, M, 4, 32, 0, 0, 0},  {12, M, 5, 24, 1, 0, 0},  {13, M, 5, 28, 1, 0, 0},  {14, M, 1, 29, 0, 0, 0},
    {15, M, 5, 56, 1, 0, 0},  {16, M, 1, 57, 0, 0, 0},  {17, M, 6, 38, 1, 0, 0},  {18, M, 7, 49, 0, 0, 0},
    {24, M, 13, 40, 1, 0, 0}, {25, M, 14, 52, 0, 0, 0}, {26, M, 15, 39, 1, 0, 0}, {27, M, 16, 51, 0, 0, 0},
    {28, M, 5, 6, 1, 0, 0},   {29, M, 5, 26, 1, 0, 0},  {30, M, 1, 27, 0, 0, 0},  {31, M, 5, 1, 1, 0, 0},
    {32, M, 5, 30, 1, 0, 0},  {33, M, 1, 33, 0, 0, 0},  {36, M, 5, 26, 1, 0, 0},  {37, M, 1, 27, 0, 0, 0},
    {38, P, 0, 0, 0, 16, 15}, {39, P, 0, 0, 0, 16, 0},  {40, P, 0, 0, 0, 17, 4},  {41, P, 0, 0, 0, 17, 0},
    {42, M, kShadowCasterCreator, 20, 0, 0, 0},         {43, P, 0, 0, 0, 0, 22},  {44, P, 0, 0, 0, 0, 23},
    {45, M, 0, 37, 0, 0, 0},  {46, M, 0, 36, 0, 0, 0},  {34, M, 17, 43, 0, 0, 0}, {35, M, 17, 45, 0, 0, 0},
    {48, M, 18, 54, 1, 0, 0}, {49, M, 19, 55, 0, 0, 0},
};

CShaderTable::~CShaderTable() { Release(); }

// The pointers are only stored, so the three objects must outlive the table's use of them,
// including its Release.
void CShaderTable::SetSources(qel2::CDX9System* system, qel2::CDX9GraphicsDevice* device, IFileDataManager* files)
{
    m_pSystem = system;
    m_pDevice = device;
    m_pFiles = files;
}

bool CShaderTable::Build()
{
    // An existing mapper is kept when Build runs again. Without a system or device there is none,
    // and the shadow caster slot fails.
    if (m_pSystem && m_pDevice && !m_pShadowMapper)
        m_pShadowMapper = CGameShadowMapper::Create(&m_pSystem->GetMainHeap());
    qel2::RegisterTextureAnimationCreators();
    for (const S_SHADER_SLOT_DESC& row : g_aShaderBuildRows)
        BuildSlot(row);
    // The result is true even if single slots failed. Whether a shader loaded shows only in the
    // slot lookups.
    return true;
}

void CShaderTable::ClearSlot(int32_t slot)
{
    S_SHADER_SLOT* record = m_apSlots[slot];
    if (!record)
        return;
    // The slot is emptied before the shader is released, so a lookup made during the release can't
    // reach a record that is going away.
    m_apSlots[slot] = nullptr;
    if (record->pShader)
        record->pShader->Release();
    // Programs aren't released here. Several pairs can hold the same one, as slots 0 and 1 do with
    // file 8, so Release lets go of each once through the caches.
    delete record->pPair;
    delete record;
}

bool CShaderTable::BuildSlot(const S_SHADER_SLOT_DESC& row)
{
    if (row.nSlot < 0 || row.nSlot >= kShaderSlotCount)
        return false;
    ClearSlot(row.nSlot);
    S_SHADER_SLOT* record = new (std::nothrow) S_SHADER_SLOT{nullptr, nullptr, 0};
    if (!record)
        return false;
    // The record goes in before anything is loaded and stays if loading fails. Such a slot has a
    // record but no shader or pair, and GetShader returns null for it.
    m_apSlots[row.nSlot] = record;
    if (row.nKind == SHADER_KIND_MATERIAL) {
        qel2::CShader* shader = nullptr;
        // The shadow caster is recognised by its slot, so its creator value is never used as an
        // array index.
        if (row.nSlot == SHADER_SLOT_SHADOW_CASTER) {
            shader = CreateShadowCasterShader(row.nFileIndex);
        } else {
            if (row.nCreator < 0 || row.nCreator >= kShaderCreatorCount || !g_apfnShaderCreators[row.nCreator])
                return false;
            shader = g_apfnShaderCreators[row.nCreator](*this, row.nFileIndex);
        }
        if (!shader)
            return false;
        // The record takes over the creator's reference, which ClearSlot later releases.
        record->pShader = shader;
        record->nShadowVariant = row.nShadowVariant;
        return true;
    }
    if (row.nKind == SHADER_KIND_PAIR) {
        qel2::CDX9HLPixelShader* pixel = LoadPixelShader(row.nPixelFile);
        qel2::CDX9HLVertexShader* vertex = LoadVertexShader(row.nVertexFile);
        // A missing program doesn't fail the slot: file index 0 means none, and a program that
        // can't be loaded also leaves a null in the pair.
        record->pPair = new (std::nothrow) CShaderPair{vertex, pixel};
        return record->pPair != nullptr;
    }
    return false;
}

// On success the returned pointer and *buffer are the same memory. After a short read the result
// is null but *buffer is still set, so callers must free *buffer and not rely on the return value.
const uint8_t* CShaderTable::ReadProgramFile(uint32_t index, uint32_t* size, void** buffer)
{
    *buffer = nullptr;
    *size = 0;
    if (!m_pSystem || !m_pDevice || !m_pFiles)
        return nullptr;
    CSizedInputStream* stream = m_pFiles->Open(kShaderFileGroup | (index & 0xFFFFu));
    if (!stream)
        return nullptr;
    const uint32_t bytesInFile = stream->GetSize();
    // An empty file allocates nothing and ends up as a failed read.
    uint8_t* bytes = bytesInFile ? static_cast<uint8_t*>(m_pSystem->GetMainHeap().Alloc(bytesInFile)) : nullptr;
    const bool whole = bytes && stream->Read(bytes, 0, bytesInFile) == bytesInFile;
    m_pFiles->Close(stream);
    *buffer = bytes;
    if (!whole)
        return nullptr;
    *size = bytesInFile;
    return bytes;
}

qel2::CDX9HLVertexShader* CShaderTable::LoadVertexShader(uint32_t index)
{
    if (index == 0)
        return nullptr;
    const auto hit = m_VertexCache.find(index);
    // A hit returns the cached pointer without adding a reference; the cache remains the owner.
    if (hit != m_VertexCache.end())
        return hit->second;
    void* buffer = nullptr;
    uint32_t size = 0;
    const uint8_t* code = ReadProgramFile(index, &size, &buffer);
    // The device walks the program as the device and D3DX will before either reads it.
    qel2::CDX9HLVertexShader* program =
        code ? m_pDevice->CreateVertexShader(reinterpret_cast<const DWORD*>(code), size) : nullptr;
    // Only successes are cached, so a failed index is read again the next time a row asks for it.
    if (program)
        m_VertexCache[index] = program;
    // The file bytes are freed whether or not a program was made, so nothing may point into them
    // afterwards.
    if (buffer)
        m_pSystem->GetMainHeap().Free(buffer);
    return program;
}

qel2::CDX9HLPixelShader* CShaderTable::LoadPixelShader(uint32_t index)
{
    if (index == 0)
        return nullptr;
    // Pixel programs have their own cache, so an index is never answered with a program of the
    // other type.
    const auto hit = m_PixelCache.find(index);
    if (hit != m_PixelCache.end())
        return hit->second;
    void* buffer = nullptr;
    uint32_t size = 0;
    const uint8_t* code = ReadProgramFile(index, &size, &buffer);
    // The device walks the program as the device and D3DX will before either reads it.
    qel2::CDX9HLPixelShader* program =
        code ? m_pDevice->CreatePixelShader(reinterpret_cast<const DWORD*>(code), size) : nullptr;
    if (program)
        m_PixelCache[index] = program;
    if (buffer)
        m_pSystem->GetMainHeap().Free(buffer);
    return program;
}

qel2::ISceneShadowMapper* CShaderTable::GetShadowMapper() const
{
    return m_pShadowMapper;
}

qel2::CShader* CShaderTable::CreateShadowCasterShader(uint32_t index)
{
    if (!m_pShadowMapper)
        return nullptr;
    CParamBlock* shared = m_pShadowMapper->GetParamBlock();
    // The count tells the loader whether to use the block: 1 with a mapper block, 0 without, in
    // which case the null behind &shared is not counted as a shared block.
    qel2::CShader* shader =
        CreateMaterialShaderByIndex<qel2::CShadowMapShader>(*this, index, shared ? 1 : 0, &shared, nullptr);
    // Both the plain and the accessory variant are shadow-map shaders.
    if (shader)
        static_cast<qel2::CShadowMapShader*>(shader)->SetShadowMapper(m_pShadowMapper);
    return shader;
}

void CShaderTable::SelectShadowVariant(bool withShadow)
{
    const int32_t wanted = withShadow ? 1 : 0;
    for (S_SHADER_SLOT* record : m_apSlots) {
        if (!record || !record->nShadowVariant || !record->pShader)
            continue;
        qel2::CShader* shader = record->pShader;
        const qel2::CShaderFile* file = shader->GetFile();
        // Variant 1 needs at least two sets. A file with one set is skipped when the shadow is
        // wanted, since 1 <= 1, and keeps its current variant.
        if (!file || file->GetSetCount(0) <= static_cast<uint32_t>(wanted))
            continue;
        // Reapplying the variant that is already selected is avoided, so repeated calls with the
        // same flag cost little.
        if (shader->GetSelectedIndex(0) != wanted)
            shader->ApplyParamSet0(wanted);
    }
}

void CShaderTable::Release()
{
    // Shaders go before the mapper because the shadow caster was given a pointer to it.
    for (int32_t slot = 0; slot < kShaderSlotCount; ++slot)
        ClearSlot(slot);
    // Programs are released only while a device is set, so SetSources must not clear the device
    // before this runs. Everything is emptied afterwards, which makes the destructor's call after
    // an explicit Release do nothing.
    if (m_pDevice) {
        for (auto& entry : m_VertexCache)
            entry.second->Release();
        for (auto& entry : m_PixelCache)
            entry.second->Release();
    }
    m_VertexCache.clear();
    m_PixelCache.clear();
    if (m_pShadowMapper) {
        CGameShadowMapper* mapper = m_pShadowMapper;
        m_pShadowMapper = nullptr;
        mapper->Release();
    }
}

const S_SHADER_SLOT* CShaderTable::GetSlot(int32_t slot) const
{
    // The range check lives here, so the lookups built on GetSlot accept any slot number.
    return slot >= 0 && slot < kShaderSlotCount ? m_apSlots[slot] : nullptr;
}

qel2::CShader* CShaderTable::GetShader(int32_t slot) const
{
    const S_SHADER_SLOT* record = GetSlot(slot);
    return record ? record->pShader : nullptr;
}

qel2::CDX9HLVertexShader* CShaderTable::GetVertexProgram(int32_t slot) const
{
    const S_SHADER_SLOT* record = GetSlot(slot);
    return record && record->pPair ? record->pPair->pVertex : nullptr;
}

qel2::CDX9HLPixelShader* CShaderTable::GetPixelProgram(int32_t slot) const
{
    const S_SHADER_SLOT* record = GetSlot(slot);
    return record && record->pPair ? record->pPair->pPixel : nullptr;
}

CParamBlock* CShaderTable::GetDepthRangeBlock(int32_t slot) const
{
    const qel2::CShader* shader = GetShader(slot);
    // Null means either no shader in the slot or no such block on it. CollectShared checks the
    // shader separately because SHARE_SLOT treats the two cases differently.
    return shader ? shader->FindExtraBlock(GetDepthRangeRows()) : nullptr;
}

CParamBlock* CShaderTable::GetWavingBlock(int32_t slot) const
{
    const qel2::CShader* shader = GetShader(slot);
    return shader ? shader->FindExtraBlock(qel2::CWavingAnimationShader::GetWavingDescriptor()) : nullptr;
}
