#pragma once
// Particle images for the tests: records written by the particle record writers, copied into
// memory of a test heap (as an element copies its image), checked, cleared and prepared like
// the element does, with the offsets of the records the tests drive.
#include "Client/3D_Engine/Effect/EffectNoise.h"
#include "Client/3D_Engine/Effect/Particles/ParticleEmitter.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGroup.h"
#include "Client/3D_Engine/Effect/Particles/ParticleMotion.h"
#include "Client/3D_Engine/Effect/Particles/ParticleProgram.h"
#include "Client/3D_Engine/Effect/Particles/VectorField.h"
#include "Client/3D_Engine/Effect/ParticleBlockPool.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "tools/DataWriters/Effects/ParticleRecordWriters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace particles_test {

using namespace qel2;
using tools::CEffectImageBuilder;

// The quad particle the tests use (record size 128): position at 64 (local and world), frame
// state 80 with life at 88 and age at 92, velocity 96, mass 112, drag 116, spring 120, seed 124.
constexpr uint32_t kRecord = 128;
constexpr int32_t kVelocityAt = 96;
constexpr int32_t kMassAt = 112;
constexpr int32_t kDragAt = 116;
constexpr int32_t kSpringAt = 120;
constexpr int32_t kSeedAt = 124;

inline tools::S_PARTICLE_GROUP_DESC QuadGroup(const std::string& program = "program")
{
    tools::S_PARTICLE_GROUP_DESC d;
    d.templateLabel = "template";
    d.programLabel = program;
    d.entries[PE_VALUE] = 88;
    d.entries[PE_WORLD_POSITION] = 64;
    d.entries[PE_LOCAL_POSITION] = 64;
    d.entries[PE_VELOCITY] = kVelocityAt;
    d.entries[PE_MASS] = kMassAt;
    d.entries[PE_DRAG] = kDragAt;
    d.entries[PE_SPRING] = kSpringAt;
    d.nSeed = kSeedAt;
    // Particles live until a test gives them a life rule (nothing here sets their life field).
    d.nLifeFlags = 0;
    return d;
}

inline tools::S_QUAD_TEMPLATE_DESC QuadTemplate()
{
    tools::S_QUAD_TEMPLATE_DESC t;
    t.nRecordSize = kRecord;
    t.floats = {{88, 1000.0f}, {uint32_t(kMassAt), 1.0f}};
    return t;
}

// A heap that holds the image copy, the pool and private slabs, so that every reference
// between them is short.
class CParticleHeap {
public:
    CParticleHeap() { m_Heap.Init(m_Buffer.data(), uint32_t(m_Buffer.size()), 4, 4, 24); }
    ~CParticleHeap()
    {
        if (m_pPool)
            DestroyParticlePool(m_pPool);
    }
    IMemoryAllocator* Allocator() { return &m_Heap; }
    uint8_t* Copy(const std::vector<uint8_t>& image)
    {
        auto* p = static_cast<uint8_t*>(m_Heap.Alloc(uint32_t(image.size())));
        std::memcpy(p, image.data(), image.size());
        return p;
    }
    CParticleBlockPool* Pool()
    {
        if (!m_pPool)
            m_pPool = CreateParticlePool(&m_Heap, 1u << 20);
        return ToParticlePoolHandle(m_pPool);
    }

private:
    std::vector<uint8_t> m_Buffer = std::vector<uint8_t>(8u << 20);
    CMemoryAllocator m_Heap;
    S_BUDDY_BLOCK* m_pPool = nullptr;
};

// A built image: its bytes and the offsets of records the test named with At().
class CParticleImage {
public:
    CEffectImageBuilder b;
    std::map<std::string, size_t> at;

    // Labels the current end and remembers its offset.
    void At(const std::string& label)
    {
        at[label] = b.Size();
        b.Label(label);
    }
    std::vector<uint8_t> Bytes() const { return b.Finish(); }
};

