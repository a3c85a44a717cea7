#include "RobustnessFormats.h"

#include "GuardedPool.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Effect/Effect.h"
#include "Client/3D_Engine/Effect/EffectContainer.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/EffectElementFactory.h"
#include "Client/3D_Engine/Effect/EffectEngine.h"
#include "Client/3D_Engine/Effect/EffectCamera.h"
#include "Client/3D_Engine/Effect/EffectObject.h"
#include "Client/3D_Engine/Effect/ParticleBlockPool.h"
#include "Client/3D_Engine/Effect/Particles/ParticleSystem.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "tools/DataBuilder/Effects/SampleEffects.h"

#include <algorithm>
#include <vector>

namespace robust {

namespace {

// The program's effect data pool (pool B, 2 MB), its effect-object pool (pool A, 8 MB) and the
// particle block pool of the runner; the first two guarded (the loader's copy of the file lies in
// the first).
CGuardedPool g_data(2u << 20);
CGuardedPool g_objects(qel2::kEffectPoolSize);
qel2::S_BUDDY_BLOCK* g_pParticles = nullptr;

// Takes every registration and draws nothing: the groups' culling and registration run.
class CNullEngine : public qel2::IEffectEngine {
public:
    void Register(const qel2::S_EFFECT_PRIMITIVE*, float, const void*) override { ++count; }
    uint32_t count = 0;
};

SSeed Seed(std::vector<uint8_t> bytes)
{
    SSeed s;
    s.bytes = std::move(bytes);
    for (uint32_t o = 4; o + 4 <= s.bytes.size(); o += 4)
        s.fields.push_back({o, 4, false});
    return s;
}

// The smoke trail with its emitting particle's program starting with a second place in place
// of the emitting state: the particle's frame block is then whatever its slot held before.
std::vector<uint8_t> WithoutFrameStart(std::vector<uint8_t> file)
{
    // Six entries: {0, 2} (emitting state and frame block) first, then {1, 0} (place).
    const uint8_t program[] = {6, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0};
    for (size_t i = 0; i + sizeof(program) <= file.size(); ++i)
        if (std::equal(program, program + sizeof(program), file.begin() + long(i))) {
            file[i + 4] = 1;
            file[i + 6] = 0;
            break;
        }
    return file;
}

} // namespace

SFormat SampleEffectFormat()
{
    SFormat f;
    f.name = "sampleeffect";
    // A particle group's plain block of a x b particles comes from pool A: the file's two counts
    // and its record size choose it, and a valid group may ask for up to the pool's size (65535
    // particles of 128 bytes), so the bound is pool A's size. A block that pool A cannot hold is
    // refused at load.
    f.allocBound = qel2::kEffectPoolSize;
    for (int n = tools::kSampleEffectSparks; n <= tools::kSampleEffectAura; ++n)
        f.seeds.push_back(Seed(tools::BuildSampleEffectFile(n)));
    f.seeds.push_back(Seed(WithoutFrameStart(tools::BuildSampleEffectFile(tools::kSampleEffectSmokeTrail))));
    f.prepare = [](std::string& reason) {
        if (!g_pParticles)
            g_pParticles = qel2::CreateParticlePool(&g_objects, 1u << 20);
        // The program's own element kind and check (another format may have put its own in).
        qel2::SetEffectElementMaker(qel2::kElementKindParticles, nullptr);
        qel2::SetEffectElementValidator(qel2::kElementKindParticles, nullptr);
        if (!g_pParticles)
            reason = "no particle pool";
        return g_pParticles != nullptr;
    };
    // Mode 0 (every seed): 60 updates of 1/60 s. Mode 1, the run the recorded whole effect files
    // were found with: 30 updates of 1/30 s.
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        const int frames = (variant & 0xFF) == 1 ? 30 : 60;
        const float step = 1.0f / float(frames);
        const uint32_t freeData = g_data.GetLargestFreeBlock();
        const int32_t objectsBefore = g_objects.CountAllocations();
        qel2::CByteArrayInputStream stream;
        stream.Open(p, 0, uint32_t(n));
        qel2::CEffectData* data = qel2::LoadEffectData(&stream, &g_data);
        result.accepted = data != nullptr;
        if (data) {
            qel2::CEffectObject* object =
                qel2::CreateEffectObject(data, nullptr, &g_objects, qel2::ToParticlePoolHandle(g_pParticles), 0);
            if (object) {
                qel2::CCamera view;
                view.Setup({0, 0, 10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0.0f, 0.8f, 1.0f, 1024.0f, 1.0f, 1.0f);
                view.Update(true, true);
                qel2::CEffectCamera camera;
                camera.SetCamera(&view);
                CNullEngine engine;
                for (int frame = 0; frame < frames; ++frame)
                    for (uint32_t c = 0; c < object->GetContainerCount(); ++c) {
                        object->GetContainer(c)->Update(step);
                        object->GetContainer(c)->Draw(&engine, &camera);
                    }
                for (uint32_t c = 0; c < object->GetContainerCount(); ++c) {
                    object->GetContainer(c)->StopElements();
                    object->GetContainer(c)->Update(step);
                    object->GetContainer(c)->IsFinished();
                }
                object->Release();
            }
            data->Release();
        }
        if (g_objects.CountAllocations() != objectsBefore) {
            result.ok = false;
            result.problem = "the effect object pool kept something of the file";
        }
        if (g_data.GetLargestFreeBlock() != freeData || g_data.CountAllocations() != 0) {
            result.ok = false;
            result.problem = "the effect data pool kept something of the file";
        }
    };
    return f;
}

} // namespace robust
