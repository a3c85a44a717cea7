/*
 * Acquires a list of texture resources and binds them to the attachment as one texture context
 * with a slot for each. New references are gathered in a local list and replace the member list
 * only once the context exists, so a failure leaves the earlier binding in place.
 */
#include "Client/Actor/Models/TexturedAttachment.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Render/GraphicsTask.h"

CTexturedAttachment::~CTexturedAttachment()
{
    CTexturedAttachment::ReleaseResources();
}

void CTexturedAttachment::ReleaseResources()
{
    CModelAttachment::ReleaseResources();
    m_Textures.clear();
}

bool CTexturedAttachment::SetTextures(uint32_t count, const int32_t* ids, int32_t quality)
{
    if (count == 0 || !ids) {
        m_Textures.clear();
        m_Texture.Release();
        SetTextureContext(nullptr);
        return true;
    }
    // A repeated id takes a separate reference for each place in the list.
    std::vector<CResourceRef> textures(count);
    for (uint32_t i = 0; i < count; ++i) {
        g_GraphicsTask.GetResourceManager().Acquire(kResourceTypeTexture, static_cast<uint32_t>(ids[i]), textures[i],
                                                    quality);
        if (textures[i].IsEmpty())
            return false;
    }
    qel2::CDX9TexContext* context = CreateTextureContext(count);
    if (!context)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        // Only the first entry of each texture resource is used, so ids a, b, c fill slots 0, 1
        // and 2. A slot without a source entry stays as the device created it.
        const auto* file = textures[i].As<qel2::CDX9TexContext>();
        qel2::S_DX9_TEX_ENTRY* slot = context->GetEntry(i);
        const qel2::S_DX9_TEX_ENTRY* first = file ? file->GetEntry(0) : nullptr;
        if (slot && first) {
            // The context releases its entries' textures when it goes: it holds its own reference.
            *slot = *first;
            if (slot->pTexture)
                slot->pTexture->AddRef();
        }
    }
    // The earlier references move into the local list and are dropped on return, after the new
    // context is bound.
    m_Textures.swap(textures);
    m_Texture.Release();
    m_Texture.Attach(nullptr, 0, context);
    SetTextureContext(context);
    return true;
}

qel2::CDX9TexContext* CTexturedAttachment::CreateTextureContext(uint32_t count)
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    return device ? device->CreateTexContext(count, count, 0) : nullptr;
}

bool CTexturedAttachment::SetTexturesDefaultQuality(uint32_t count, const int32_t* ids)
{
    return SetTextures(count, ids, GetFieldTextureLevel());
}