// A loaded copy: checked, run-time words cleared, groups prepared and reset.
struct SLoaded {
    CParticleHeap heap;
    uint8_t* image = nullptr;
    uint32_t size = 0;
    std::map<std::string, size_t> at;
    CEffectImageBuilder labels;
    bool ok = false;

    // A record by the label the test or a writer gave it.
    size_t Offset(const std::string& label) const
    {
        size_t o = 0;
        if (!labels.FindLabel(label, &o))
            ADD_FAILURE() << "no label " << label;
        return o;
    }
    template <class T> T* Get(const std::string& label) { return reinterpret_cast<T*>(image + Offset(label)); }
    S_PARTICLE_GROUP* Group(const std::string& label = "group") { return Get<S_PARTICLE_GROUP>(label); }
    S_PARTICLE_EMITTER* Emitter(const std::string& label = "emitter") { return Get<S_PARTICLE_EMITTER>(label); }
};

inline void Load(SLoaded& l, const CParticleImage& img, const std::vector<std::string>& groups = {"group"},
                 bool pool = false)
{
    const std::vector<uint8_t> bytes = img.Bytes();
    ASSERT_FALSE(bytes.empty()) << "a label is missing";
    l.image = l.heap.Copy(bytes);
    l.size = uint32_t(bytes.size());
    l.at = img.at;
    l.labels = img.b;
    for (const std::string& g : groups) {
        ASSERT_NE(ParticleGroup::Validate(l.image, l.size, uint32_t(l.at.at(g))), 0u) << g;
        ParticleGroup::ClearRunTime(l.Group(g));
        ParticleGroup::Reset(l.Group(g), nullptr);
        ASSERT_TRUE(ParticleGroup::Prepare(l.Group(g), l.heap.Allocator(), pool ? l.heap.Pool() : nullptr)) << g;
    }
    l.ok = true;
}

inline std::vector<uint8_t*> Live(S_PARTICLE_GROUP* g)
{
    std::vector<uint8_t*> out(ParticleGroup::LiveParticles(g, nullptr, 0));
    ParticleGroup::LiveParticles(g, out.data(), uint32_t(out.size()));
    return out;
}

template <class T> T& Field(uint8_t* p, uint32_t offset) { return *reinterpret_cast<T*>(p + offset); }

inline S_MATRIX44 Identity()
{
    S_MATRIX44 m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    return m;
}
inline S_MATRIX44 Translation(float x, float y, float z)
{
    S_MATRIX44 m = Identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// A parameter record that always yields k.
inline void ConstParam(CParticleImage& img, const std::string& label, float k)
{
    img.At(label);
    tools::WriteParamRecord(img.b, tools::Const(k));
}

// The common quad image: group, template and a program of the given entries.
inline void QuadImage(CParticleImage& img, const tools::S_PARTICLE_GROUP_DESC& d,
                      const std::vector<std::pair<int16_t, int16_t>>& program,
                      const tools::S_QUAD_TEMPLATE_DESC& t = QuadTemplate())
{
    img.At("group");
    tools::WriteParticleGroup(img.b, d);
    img.At("template");
    tools::WriteQuadTemplate(img.b, t);
    img.At("program");
    tools::WriteParticleProgram(img.b, program);
}

// Deterministic random draws for the emitter tests.
class CRandomScript {
public:
    static void Install(std::vector<int> values)
    {
        Values() = std::move(values);
        Index() = 0;
        CallsRef() = 0;
        SetEffectRandomSource(&Next);
    }
    static void Uninstall() { SetEffectRandomSource(nullptr); }
    static int Calls() { return CallsRef(); }

private:
    static int Next()
    {
        ++CallsRef();
        if (Values().empty())
            return 0;
        const int v = Values()[size_t(Index()) % Values().size()];
        ++Index();
        return v;
    }
    static std::vector<int>& Values()
    {
        static std::vector<int> v;
        return v;
    }
    static int& Index()
    {
        static int i = 0;
        return i;
    }
    static int& CallsRef()
    {
        static int c = 0;
        return c;
    }
};

} // namespace particles_test
