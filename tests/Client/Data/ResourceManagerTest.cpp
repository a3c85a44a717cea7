/*
 * Checks the resource manager from request to release against a real data folder, loader thread
 * and graphics device. A resource is acquired at once or requested through a set, which hears Add
 * or OnFailed and then Done for each load and completes when it is closed and nothing is pending.
 * Background results reach the manager only when the test pumps them. A slot keeps its own
 * reference to a resource until a purge finds no other holder. The last tests replace the loader
 * with one whose reads are finished by hand.
 */
#include "Client/Data/Resources/ResourceManager.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/TypedResources.h"
#include "tools/DataWriters/World/FieldDataWriters.h"
#include "DataTestSupport.h"
#include "ResourceTestSupport.h"
#include "Support/SmallDevice.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Static members must be defined once, in a namespace that encloses their class, so these stand
// outside the test namespace.
int restest::CCountedObject::s_nDestroyed = 0;
int restest::CCountedObject::s_nCreated = 0;

namespace CALYXO_TEST_FILE {

namespace {

using restest::CCountedObject;

constexpr std::uint32_t kTexture = 0x02030001;
constexpr std::uint32_t kJunk = 0x02030002;
constexpr std::uint32_t kModel = 0x02070001;
// Never written to the data folder, so a request for it fails at the read.
constexpr std::uint32_t kMissing = 0x02070009;

// A builder standing for the model reader: any file that starts with "_M1G" becomes an object.
qel2::CResource* BuildCountedModel(CRefBuffer& buffer, int)
{
    // The length is tested first, as memcmp would otherwise read past the end of a buffer shorter
    // than four bytes. Null tells the caller that nothing could be built.
    if (buffer.GetSize() < 4 || std::memcmp(buffer.GetData(), "_M1G", 4) != 0)
        return nullptr;
    auto* object = new CCountedObject;
    // The object starts with one reference, the one that passes to whoever asked for it.
    object->SetRefCount(1);
    return object;
}

// A listener that writes down what it is told.
class CRecordingSet : public CResourceRequestSet {
public:
    // One list for all three callbacks, so a test can compare their order and not just their
    // number. Each override writes its line before it calls the base class, whose own bookkeeping
    // is still needed for the pending and failure counts.
    std::vector<std::string> events;
    int completions = 0;
    void Done(std::uint32_t id) override
    {
        events.push_back("Done " + std::to_string(id));
        CResourceRequestSet::Done(id);
    }
    void Add(const CResourceRef& ref) override
    {
        events.push_back("Add " + std::to_string(ref.GetId()));
        CResourceRequestSet::Add(ref);
    }
    void OnFailed(std::uint32_t id, int code) override
    {
        events.push_back("OnFailed " + std::to_string(id) + " " + std::to_string(code));
        CResourceRequestSet::OnFailed(id, code);
    }
    void OnComplete() override { ++completions; }
};

std::string Id(std::uint32_t id)
{
    return std::to_string(id);
}

// A Data folder, the loader thread, the engine system and a device, and a manager over them.
class ResourceManagerTest : public ::testing::Test {
protected:
    // The steps depend on each other: the folder must be finished before its index tables are
    // opened, the loader needs the window it reports to, and the manager needs its slots from Init
    // before the factories are registered. The object counters are reset last.
    void SetUp() override
    {
        tools::CDataFolderWriter writer(m_Folder.Narrow());
        writer.AddFile(kTexture, MakeTexture());
        writer.AddFile(kJunk, tools::Bytes{1, 2, 3, 4, 5, 6, 7, 8});
        writer.AddFile(kModel, tools::Bytes{'_', 'M', '1', 'G', 0, 0, 0, 0});
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Folder.Wide()));
        ASSERT_TRUE(m_Files.GetFileLoader().Start(m_Device.Window(), CFileLoader::kResultMessage, 10, 100));

        std::string why;
        ASSERT_TRUE(m_Device.Open(100, why)) << why;
        m_pDevice = m_Device.Device();

