/*
 * Loads UI textures on demand and hands out pointers to the cached records. GroupOf turns an id
 * into a map index for loads and lookups alike, and Load asks the current source for a record only
 * when that map lacks the id. Lookups do not load, so a texture is found only after Load has
 * succeeded for it. Records go back through whichever source is current at release time, so
 * release what one source loaded before installing another.
 */
#include "Client/UI/Draw/UITextureCache.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/UI/Draw/UIImageTable.h"

CUITextureCache g_UITextureCache;

namespace {
// UI sheets are at most 4096 pixels on a side; no level is dropped.
constexpr uint32_t kMaxSizeExponent = 12;
} // namespace

CUITextureCache::~CUITextureCache()
{
    // Textures belong to the device; at program exit the renderer has already released them.
    for (auto& m : m_aMaps)
        m.clear();
}

IUITextureSource* CUITextureCache::SetSource(IUITextureSource* source)
{
    // Null stands for the default source in both directions, so the returned value can be passed
    // back to SetSource to restore what was there.
    IUITextureSource* previous = m_pSource == &m_DefaultSource ? nullptr : m_pSource;
    m_pSource = source ? source : &m_DefaultSource;
    return previous;
}

int CUITextureCache::GroupOf(int64_t resourceId)
{
    if (resourceId < 0)
        return -1;
    // For example, 0x3020005 >> 16 is 0x302, which gives group 2. The 64-bit parameter keeps a
    // large unsigned id positive while a negative int32_t id stays negative and is refused.
    const int64_t group = (resourceId >> 16) - static_cast<int64_t>(kFirstGroup);
    if (group < 0 || group >= static_cast<int64_t>(kGroupCount))
        return -1;
    return static_cast<int>(group);
}

bool CUITextureCache::Load(uint32_t resourceId)
{
    const int group = GroupOf(resourceId);
    if (group < 0)
        return false;
    if (m_aMaps[group].count(resourceId))
        return true;
    S_UI_TEXTURE_RECORD record;
    if (!m_pSource->LoadTexture(resourceId, record)) {
        // A failed load can leave a context without a usable entry in the record, so it is handed
        // back here.
        m_pSource->ReleaseTexture(record);
        return false;
    }
    m_aMaps[group][resourceId] = record;
    return true;
}

const S_UI_TEXTURE_RECORD* CUITextureCache::FindById(int32_t resourceId) const
{
    const int group = GroupOf(resourceId);
    if (group < 0)
        return nullptr;
    auto it = m_aMaps[group].find(static_cast<uint32_t>(resourceId));
    // Map nodes do not move, so this pointer survives later loads and ends with the release of its
    // group.
    return it == m_aMaps[group].end() ? nullptr : &it->second;
}

const S_UI_TEXTURE_RECORD* CUITextureCache::Find(const S_UI_IMAGE& image) const
{
    return FindById(image.nTextureId);
}

void CUITextureCache::ReleaseGroup(uint32_t group)
{
    if (group >= kGroupCount)
        return;
    for (auto& kv : m_aMaps[group])
        m_pSource->ReleaseTexture(kv.second);
    m_aMaps[group].clear();
}

void CUITextureCache::ReleaseAll()
{
    for (uint32_t g = 0; g < kGroupCount; ++g)
        ReleaseGroup(g);
}

size_t CUITextureCache::GetCount() const
{
    size_t n = 0;
    for (const auto& m : m_aMaps)
        n += m.size();
    return n;
}

bool CUITextureCache::CDefaultSource::LoadTexture(uint32_t resourceId, S_UI_TEXTURE_RECORD& out)
{
    qel2::CDX9GraphicsDevice* device = qel2::CDX9GraphicsDevice::GetInstance();
    IFileDataManager* files = m_Owner.m_pFiles;
    if (!device || !files)
        return false;
    CSizedInputStream* stream = files->Open(resourceId);
    if (!stream)
        return false;
    qel2::CDX9TexContext* context = device->LoadTextureFile(stream, 0, kMaxSizeExponent);
    files->Close(stream);
    if (!context)
        return false;
    out.pContext = context;
    out.pEntry = context->GetEntry(0);
    if (!out.pEntry || !out.pEntry->pTexture)
        return false; // the caller releases the record
    out.nWidth = out.pEntry->nWidth;
    out.nHeight = out.pEntry->nHeight;
    return true;
}

void CUITextureCache::CDefaultSource::ReleaseTexture(S_UI_TEXTURE_RECORD& record)
{
    if (record.pContext)
        record.pContext->Release();
    // With the pointers cleared, a second release of the same record does nothing.
    record = S_UI_TEXTURE_RECORD();
}
