#pragma once
// A texture set loaded by the resource manager (type slot 0), held through a reference: its
// textures are bound to sampler stages by their number in the set.
#include <cstdint>

#include <d3d9.h>

#include "Client/Data/Resources/ResourceRef.h"

namespace qel2 {
class CDX9GraphicsDevice;
}

class CTextureSet {
public:
    CResourceRef& GetRef() { return m_Ref; }
    uint32_t GetCount() const;
    // Binds texture number index to a sampler stage and answers the device's result; a number
    // outside the set binds texture 0.
    HRESULT Bind(qel2::CDX9GraphicsDevice& device, uint32_t stage, uint32_t index) const;

private:
    CResourceRef m_Ref;
};
