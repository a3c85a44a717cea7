// Damaged effect data that once made the run follow a float as a link (wild reads and writes
// through particle links, the link entry, sampler links or the template frame block) or walk a
// cyclic list of live particles for ever. Each kept input must end as a refusal or as a bounded
// run that leaves nothing allocated: whole effect files are loaded from a stream whose bytes end
// right before an inaccessible page and played on a particle pool; the particle-group and
// sample-effect inputs of the robustness runner are fed as its formats feed them.
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Effect/EffectCamera.h"
#include "Client/3D_Engine/Effect/EffectContainer.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/EffectElementFactory.h"
#include "Client/3D_Engine/Effect/EffectEngine.h"
#include "Client/3D_Engine/Effect/EffectObject.h"
#include "Client/3D_Engine/Effect/ParticleBlockPool.h"
#include "Client/3D_Engine/Effect/Particles/ParticleEmitter.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGroup.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "tools/DataBuilder/Effects/SampleEffects.h"
#include "Support/ParticleImageRun.h"
#include "Support/TestWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;
using Bytes = std::vector<uint8_t>;

std::string CaseFolder()
{
    return std::string(CALYXO_TEST_INPUTS) + "/";
}

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

// The kept inputs of effect data: whole effect files and the runner's particle-group and
// sample-effect cases.
bool IsEffectCase(const std::string& name)
{
    for (const char* family :
         {"crash-effect-", "repro-effect-", "slow-effect-", "runner-particles-", "runner-sampleeffect-"})
        if (StartsWith(name, family))
            return true;
    return false;
}

// The kept inputs by file name (without ".bin"), sorted.
std::vector<std::string> CaseNames()
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const std::string pattern = CaseFolder() + "*.bin";
    HANDLE h = FindFirstFileA(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string n = found.cFileName;
        if (IsEffectCase(n))
            names.push_back(n.substr(0, n.size() - 4));
    } while (FindNextFileA(h, &found));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

