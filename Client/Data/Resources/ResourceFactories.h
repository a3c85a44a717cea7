#pragma once
// The resource manager's factories: textures through the device's texture-file loader, raw
// byte blocks (CBufferResource), and the factories whose builders belong to other parts of the
// program (models, motions, effect data, sound banks, the world-rendering object). Those take
// their builder as a function installed by the part that owns the format; without one they
// build nothing, as when that part has not started.
#include "Client/3D_Engine/Resource.h"
#include "Client/Data/Files/RefBuffer.h"
#include "Client/Data/Resources/ResourceManager.h"

#include <cstdint>

// Type 0: CDX9GraphicsDevice::LoadTextureFile on the buffer with the request's argument as the
// level drop and 10 as the largest size exponent; every texture of the result then takes the
// LOD bias. Null without a device.
class CTextureResourceFactory : public IResourceFactory {
public:
    static constexpr std::uint32_t kMaxSizeExponent = 10;
    qel2::CResource* Create(CRefBuffer& buffer, int arg) override;
    // The graphics part's texture LOD bias, copied into every texture loaded from now on.
    void SetLodBias(float bias) { m_fLodBias = bias; }
    float GetLodBias() const { return m_fLodBias; }

private:
    float m_fLodBias = 0.0f;
};

class CBufferResourceFactory;

// The raw bytes of a file as an engine object, allocated from the engine system's allocator.
class CBufferResource : public qel2::CResource {
public:
    void Destroy() override;
    const CRefBuffer& GetBuffer() const { return m_Buffer; }
    const std::uint8_t* GetData() const { return m_Buffer.GetData(); }
    std::uint32_t GetSize() const { return m_Buffer.GetSize(); }

private:
    friend class CBufferResourceFactory;
    CBufferResource() = default;
    ~CBufferResource() override = default;
    CRefBuffer m_Buffer;
    CBufferResourceFactory* m_pFactory = nullptr;
};

// Types 6 and 7: null for an empty buffer or before the engine system exists.
class CBufferResourceFactory : public IResourceFactory {
public:
    qel2::CResource* Create(CRefBuffer& buffer, int arg) override;
};

// A builder of another part: (bytes as a stream, argument) -> object with count 1, or null.
using ResourceBuilderFn = qel2::CResource* (*)(CRefBuffer& buffer, int arg);

// Types 1 to 5 and 8: calls the installed builder; null while none is installed.
class CBuilderResourceFactory : public IResourceFactory {
public:
    qel2::CResource* Create(CRefBuffer& buffer, int arg) override
    {
        return m_pfnBuild ? m_pfnBuild(buffer, arg) : nullptr;
    }
    void SetBuilder(ResourceBuilderFn build) { m_pfnBuild = build; }
    bool HasBuilder() const { return m_pfnBuild != nullptr; }

private:
    ResourceBuilderFn m_pfnBuild = nullptr;
};

// The nine factories in type order, with the purge intervals the program registers.
struct S_RESOURCE_FACTORIES {
    CTextureResourceFactory textures;       // 0
    CBuilderResourceFactory models;         // 1 "_M1G"
    CBuilderResourceFactory motions;        // 2 "_A1G"
    CBuilderResourceFactory effects;        // 3 "XF1G"
    CBuilderResourceFactory soundHeaders;   // 4 "_HBW"
    CBuilderResourceFactory soundData;      // 5 "_DBW"
    CBufferResourceFactory buffers6;        // 6
    CBufferResourceFactory buffers7;        // 7
    CBuilderResourceFactory world;          // 8 stream sets (music) over a file's bytes

    // Registers the nine slots of the manager in type order.
    void RegisterAll(CResourceManager& manager);
};

constexpr int kResourceTypeCount = 9;
constexpr int kResourceTypeTexture = 0;
constexpr int kResourceTypeModel = 1;
constexpr int kResourceTypeRawBytes = 6;
