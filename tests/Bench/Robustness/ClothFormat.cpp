// The sample body's cloth and collision chunks mutated, read by the model reader and handed to
// cloth-object creation; what is built is stepped for a few frames on a moving instance.
#include "RobustnessFormats.h"

#include "GuardedPool.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Cloth/ClothObject.h"
#include "Client/3D_Engine/Cloth/ClothWorkBuffer.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "tools/DataBuilder/Characters/SampleModels.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace robust {

namespace {

// Scene and cloth heap shared by all cases. They are made once, and every case has to leave them
// as it found them.
struct SClothRun {
    qel2::CScene* pScene = nullptr;
    CGuardedPool heap{4u << 20};
};
// Null until prepare has succeeded. The run step uses it without a check, so prepare must have
// returned true before any case runs.
SClothRun* g_pClothRun = nullptr;

// Every word of the chunks with the given tags.
void AddChunkWords(SSeed& seed, const char* tag)
{
    const Bytes& b = seed.bytes;
    // Looks for the four tag bytes anywhere in the file, not only at chunk starts, and goes on one
    // byte after each hit.
    for (auto at = b.begin(); (at = std::search(at, b.end(), tag, tag + 4)) != b.end(); ++at) {
        const uint32_t offset = uint32_t(at - b.begin());
        if (offset + 12 > b.size())
            break;
        const uint32_t size = U32At(b.data() + offset + 8);
        // The size at offset 8 counts from the tag, so the 12 header bytes are part of it and the
        // payload starts after them. A chunk at 100 with size 32 gives the words at 112, 116, 120,
        // 124 and 128. The end of the file limits a size that reaches beyond it.
        for (uint32_t o = offset + 12; o + 4 <= std::min<size_t>(b.size(), size_t(offset) + size); o += 4)
            seed.fields.push_back({o, 4, false});
    }
}

} // namespace

SFormat ClothFormat()
{
    SFormat f;
    f.name = "cloth";
    for (const auto& file : tools::SampleModelFiles())
        if (file.first == tools::kSampleBodyModelId) {
            SSeed s;
            s.bytes = file.second;
            AddChunkWords(s, "ONUN");
            AddChunkWords(s, "LLOC");
            f.seeds.push_back(s);
        }
    // Can be called again at no cost once it has succeeded. On failure it returns false with the
    // cause in reason.
    f.prepare = [](std::string& reason) {
        if (g_pClothRun)
            return true;
        qel2::CDX9GraphicsDevice* device = RobustnessDevice(reason);
        if (!device)
            return false;
        auto* run = new SClothRun();
        run->pScene = qel2::CreateScene(device, 1u << 20, nullptr);
        if (!run->pScene) {
            reason = "no scene";
            return false;
        }
        const char* passes[] = {"STD", "STD-W0", "STD-W1", "STD-W2", "STD-W3", "STD-T0", "SHADOW", "CSTD",
                                "CSTD-W0", "CSTD-W1", "CSTD-W2", "CSTD-W3", "SCENERY", "CWATER", "SWATER", "TRUNK",
                                "LEAF", "LOW", "LOW-W0", "LOW-W1", "LOW-W2", "LOW-W3"};
        for (int i = 0; i < 22; ++i)
            run->pScene->SetPassName(i, passes[i]);
        // Set last, so the run step never sees a scene without its pass names.
        g_pClothRun = run;
        return true;
    };
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        SClothRun& run = *g_pClothRun;
        // Taken before the load as the mark for the check at the end of the case.
        const uint32_t free = run.pScene->GetPool().GetLargestFreeBlock();
        qel2::CByteArrayInputStream stream;
        stream.Open(p, 0, static_cast<uint32_t>(n));
        qel2::CModelData* model = run.pScene->LoadModelData(&stream, 1);
        result.accepted = model != nullptr;
        if (model) {
            qel2::CModelInstance instance;
            // Model, group and node matrices are set before any cloth is created, because Create
            // receives this instance.
            instance.SetModelData(model);
            instance.SetGroupIndex(0);
            instance.BuildNodeMatrices();
            qel2::S_CLOTH_WORK_USER set;
            qel2::InitClothWorkUser(&set);
            qel2::SetClothWorkAllocator(&set, &run.heap);
            for (uint32_t c = 0; c < model->GetClothCount(); ++c) {
                qel2::CClothObject* o =
                    qel2::CClothObject::Create(&set, model->GetCloth(c), model, &instance, nullptr, 0);
                // A damaged cloth may be refused while others in the same model are fine, so the
                // loop goes on with the next one.
                if (!o)
                    continue;
                for (int frame = 0; frame < 4; ++frame) {
                    S_MATRIX44 world = {};
                    for (int i = 0; i < 4; ++i)
                        world.m[i][i] = 1.0f;
                    // Moves the instance 30 units along x per frame, to 0, 30, 60 and 90. The new
                    // transform is in place before each Step, so the cloth has to follow a jump.
                    world.m[3][0] = 30.0f * float(frame);
                    instance.UpdateWorldTransform(world);
                    o->Step(1.0f / 30.0f);
                }
                o->Destroy();
            }
            // Taken down in reverse order: the cloth objects are already destroyed, then the work
            // set, then the instance, and last the model they used.
            qel2::ReleaseClothWorkUser(&set);
            instance.ReleaseAll();
            model->Release();
        }
        // Also checked when the model was refused, so a load that fails halfway must give back all
        // it took. The pool passes if its largest free block is back to its old size, the heap if
        // it holds no allocation.
        if (run.pScene->GetPool().GetLargestFreeBlock() != free || run.heap.CountAllocations() != 0) {
            result.ok = false;
            result.problem = "the scene pool or the cloth heap kept something";
        }
    };
    return f;
}

} // namespace robust
