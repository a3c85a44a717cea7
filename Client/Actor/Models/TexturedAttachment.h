#pragma once
// A model attachment whose textures come as a list bound as one texture context (an animated
// texture list, or a part's several textures).
#include <cstdint>
#include <vector>

#include "Client/Actor/Models/ModelAttachment.h"

namespace qel2 {
class CDX9TexContext;
}

class CTexturedAttachment : public CModelAttachment {
public:
    ~CTexturedAttachment() override;
    // Then the texture list's references go and the list empties.
    void ReleaseResources() override;
    // Needs the graphics device. Every texture is acquired; when one is missing nothing is
    // bound. A count of 0 empties the list and binds no textures.
    bool SetTextures(uint32_t count, const int32_t* ids, int32_t quality);
    bool SetTexturesDefaultQuality(uint32_t count, const int32_t* ids);
    size_t GetTextureListSize() const { return m_Textures.size(); }

protected:
    // A texture context of count slots with one reference, on the graphics task's device (null
    // without one).
    virtual qel2::CDX9TexContext* CreateTextureContext(uint32_t count);

private:
    std::vector<CResourceRef> m_Textures;
};