        ASSERT_TRUE(m_Manager.Init(&m_Files, kResourceTypeCount));
        m_Factories.textures.SetLodBias(-0.5f);
        m_Factories.models.SetBuilder(BuildCountedModel);
        m_Factories.RegisterAll(m_Manager);
        CCountedObject::s_nCreated = CCountedObject::s_nDestroyed = 0;
    }

    // Outstanding loads are finished first, so that none arrives at an emptied manager. The
    // resources go before the device closes, because textures take their memory from its pool.
    void TearDown() override
    {
        PumpUntilIdle();
        m_Manager.ClearAll();
        m_Manager.Shutdown();
        m_Files.GetFileLoader().Stop();
        m_Device.Close();
    }

    static tools::Bytes MakeTexture()
    {
        std::vector<tools::S_RGBA> pixels(64, tools::S_RGBA{10, 20, 30, 255});
        tools::S_GT1G_TEXTURE texture;
        std::string error;
        // The two 3s are powers of two, 8 x 8 = 64 pixels, and the 4 is the full chain of levels:
        // 8, 4, 2 and 1.
        EXPECT_TRUE(tools::MakeGt1gTexture2D(tools::GT1G_A8R8G8B8, pixels, 3, 3, 4, texture, error)) << error;
        tools::Bytes file;
        EXPECT_TRUE(tools::WriteGt1gFile({texture}, 200, file, error)) << error;
        return file;
    }

    void Pump()
    {
        MSG msg;
        // The filter takes the loader's result messages and leaves others in the queue. Without
        // this loop the finished reads would never reach the file manager, since no window
        // procedure runs here.
        while (PeekMessageW(&msg, m_Device.Window(), CFileLoader::kResultMessage, CFileLoader::kResultMessage,
                            PM_REMOVE))
            m_Files.OnFileLoaded(msg.lParam, static_cast<int>(msg.wParam));
        m_Files.GetFileLoader().DispatchCompleted();
    }
    bool PumpUntilIdle()
    {
        const DWORD start = GetTickCount();
        // The unsigned difference stays right even when the tick count wraps. After ten seconds
        // the wait gives up and answers false.
        while (GetTickCount() - start < 10000) {
            Pump();
            // Both conditions are needed: the loader can be done with its files while the manager
            // has still to handle a result.
            if (m_Files.GetFileLoader().IsIdle() && m_Manager.CountPendingLoads() == 0)
                return true;
            Sleep(1);
        }
        return false;
    }

    // Members are destroyed in reverse order, so the factories and the manager go before the files
    // and the device, and the folder is removed last.
    datatest::CTempFolder m_Folder;
    testing_support::SmallDevice m_Device{L"resource test"};
    CFileDataManager m_Files;
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr;
    CResourceManager m_Manager;
    S_RESOURCE_FACTORIES m_Factories;
};

TEST_F(ResourceManagerTest, TextureOfTypeZeroDropsTheRequestedLevelsAndTakesTheLodBias)
{
    CResourceRef ref;
    m_Manager.Acquire(kResourceTypeTexture, kTexture, ref, 1);
    ASSERT_FALSE(ref.IsEmpty());
    auto* context = ref.As<qel2::CDX9TexContext>();
    ASSERT_EQ(context->GetTextureCount(), 1u);
    const qel2::S_DX9_TEX_ENTRY* entry = context->GetEntry(0);
    EXPECT_EQ(entry->nWidth, 4) << "8 x 8 with one level dropped";
    EXPECT_EQ(entry->nHeight, 4);
    EXPECT_EQ(entry->fMipLodBias, -0.5f);
    EXPECT_EQ(context->GetRefCount(), 2) << "the slot's reference and the holder's";

    CResourceRef again;
    // Zero dropped levels are asked for this time, yet the 4 x 4 texture comes back: the level
    // argument has no effect on a resource already in its slot.
    m_Manager.Acquire(kResourceTypeTexture, kTexture, again, 0);
    EXPECT_EQ(again.Get(), ref.Get()) << "a second acquire is a cache hit";
}

