#pragma once
// What a placed object's part loads through: its model (resource type 1) and textures (type 0)
// from the resource manager, a texture context that binds a part's textures as one set, and the
// render-state record of its render flags from the graphics task's keyed context cache. The
// graphics task gives the game's; tests install their own.
#include <cstdint>

#include "Client/Data/Resources/ResourceRef.h"

namespace qel2 {
class CDX9TexContext;
}

class IPlacedObjectResources {
public:
    virtual ~IPlacedObjectResources() = default;
    // Model file id into ref; false when it is not loaded (ref then stays empty).
    virtual bool AcquireModel(std::uint32_t id, CResourceRef& ref);
    // Texture file id at a level drop; false when it is not loaded.
    virtual bool AcquireTexture(std::uint32_t id, int level, CResourceRef& ref);
    // A texture context of count empty slots with one reference, or null without a device.
    virtual qel2::CDX9TexContext* CreateTextureSet(std::uint32_t count);
    // The shared render-state record of a render-flag word; false when none can be made.
    virtual bool AcquireRenderState(std::uint32_t flags, CResourceRef& ref);
    // The texture quality level (a level drop) parts load their textures at.
    virtual int GetTextureLevel() const;
};

// The installed resources; never null (the graphics task's when none is installed).
IPlacedObjectResources& GetPlacedObjectResources();
// Installs them (null restores the graphics task's); returns the previous ones (null for those).
IPlacedObjectResources* SetPlacedObjectResources(IPlacedObjectResources* pResources);
