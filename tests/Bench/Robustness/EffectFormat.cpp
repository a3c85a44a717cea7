#include "RobustnessFormats.h"

#include "GuardedPool.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Effect/Effect.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/EffectElementFactory.h"
#include "Client/3D_Engine/Effect/EffectObject.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "tools/DataWriters/Effects/EffectFileWriter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace robust {

namespace {

// The effect data pool of the runner (the program's is 2 MB) and its effect-object pool, both
// guarded: the loader's copy of the file lies in the first.
CGuardedPool g_pool(2u << 20);
CGuardedPool g_objects(1u << 20);

// Stands for every element kind the loader accepts: it reads the common header only, so the
// containers' walk over the accepted image is what runs.
class CHeaderElement : public qel2::CEffect {
public:
    CHeaderElement() : CEffect(qel2::kElementKindParticles) {}
    const uint8_t* Init(const uint8_t* record, qel2::IMemoryAllocator* allocator,
                        qel2::CParticleBlockPool* pool) override
    {
        CEffect::Init(record, allocator, pool);
        // The record's own length, as the loader checked it.
        uint32_t imageSize;
        std::memcpy(&imageSize, record + qel2::kElementHeaderSize, 4);
        return record + qel2::kElementHeaderSize + imageSize;
    }
    bool IsAlive() override { return false; }
};

qel2::CEffect* MakeHeaderElement(qel2::IMemoryAllocator* allocator)
{
    return new (allocator) CHeaderElement();
}

// The check that goes with the header element: the record holds its image's size word and the
// image fits (the image itself is opaque to this format; the particle format mutates real ones).
uint32_t SizeWordOnly(const uint8_t* record, uint32_t left)
{
    if (left < qel2::kElementHeaderSize + 4)
        return 0;
    uint32_t size;
    std::memcpy(&size, record + qel2::kElementHeaderSize, 4);
    return size >= 4 && size <= left - qel2::kElementHeaderSize ? qel2::kElementHeaderSize + size : 0;
}

tools::S_XF1G_FILE SeedFile(const char* version, int containers, int elements)
{
    tools::S_XF1G_FILE f;
    f.version = version;
    for (int c = 0; c < containers; ++c) {
        tools::S_XF1G_CONTAINER con;
        for (int e = 0; e < elements; ++e) {
            tools::S_XF1G_ELEMENT el;
            el.body = tools::OpaqueParticleImage(std::vector<uint8_t>(8 + 4 * e, uint8_t(e)));
            con.elements.push_back(el);
        }
        f.containers.push_back(con);
    }
    return f;
}

// The header, the table, and every word of the records (counts, kinds and image sizes among them).
SSeed Seed(Bytes bytes)
{
    SSeed s;
    s.bytes = std::move(bytes);
    for (uint32_t o = 4; o + 4 <= s.bytes.size(); o += 4)
        s.fields.push_back({o, 4, false});
    return s;
}

} // namespace

SFormat EffectFormat()
{
    SFormat f;
    f.name = "effect";
    f.seeds.push_back(Seed(tools::WriteXf1gFile(SeedFile("4100", 1, 1))));
    f.seeds.push_back(Seed(tools::WriteXf1gFile(SeedFile("5100", 3, 2))));
    f.seeds.push_back(Seed(tools::WriteXf1gFile(SeedFile("5100", 0, 0))));
    f.prepare = [](std::string&) {
        qel2::SetEffectElementMaker(qel2::kElementKindParticles, MakeHeaderElement);
        qel2::SetEffectElementValidator(qel2::kElementKindParticles, SizeWordOnly);
        return true;
    };
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        const uint32_t free = g_pool.GetLargestFreeBlock();
        qel2::CByteArrayInputStream stream;
        stream.Open(p, 0, static_cast<uint32_t>(n));
        qel2::CEffectData* data = qel2::LoadEffectData(&stream, &g_pool);
        result.accepted = data != nullptr;
        if (data) {
            // What effect objects rely on: every container record lies inside the image.
            for (uint32_t c = 0; c < data->GetContainerCount(); ++c)
                if (uint64_t(data->GetContainerOffset(c)) + qel2::kContainerElements > data->GetSize()) {
                    result.ok = false;
                    result.problem = "a container record runs past the accepted image";
                }
            // An effect object built from it, then let go.
            qel2::CEffectObject* object = qel2::CreateEffectObject(data, nullptr, &g_objects, nullptr, 0);
            if (object)
                object->Release();
            data->Release();
        }
        if (g_objects.CountAllocations() != 0) {
            result.ok = false;
            result.problem = "the effect object pool kept something of the file";
        }
        if (g_pool.GetLargestFreeBlock() != free || g_pool.CountAllocations() != 0) {
            result.ok = false;
            result.problem = "the effect data pool kept something of the file";
        }
    };
    return f;
}

} // namespace robust