TEST_F(ResourceManagerTest, TwoAsyncRequestsForOneIdReadOnceAndBothListenersGetAddAndDone)
{
    CRecordingSet first, second;
    first.Begin(&m_Manager);
    second.Begin(&m_Manager);
    first.Request(kResourceTypeModel, kModel);
    second.Request(kResourceTypeModel, kModel);
    // The second request joins the load already pending. Nothing has been pumped yet, so the first
    // cannot have been completed in between.
    EXPECT_EQ(m_Manager.CountPendingLoads(), 1) << "one file read for both";
    first.Close();
    second.Close();
    ASSERT_TRUE(PumpUntilIdle());
    const std::vector<std::string> expected = {"Add " + Id(kModel), "Done " + Id(kModel)};
    EXPECT_EQ(first.events, expected);
    EXPECT_EQ(second.events, expected);
    EXPECT_EQ(first.completions, 1);
    EXPECT_EQ(second.completions, 1);
    EXPECT_EQ(CCountedObject::s_nCreated, 1);
    EXPECT_TRUE(m_Manager.GetSlot(kResourceTypeModel)->Holds(kModel));
}

TEST_F(ResourceManagerTest, FailedLoadsReachEveryListenerWithTheirCodeThenDone)
{
    struct SCase {
        int type;
        std::uint32_t id;
        int code;
    };
    // The three codes mark how far a load got: the file was read but held no texture, the file
    // could not be read, or the type had no slot and nothing was queued. The listener's Done
    // follows in each case, so the set completes even when its single request failed.
    const SCase cases[] = {
        {kResourceTypeTexture, kJunk, RESOURCE_FAILED_NOT_BUILT},   // read, but no texture in it
        {kResourceTypeModel, kMissing, RESOURCE_FAILED_NOT_READ},   // no such file
        {42, kModel, RESOURCE_FAILED_NOT_QUEUED},                   // no such slot
    };
    for (const SCase& c : cases) {
        CRecordingSet set;
        set.Begin(&m_Manager);
        set.Request(c.type, c.id);
        set.Close();
        ASSERT_TRUE(PumpUntilIdle());
        const std::vector<std::string> expected = {"OnFailed " + Id(c.id) + " " + std::to_string(c.code),
                                                   "Done " + Id(c.id)};
        EXPECT_EQ(set.events, expected) << "type " << c.type;
        EXPECT_EQ(set.GetFailureCount(), 1);
        EXPECT_EQ(set.completions, 1);
    }
}

// Close on a set that was never begun does nothing. After Begin, a batch without requests has
// nothing to wait for, so it completes inside Close and the set is idle again.
TEST_F(ResourceManagerTest, EmptySetCompletesAtClose)
{
    CRecordingSet set;
    set.Close();
    EXPECT_EQ(set.completions, 0) << "an idle set has nothing to close";
    set.Begin(&m_Manager);
    set.Close();
    EXPECT_EQ(set.completions, 1);
    EXPECT_EQ(set.GetState(), CResourceRequestSet::STATE_IDLE);
}