Bytes ReadCase(const std::string& name)
{
    std::ifstream in(CaseFolder() + name + ".bin", std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Bytes that end right before a page no one may touch: a read past them faults at once.
class CFencedBytes {
public:
    explicit CFencedBytes(const Bytes& bytes)
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const size_t page = info.dwPageSize;
        m_nPages = (bytes.size() + page - 1) / page + 1;
        m_pBase =
            static_cast<uint8_t*>(VirtualAlloc(nullptr, m_nPages * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (!m_pBase)
            return;
        DWORD old = 0;
        if (!VirtualProtect(m_pBase + (m_nPages - 1) * page, page, PAGE_NOACCESS, &old))
            return;
        m_pData = m_pBase + (m_nPages - 1) * page - bytes.size();
        if (!bytes.empty())
            std::memcpy(m_pData, bytes.data(), bytes.size());
    }
    ~CFencedBytes()
    {
        if (m_pBase)
            VirtualFree(m_pBase, 0, MEM_RELEASE);
    }
    CFencedBytes(const CFencedBytes&) = delete;
    CFencedBytes& operator=(const CFencedBytes&) = delete;
    uint8_t* Data() const { return m_pData; }

private:
    uint8_t* m_pBase = nullptr;
    uint8_t* m_pData = nullptr;
    size_t m_nPages = 0;
};

// Takes every registration and draws nothing: the groups' culling and registration run.
class CCountingEngine : public IEffectEngine {
public:
    void Register(const S_EFFECT_PRIMITIVE*, float, const void*) override { ++m_nCount; }
    uint32_t m_nCount = 0;
};

class EffectRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's own element kind and check.
        SetEffectElementMaker(kElementKindParticles, nullptr);
        SetEffectElementValidator(kElementKindParticles, nullptr);
        ASSERT_TRUE(m_Data.Init(m_DataBuffer.data(), uint32_t(m_DataBuffer.size()), 4, 4, 16));
        ASSERT_TRUE(m_Objects.Init(m_ObjectBuffer.data(), uint32_t(m_ObjectBuffer.size()), 4, 4, 16));
        m_pParticles = CreateParticlePool(&m_Objects, 1u << 20);
        ASSERT_NE(m_pParticles, nullptr);
    }
    void TearDown() override { DestroyParticlePool(m_pParticles); }

    // Whole effect file: load from fenced bytes, play 30 frames of 1/30 s with a draw after each
    // (camera at (0, 0, 10) looking at the origin), stop, one more update, release.
    // Returns how many items the draws registered (0 when the file was refused).
    uint32_t RunEffectFile(const Bytes& file)
    {
        const int32_t objectsBefore = m_Objects.CountAllocations();
        CFencedBytes fenced(file);
        EXPECT_NE(fenced.Data(), nullptr);
        if (!fenced.Data())
            return 0;
        uint32_t registered = 0;
        CByteArrayInputStream stream;
        stream.Open(fenced.Data(), 0, uint32_t(file.size()));
        CEffectData* data = LoadEffectData(&stream, &m_Data);
        if (data) {
            CEffectObject* object =
                CreateEffectObject(data, nullptr, &m_Objects, ToParticlePoolHandle(m_pParticles), 0);
            if (object) {
                CCamera view;
                view.Setup({0, 0, 10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0.0f, 0.8f, 1.0f, 1024.0f, 1.0f, 1.0f);
                view.Update(true, true);
                CEffectCamera camera;
                camera.SetCamera(&view);
                CCountingEngine engine;
                for (int frame = 0; frame < 30; ++frame)
                    for (uint32_t c = 0; c < object->GetContainerCount(); ++c) {
                        object->GetContainer(c)->Update(1.0f / 30.0f);
                        object->GetContainer(c)->Draw(&engine, &camera);
                    }
                for (uint32_t c = 0; c < object->GetContainerCount(); ++c) {
                    object->GetContainer(c)->StopElements();
                    object->GetContainer(c)->Update(1.0f / 30.0f);
                }
                registered = engine.m_nCount;
                object->Release();
            }
            data->Release();
        }
        EXPECT_EQ(m_Data.CountAllocations(), 0);
        EXPECT_EQ(m_Objects.CountAllocations(), objectsBefore);
        ExpectParticlePoolEmpty();
        return registered;
    }

    // A particle-group image as the runner's particle format feeds it: the group at 0 alone
    // (emitterWords 0) or an emitter at that word offset, three emissions with updates, release.
    void RunParticleImage(const Bytes& bytes, uint32_t emitterWords)
    {
        std::vector<uint8_t> heapBytes(1u << 20);
        CMemoryAllocator heap;
        ASSERT_TRUE(heap.Init(heapBytes.data(), uint32_t(heapBytes.size()), 4, 4, 24));
        auto* image = static_cast<uint8_t*>(heap.Alloc(uint32_t(bytes.size()) + 4));
        ASSERT_NE(image, nullptr);
        std::memcpy(image, bytes.data(), bytes.size());
        const uint32_t size = uint32_t(bytes.size());
        const uint32_t emitterAt = 4u * emitterWords;
        testing_support::RunParticleImage(image, size, emitterAt, &heap);
        heap.Free(image);
        EXPECT_EQ(heap.CountAllocations(), 0);
    }

    void ExpectParticlePoolEmpty()
    {
        EXPECT_EQ(m_pParticles->nSplits, 0);
        EXPECT_EQ(m_pParticles->nFlags & kBlockInUse, 0);
    }

    // The program's effect data pool (pool B, 2 MB) and an effect-object pool holding the
    // particle pool.
    std::vector<uint8_t> m_DataBuffer = std::vector<uint8_t>(2u << 20);
    CMemoryAllocator m_Data;
    std::vector<uint8_t> m_ObjectBuffer = std::vector<uint8_t>(4u << 20);
    CMemoryAllocator m_Objects;
    S_BUDDY_BLOCK* m_pParticles = nullptr;
};

class EffectRobustnessCases : public EffectRuns, public ::testing::WithParamInterface<std::string> {};

std::string CaseTestName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string n = info.param;
    for (char& c : n)
        if (c == '-')
            c = '_';
    return n;
}

} // namespace

TEST_P(EffectRobustnessCases, EndsAsARefusalOrABoundedRunWithNothingLeftAllocated)
{
    const std::string& name = GetParam();
    const Bytes bytes = ReadCase(name);
    ASSERT_FALSE(bytes.empty()) << name;
    if (StartsWith(name, "runner-particles-")) {
        // The runner's particle format: the group at 0, or its emitter seed's emitter at word 122.
        for (const uint32_t emitterWords : {0u, 122u}) {
            SCOPED_TRACE(emitterWords);
            RunParticleImage(bytes, emitterWords);
        }
    } else {
        // Whole effect files, the runner's sample-effect inputs among them.
        RunEffectFile(bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(KeptInputs, EffectRobustnessCases, ::testing::ValuesIn(CaseNames()), CaseTestName);

TEST(EffectRobustnessCaseFiles, EveryFamilyOfKeptInputsIsFound)
{
    const std::vector<std::string> names = CaseNames();
    for (const char* family :
         {"crash-effect-", "repro-effect-", "slow-effect-", "runner-particles-", "runner-sampleeffect-"}) {
        size_t n = 0;
        for (const std::string& s : names)
            n += StartsWith(s, family) ? 1 : 0;
        EXPECT_GT(n, 0u) << family;
    }
}

// The sample effects run the same way: every one loads, plays and draws.
TEST_F(EffectRuns, TheSampleEffectsLoadPlayAndDraw)
{
    for (int n = tools::kSampleEffectSparks; n <= tools::kSampleEffectAura; ++n) {
        SCOPED_TRACE(n);
        EXPECT_GT(RunEffectFile(tools::BuildSampleEffectFile(n)), 0u);
    }
}

}  // namespace CALYXO_TEST_FILE
