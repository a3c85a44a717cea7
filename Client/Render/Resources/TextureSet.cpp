#include "Client/Render/Resources/TextureSet.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Texture.h"

uint32_t CTextureSet::GetCount() const
{
    const auto* set = m_Ref.As<qel2::CDX9TexContext>();
    return set ? set->GetTextureCount() : 0;
}

HRESULT CTextureSet::Bind(qel2::CDX9GraphicsDevice& device, uint32_t stage, uint32_t index) const
{
    const auto* set = m_Ref.As<qel2::CDX9TexContext>();
    if (!set)
        return device.SetTexContext(stage, nullptr);
    // Callers' numbers come from data files, so one past the set falls back to the first.
    if (index >= set->GetTextureCount())
        index = 0;
    return device.SetTexContext(stage, set->GetEntry(index));
}