TEST_F(ResourceManagerTest, HeldModelSurvivesPurgesAndGoesWithinItsIntervalAndAFrameOfItsRelease)
{
    constexpr float kFrame = 1.0f / 60.0f;
    CResourceRef ref;
    m_Manager.Acquire(kResourceTypeModel, kModel, ref, 0);
    ASSERT_FALSE(ref.IsEmpty());
    // 600 / 60 is ten seconds and the slot's interval is 1.5, so about six purges pass over the
    // held model.
    for (int i = 0; i < 600; ++i)   // ten seconds of frames: several purges
        m_Manager.UpdateTimers(kFrame);
    EXPECT_TRUE(m_Manager.GetSlot(kResourceTypeModel)->Holds(kModel));
    EXPECT_EQ(CCountedObject::s_nDestroyed, 0);

    ref.Release();
    EXPECT_TRUE(m_Manager.GetSlot(kResourceTypeModel)->Holds(kModel)) << "the cache keeps it until its timer";
    float elapsed = 0.0f;
    // The five-second bound ends the loop if the model is never purged; the check after it then
    // fails instead of the test hanging.
    while (m_Manager.GetSlot(kResourceTypeModel)->Holds(kModel) && elapsed < 5.0f) {
        m_Manager.UpdateTimers(kFrame);
        elapsed += kFrame;
    }
    // A release just after a purge waits a whole interval, and the frame steps can overshoot by
    // one frame. The last term allows for rounding in the summed floats.
    EXPECT_LE(elapsed, 1.5f + kFrame + 1e-4f);
    EXPECT_EQ(CCountedObject::s_nDestroyed, 1);
}

TEST_F(ResourceManagerTest, CancelListenerTakesTheListenerOutOfPendingLoadsWithItsDone)
{
    CRecordingSet leaving, staying;
    leaving.Begin(&m_Manager);
    staying.Begin(&m_Manager);
    leaving.Request(kResourceTypeModel, kModel);
    staying.Request(kResourceTypeModel, kModel);
    leaving.Close();
    staying.Close();
    m_Manager.CancelListener(kResourceTypeTexture, &leaving);
    EXPECT_TRUE(leaving.events.empty()) << "a listener is taken out of loads of the given type only";
    // Done arrives during this call, before the file is read, so the leaving set is not left
    // waiting. The load goes on for the other listener.
    m_Manager.CancelListener(kResourceTypeModel, &leaving);
    EXPECT_EQ(leaving.events, std::vector<std::string>{"Done " + Id(kModel)});
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(leaving.events.size(), 1u) << "nothing more reaches a cancelled listener";
    EXPECT_EQ(staying.events, (std::vector<std::string>{"Add " + Id(kModel), "Done " + Id(kModel)}));
}

TEST_F(ResourceManagerTest, RawBlocksComeFromTheEngineHeapAndGoBackToIt)
{
    const int32_t before = m_Device.System()->GetMainHeap().CountAllocations();
    CResourceRef ref;
    m_Manager.Acquire(kResourceTypeRawBytes, kModel, ref, 0);
    ASSERT_FALSE(ref.IsEmpty());
    auto* raw = ref.As<CBufferResource>();
    ASSERT_EQ(raw->GetSize(), 8u);
    EXPECT_EQ(std::memcmp(raw->GetData(), "_M1G", 4), 0);
    EXPECT_EQ(m_Device.System()->GetMainHeap().CountAllocations(), before + 1);
    ref.Release();
    // Releasing the reference leaves the slot's own, so the block returns to the heap only with
    // this purge.
    m_Manager.Purge(kResourceTypeRawBytes);
    EXPECT_FALSE(m_Manager.GetSlot(kResourceTypeRawBytes)->Holds(kModel));
    EXPECT_EQ(m_Device.System()->GetMainHeap().CountAllocations(), before);
}

TEST_F(ResourceManagerTest, FieldMeshMakesItsDeviceObjectsOnLoadAndFreesThemOnRelease)
{
    // The mesh loader gets its textures through the global manager and not the fixture's, so that
    // one is set up here with the same factories.
    ASSERT_TRUE(g_ResourceManager.Init(&m_Files, kResourceTypeCount));
    m_Factories.RegisterAll(g_ResourceManager);
    tools::S_TDF_MESH_DESC mesh;
    mesh.verticesA.assign(3, {});
    mesh.verticesB.assign(4, {});
    // Texture number 1 becomes kTexture, 0x02030000 + 1, as the id check below shows.
    mesh.subMeshes.push_back({1, {0, 1, 2}});
    mesh.secondList.push_back({1, {2, 1, 0, 0, 1, 2}});
    const tools::Bytes image = tools::BuildTdf({mesh});
    // Taken before the load, so that the same count at the end proves that both the streams and
    // the texture were given back.
    const int32_t poolBefore = m_pDevice->GetPool().CountAllocations();
    S_RESOURCE_BLOB blob = {0x02020001, static_cast<uint32_t>(image.size()), static_cast<uint8_t*>(std::malloc(image.size())),
                            OnReleaseTdf, nullptr};
    std::memcpy(blob.pBytes, image.data(), image.size());
    ASSERT_TRUE(OnLoadTdf(blob));
    const auto* objects = static_cast<const S_TDF_DEVICE_OBJECTS*>(blob.pAttached);
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(objects->meshes.size(), 1u);
    const S_TDF_MESH_OBJECTS& made = objects->meshes[0];
    ASSERT_NE(made.pVerticesA, nullptr);
    // A vertex takes 36 bytes, so three make 108 and the four of the second list 144.
    EXPECT_EQ(made.pVerticesA->GetSize(), 3u * 36u);
    ASSERT_NE(made.pVerticesB, nullptr);
    EXPECT_EQ(made.pVerticesB->GetSize(), 4u * 36u);
    ASSERT_EQ(made.subMeshes.size(), 2u) << "the node's own list, then the second list";
    ASSERT_NE(made.subMeshes[1].pIndices, nullptr);
    EXPECT_EQ(made.subMeshes[1].pIndices->GetElementCount(), 6u);
    EXPECT_EQ(made.subMeshes[0].texture.GetId(), kTexture);
    EXPECT_FALSE(made.subMeshes[0].texture.IsEmpty());
    EXPECT_TRUE(g_ResourceManager.GetSlot(kResourceTypeTexture)->Holds(kTexture));
    EXPECT_GT(m_pDevice->GetPool().CountAllocations(), poolBefore);

    // Frees the streams and drops the texture reference, but the texture stays in its slot until
    // the purge. The blob's bytes are not part of this and are freed by the test.
    OnReleaseTdf(blob);
    EXPECT_EQ(blob.pAttached, nullptr);
    g_ResourceManager.Purge(kResourceTypeTexture);
    EXPECT_FALSE(g_ResourceManager.GetSlot(kResourceTypeTexture)->Holds(kTexture)) << "nobody holds the texture";
    EXPECT_EQ(m_pDevice->GetPool().CountAllocations(), poolBefore) << "streams and texture are gone";
    std::free(blob.pBytes);
    // The global manager outlives the test, so it is emptied and shut down here, while the device
    // that owns its textures is still open.
    g_ResourceManager.ClearAll();
    g_ResourceManager.Shutdown();
}

TEST(ResourceFactories, RegisterTheNineSlotsWithTheirPurgeIntervals)
{
    restest::CMemoryFiles files;
    CResourceManager manager;
    S_RESOURCE_FACTORIES factories;
    ASSERT_TRUE(manager.Init(&files, kResourceTypeCount));
    factories.RegisterAll(manager);
    // Purge intervals in seconds, indexed by resource type.
    const float intervals[kResourceTypeCount] = {2.0f, 1.5f, 7.0f, 3.5f, 5.0f, 5.0f, 12.0f, 3.0f, 4.2f};
    for (int type = 0; type < kResourceTypeCount; ++type) {
        ASSERT_NE(manager.GetSlot(type), nullptr);
        EXPECT_EQ(manager.GetSlot(type)->GetTypeIndex(), type);
        EXPECT_EQ(manager.GetSlot(type)->GetInterval(), intervals[type]);
        EXPECT_NE(manager.GetSlot(type)->GetFactory(), nullptr);
    }
    // Without a device, an engine system or an installed builder nothing is built.
    files.files[kModel] = {'_', 'M', '1', 'G'};
    for (int type = 0; type < kResourceTypeCount; ++type) {
        CResourceRef ref;
        manager.Acquire(type, kModel, ref, 0);
        EXPECT_TRUE(ref.IsEmpty()) << "type " << type;
    }
}

} // namespace

namespace {

// Files whose background reads stay queued until the test finishes them.
class CHeldLoads : public restest::CMemoryFiles {
public:
    // Keeps each id with the request to call back. Load answers 1, as for a queued read, but reads
    // nothing.
    std::vector<std::pair<std::uint32_t, IFileRequest*>> held;
    int Load(std::uint32_t id, IFileRequest* request) override
    {
        held.emplace_back(id, request);
        return 1;
    }
    // The read fails with the loader's cannot-open code.
    void FailAll()
    {
        // Works on a copy with the list already empty, so a callback that starts a new load adds
        // to the next round and does not disturb this loop.
        auto loads = held;
        held.clear();
        for (auto& load : loads) {
            // The failure comes before Finish, which ends the request. Code 6 stays inside the
            // manager; the listeners are told 2.
            load.second->OnFailed(load.first, 6);
            load.second->Finish(load.first);
        }
    }
};

TEST(ResourceRequestSet, ReopensWhileWaitingAndCompletesOnceEveryRequestHasEnded)
{
    CHeldLoads files;
    CResourceManager manager;
    S_RESOURCE_FACTORIES factories;
    ASSERT_TRUE(manager.Init(&files, kResourceTypeCount));
    factories.RegisterAll(manager);
    CRecordingSet set;
    set.Begin(&manager);
    set.Request(kResourceTypeModel, kModel);
    set.Close();
    EXPECT_EQ(set.GetState(), CResourceRequestSet::STATE_WAITING);
    // Begin with the same manager while a load is pending joins the running batch, so the first
    // request still counts and the pending count below is 2.
    set.Begin(&manager);
    EXPECT_EQ(set.GetState(), CResourceRequestSet::STATE_COLLECTING) << "the batch is open again";
    set.Request(kResourceTypeModel, kMissing);
    EXPECT_EQ(set.GetPendingCount(), 2);
    // Both requests end while the set is collecting. Completion needs a closed set as well as a
    // pending count of zero, so it comes with the Close that follows.
    files.FailAll();
    EXPECT_EQ(set.completions, 0) << "completion waits for Close";
    set.Close();
    EXPECT_EQ(set.completions, 1);
    EXPECT_EQ(set.GetFailureCount(), 2);
    EXPECT_EQ(set.events, (std::vector<std::string>{"OnFailed " + Id(kModel) + " 2", "Done " + Id(kModel),
                                                    "OnFailed " + Id(kMissing) + " 2", "Done " + Id(kMissing)}));
}

TEST(ResourceRequestSet, BeginWithAnotherManagerLeavesTheOldBatchWithoutCompletingIt)
{
    CHeldLoads files;
    CResourceManager first, second;
    S_RESOURCE_FACTORIES factories;
    ASSERT_TRUE(first.Init(&files, kResourceTypeCount));
    ASSERT_TRUE(second.Init(&files, kResourceTypeCount));
    factories.RegisterAll(first);
    CRecordingSet set;
    set.Begin(&first);
    set.Request(kResourceTypeModel, kModel);
    set.Close();
    // Switching managers takes the set out of the first one's load, which sends the Done below
    // without an Add. The old batch is dropped, not completed, so no completion is counted for it.
    set.Begin(&second);
    EXPECT_EQ(set.events, std::vector<std::string>{"Done " + Id(kModel)});
    EXPECT_EQ(set.completions, 0);
    EXPECT_EQ(set.GetState(), CResourceRequestSet::STATE_COLLECTING);
    files.FailAll();
    EXPECT_EQ(set.events.size(), 1u) << "the old load no longer reaches the set";
    set.Close();
    EXPECT_EQ(set.completions, 1) << "the new, empty batch completes at Close";
}

} // namespace

}  // namespace CALYXO_TEST_FILE
