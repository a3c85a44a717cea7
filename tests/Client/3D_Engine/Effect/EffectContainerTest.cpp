// Effect objects and their containers over writer-made effect files, with a test element kind
// registered in code: start delay, enabling, durations, restart, stop, user slots, generator
// values, node matrices through a camera parent, and creation failures that leave the pool as
// it was.
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Effect/Effect.h"
#include "Client/3D_Engine/Effect/EffectContainer.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/EffectElementFactory.h"
#include "Client/3D_Engine/Effect/EffectEngine.h"
#include "Client/3D_Engine/Effect/EffectObject.h"
#include "Client/3D_Engine/Effect/EffectValue.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "tools/DataWriters/Effects/EffectFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using qel2::CEffect;
using qel2::CEffectContainer;
using qel2::CEffectObject;

// Three element kinds for three outcomes. SetUp gives this one a validator and a maker, so files
// with it load and build. Kind 6 has both too, but its element fails in Init. Kind 2 gets a
// validator and no maker, so its file passes LoadEffectData and the failure comes later, in
// CreateEffectObject.
constexpr uint32_t kTestKind = 5;
constexpr uint32_t kFailingKind = 6;
constexpr uint32_t kUnbuiltKind = 2;

// Records what its container asks of it; alive while its own flag says so.
class CTestElement : public CEffect {
public:
    CTestElement() : CEffect(kTestKind) {}
    // std::to_string prints six decimals, so an update of 0.5 logs "u0.500000 ". Expected strings
    // must be built with std::to_string as well, or they will not match.
    void Update(float dt) override { m_Log += "u" + std::to_string(dt) + " "; }
    void Draw(qel2::IEffectEngine*, qel2::CEffectCamera*) override { m_Log += "d "; }
    void Reset() override
    {
        // The base reset still runs, so the log entry is an addition to the normal behaviour and
        // not a replacement for it.
        CEffect::Reset();
        m_Log += "reset ";
    }
    void Stop() override { m_Log += "stop "; }
    void Command(uint32_t code, qel2::EffectCommandArg arg) override
    {
        // The command argument is an integer that here carries the address of an S_EFFECT_VALUE.
        // The record is read at once and no pointer to it is kept, so it need not outlive the
        // call.
        const auto* v = reinterpret_cast<const qel2::S_EFFECT_VALUE*>(arg);
        m_Log += "cmd" + std::to_string(code) + ":" + std::to_string(v->nId) + "=" + std::to_string(v->fValue) + " ";
    }
    // Tests set the flag by hand, which lets them check IsFinished without running a real effect.
    bool IsAlive() override { return m_bAlive; }
    std::string m_Log;
    bool m_bAlive = false;
};

class CFailingElement : public CEffect {
public:
    CFailingElement() : CEffect(kFailingKind) {}
    // A null return is how Init reports failure; on success the base returns the position after
    // the data it read.
    const uint8_t* Init(const uint8_t*, qel2::IMemoryAllocator*, qel2::CParticleBlockPool*) override { return nullptr; }
    bool IsAlive() override { return false; }
};

CEffect* MakeTest(qel2::IMemoryAllocator* a)
{
    // This form of new takes its memory from the given allocator, and it gives null when the pool
    // is full.
    return new (a) CTestElement();
}
CEffect* MakeFailing(qel2::IMemoryAllocator* a)
{
    return new (a) CFailingElement();
}
// A validator returns the size of the element it accepted, or 0 to refuse it. Test elements have a
// header and no body, so the header size is the whole answer once that many bytes are left.
uint32_t HeaderOnly(const uint8_t*, uint32_t left)
{
    return left >= qel2::kElementHeaderSize ? qel2::kElementHeaderSize : 0;
}

// Flag bit 0 is the enabled bit, so the default element is enabled and Element(kTestKind, 0) is a
// disabled one.
tools::S_XF1G_ELEMENT Element(uint32_t kind = kTestKind, uint32_t flags = 1)
{
    tools::S_XF1G_ELEMENT e;
    e.nKind = kind;
    e.nFlags = flags;
    return e;
}

class EffectContainers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pool A holds objects and their elements, pool B the loaded file. Keeping them apart lets
        // a test demand that pool A is empty after a failed creation while the file data is still
        // held in pool B.
        ASSERT_TRUE(m_PoolA.Init(m_BufferA.data(), uint32_t(m_BufferA.size()), 4, 4, 16));
        ASSERT_TRUE(m_PoolB.Init(m_BufferB.data(), uint32_t(m_BufferB.size()), 4, 4, 16));
        // Validators must be set before Create, because loading checks the elements by kind.
        for (uint32_t k : {kTestKind, kFailingKind, kUnbuiltKind})
            qel2::SetEffectElementValidator(k, HeaderOnly);
        qel2::SetEffectElementMaker(kTestKind, MakeTest);
        qel2::SetEffectElementMaker(kFailingKind, MakeFailing);
    }
    void TearDown() override
    {
        // The object goes before the data it was created from. Either pointer can be null when a
        // test expects a failure.
        if (m_pObject)
            m_pObject->Release();
        if (m_pData)
            m_pData->Release();
        // The registrations are set through free functions and outlive the fixture, so they are
        // cleared here. EffectDataTest.cpp, for one, expects kind 2 to be refused at load.
        for (uint32_t k : {kTestKind, kFailingKind, kUnbuiltKind})
            qel2::SetEffectElementValidator(k, nullptr);
        qel2::SetEffectElementMaker(kTestKind, nullptr);
        qel2::SetEffectElementMaker(kFailingKind, nullptr);
        // Checked after the release above, so this catches leaks in all tests of the fixture. A
        // test that creates further objects has to release them itself before this point.
        EXPECT_EQ(m_PoolA.GetUsedSize(), 0u);
    }

    // Writes the file image, loads it into pool B and builds the object in pool A. Null can mean
    // that either step failed; m_pData tells which, since it stays set when only the creation
    // failed. Call it once per test: a second call would overwrite both pointers without releasing
    // what they held.
    CEffectObject* Create(const tools::S_XF1G_FILE& file)
    {
        m_Bytes = tools::WriteXf1gFile(file);
        qel2::CByteArrayInputStream s;
        s.Open(m_Bytes.data(), 0, uint32_t(m_Bytes.size()));
        m_pData = qel2::LoadEffectData(&s, &m_PoolB);
        if (!m_pData)
            return nullptr;
        m_pObject = qel2::CreateEffectObject(m_pData, nullptr, &m_PoolA, nullptr, 0);
        return m_pObject;
    }
    // Builds a file with a single container and returns that container, or null if loading or
    // creation failed. A duration of -1 leaves the end to the elements, and flags of 1 enable the
    // container.
    CEffectContainer* One(float startDelay, float duration, uint32_t flags, std::vector<tools::S_XF1G_ELEMENT> elements)
    {
        tools::S_XF1G_FILE file;
        file.containers.resize(1);
        file.containers[0].fStartDelay = startDelay;
        file.containers[0].fDuration = duration;
        file.containers[0].nFlags = flags;
        file.containers[0].elements = elements;
        CEffectObject* o = Create(file);
        return o ? o->GetContainer(0) : nullptr;
    }
    // The cast is unchecked, so use it just for elements of kTestKind and for an index the
    // container really holds.
    static CTestElement* Test(CEffectContainer* c, uint32_t i) { return static_cast<CTestElement*>(c->GetElement(i)); }

    // The buffers are declared before the pools that use them, so they are destroyed after them.
    std::vector<uint8_t> m_BufferA = std::vector<uint8_t>(1 << 16);
    std::vector<uint8_t> m_BufferB = std::vector<uint8_t>(1 << 16);
    qel2::CMemoryAllocator m_PoolA;
    qel2::CMemoryAllocator m_PoolB;
    std::vector<uint8_t> m_Bytes;
    qel2::CEffectData* m_pData = nullptr;
    CEffectObject* m_pObject = nullptr;
};

TEST_F(EffectContainers, StartDelayHoldsElementsBackUntilTimeReachesIt)
{
    // The first update brings the time to 1.5, below the delay of 2, so neither the update nor the
    // draw gets through. The second brings it to exactly 2.0, which counts as reached, and the
    // element is given that step's 0.5 and not the total time. Both steps are exact in binary, so
    // the sum has no rounding.
    CEffectContainer* c = One(2.0f, -1.0f, 1, {Element()});
    ASSERT_NE(c, nullptr);
    c->Update(1.5f);
    c->Draw(nullptr, nullptr);
    EXPECT_EQ(Test(c, 0)->m_Log, "");
    c->Update(0.5f);
    c->Draw(nullptr, nullptr);
    EXPECT_EQ(Test(c, 0)->m_Log, "u" + std::to_string(0.5f) + " d ");
    EXPECT_TRUE(c->GetFlags() & CEffectContainer::kFlagStarted);
}

TEST_F(EffectContainers, DisabledContainerIsFinishedAtOnceAndNeverAdvances)
{
    // Container flags of 0 leave it disabled. The duration of 5 has not run out, so the finished
    // state can come from nothing but the missing flag.
    CEffectContainer* c = One(0.0f, 5.0f, 0, {Element()});
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsFinished());
    c->Update(1.0f);
    EXPECT_EQ(c->GetTime(), 0.0f);
    EXPECT_EQ(Test(c, 0)->m_Log, "");
}

TEST_F(EffectContainers, ADurationNotNegativeFinishesTheContainerWhateverItsElementsDo)
{
    CEffectContainer* c = One(0.0f, 1.0f, 1, {Element()});
    ASSERT_NE(c, nullptr);
    // With a live enabled element, the finish below can be due to the duration alone. Time 1.0
    // equals the duration, which is already enough.
    Test(c, 0)->m_bAlive = true;
    EXPECT_FALSE(c->IsFinished());
    c->Update(1.0f);
    EXPECT_TRUE(c->IsFinished());
}

TEST_F(EffectContainers, DurationMinusOneWaitsForTheLiveEnabledElements)
{
    CEffectContainer* c = One(0.0f, -1.0f, 1, {Element(kTestKind, 0), Element()});
    ASSERT_NE(c, nullptr);
    Test(c, 0)->m_bAlive = true;  // disabled: does not count
    // Element 0 is alive but disabled, and element 1 is enabled but not alive, so nothing holds
    // the container open.
    EXPECT_TRUE(c->IsFinished());
    Test(c, 1)->m_bAlive = true;
    EXPECT_FALSE(c->IsFinished());
}

TEST_F(EffectContainers, ContainerWithoutElementsAndNoDurationIsFinishedImmediately)
{
    // With a negative duration the container waits for its elements, and an empty list gives it
    // nothing to wait for.
    CEffectContainer* c = One(0.0f, -1.0f, 1, {});
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsFinished());
}

TEST_F(EffectContainers, RestartWaitsForTheStartDelayAgainAndResetsElements)
{
    CEffectContainer* c = One(1.0f, 2.0f, 1, {Element()});
    ASSERT_NE(c, nullptr);
    // One step of 2.0 passes the start delay of 1 and reaches the duration of 2 together.
    c->Update(2.0f);
    EXPECT_TRUE(c->IsFinished());
    c->Restart();
    EXPECT_FALSE(c->IsFinished());
    EXPECT_EQ(c->GetTime(), 0.0f);
    EXPECT_FALSE(c->GetFlags() & CEffectContainer::kFlagStarted);
    // The first run and the restart have written to the log, so it is emptied before checking that
    // 0.5, being below the delay of 1, brings no update.
    Test(c, 0)->m_Log.clear();
    c->Update(0.5f);
    EXPECT_EQ(Test(c, 0)->m_Log, "");
    // The stop reaches the elements even though the restarted container is still waiting for its
    // delay.
    c->StopElements();
    EXPECT_EQ(Test(c, 0)->m_Log, "stop ");
}

TEST_F(EffectContainers, DrawFlagBitZeroGatesDrawing)
{
    CEffectContainer* c = One(0.0f, -1.0f, 1, {Element()});
    ASSERT_NE(c, nullptr);
    // Time 0 already reaches a start delay of 0, so after this step the draw flags alone decide
    // whether elements are drawn.
    c->Update(0.0f);
    // 2 has bit 0 clear and 3 has it set, while bit 1 is set in both. The difference in drawing
    // therefore comes from bit 0.
    c->SetDrawFlags(2);
    c->Draw(nullptr, nullptr);
    EXPECT_EQ(Test(c, 0)->m_Log.find("d "), std::string::npos);
    c->SetDrawFlags(3);
    c->Draw(nullptr, nullptr);
    EXPECT_NE(Test(c, 0)->m_Log.find("d "), std::string::npos);
}

TEST_F(EffectContainers, UserSlotZeroIsTheContainerAndOutOfRangeSlotsAreIgnored)
{
    tools::S_XF1G_FILE file;
    file.containers.resize(3);
    CEffectObject* o = Create(file);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->GetContainerCount(), 3u);
    // Slot 0 starts out holding the container's own address as an integer, so code that is handed
    // the slot value can get back to the container.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(o->GetContainer(i)->GetUserValue(0), reinterpret_cast<uintptr_t>(o->GetContainer(i)));
    CEffectContainer* c = o->GetContainer(1);
    // Slot 11 is the last one. The write to slot 12 is dropped and reading it gives 0, the same
    // answer as for slot 1, which was never written. A reader cannot tell the two apart.
    c->SetUserValue(11, 77);
    c->SetUserValue(12, 99);
    EXPECT_EQ(c->GetUserValue(11), 77u);
    EXPECT_EQ(c->GetUserValue(12), 0u);
    EXPECT_EQ(c->GetUserValue(1), 0u);
    EXPECT_EQ(c->GetElement(0), nullptr);
    EXPECT_EQ(o->GetContainer(3), nullptr);
}

TEST_F(EffectContainers, GeneratorValuesReachEveryElementAsOneSetValueCommand)
{
    CEffectContainer* c = One(0.0f, -1.0f, 1, {Element(), Element()});
    ASSERT_NE(c, nullptr);
    // The number in the method name is the id sent with the value, so this call logs id 3 with
    // 0.25.
    c->SetGeneratorValue3(0.25f);
    c->SetGeneratorValue9(1.0f);
    c->SetGeneratorValue10(0.5f);
    c->SetGeneratorValue11(0.0f);
    // The log holds codes in decimal, so 0xFFFF9106 appears as 4294938886.
    const std::string code = std::to_string(0xFFFF9106u);
    const std::string expected = "cmd" + code + ":3=" + std::to_string(0.25f) + " cmd" + code + ":9=" +
                                 std::to_string(1.0f) + " cmd" + code + ":10=" + std::to_string(0.5f) + " cmd" +
                                 code + ":11=" + std::to_string(0.0f) + " ";
    // The whole log is compared, so the four commands must arrive once each, in call order, with
    // no update or reset between them.
    EXPECT_EQ(Test(c, 0)->m_Log, expected);
    EXPECT_EQ(Test(c, 1)->m_Log, expected);
}

TEST_F(EffectContainers, NodeMatricesFollowACameraParentAndFallBackToTheLocalMatrix)
{
    tools::S_XF1G_FILE file;
    file.containers.resize(1);
    file.containers[0].afMatrix[12] = 1.0f;  // local translation (1, 2, 3)
    file.containers[0].afMatrix[13] = 2.0f;
    file.containers[0].afMatrix[14] = 3.0f;
    CEffectObject* o = Create(file);
    ASSERT_NE(o, nullptr);
    CEffectContainer* c = o->GetContainer(0);
    S_MATRIX44 m;
    // Without a parent, the node matrix is the local matrix itself.
    c->GetNodeMatrix(0, &m);
    EXPECT_EQ(m.m[3][0], 1.0f);
    // The comparison is by address: FindNodeMatrix hands out the stored matrix and not a copy.
    EXPECT_EQ(c->FindNodeMatrix(0), &c->GetLocalMatrix());

    // A camera at (10, 0, 0) looking down -z: its world matrix moves the local point there.
    qel2::CCamera camera;
    camera.Setup({10, 0, 0, 1}, {10, 0, -1, 1}, {0, 1, 0, 0}, 0.0f, 1.0f, 1.0f, 100.0f, 1.0f, 1.0f);
    c->SetParent(&camera, 0);
    // The camera's axes line up with the world's, so just its position is added: x is 10 + 1 = 11,
    // while y and z stay 2 and 3.
    c->GetNodeMatrix(0, &m);
    EXPECT_NEAR(m.m[3][0], 11.0f, 1e-5f);
    EXPECT_NEAR(m.m[3][1], 2.0f, 1e-5f);
    EXPECT_NEAR(m.m[3][2], 3.0f, 1e-5f);
    // With a camera as parent there is no stored matrix to point at, so FindNodeMatrix gives null.
    // Callers must handle that, or use GetNodeMatrix, which fills in the caller's own matrix.
    EXPECT_EQ(c->FindNodeMatrix(0), nullptr);
    S_MATRIX44 inverse;
    c->GetNodeInverseMatrix(0, &inverse);
    // The node matrix is a pure translation by (11, 2, 3), so its inverse moves x by -11.
    EXPECT_NEAR(inverse.m[3][0], -11.0f, 1e-5f);
    // TransformByNode puts a local offset into the container's frame.
    S_MATRIX44 local = {};
    for (int i = 0; i < 4; ++i)
        local.m[i][i] = 1.0f;
    // An identity with an offset of 5 along y. The container sits at y 2, so the combined matrix
    // ends at 7.
    local.m[3][1] = 5.0f;
    c->TransformByNode(0, &m, local);
    EXPECT_NEAR(m.m[3][1], 7.0f, 1e-5f);
    S_MATRIX44 rest;
    // The rest matrix follows the camera as well: x is 11 and not the local 1.
    c->GetNodeRestMatrix(0, &rest);
    EXPECT_NEAR(rest.m[3][0], 11.0f, 1e-5f);
}

TEST_F(EffectContainers, AnElementKindWithoutAMakerYieldsNoObjectAndLeavesPoolAAsItWas)
{
    tools::S_XF1G_FILE file;
    file.containers.resize(2);
    file.containers[0].elements = {Element()};
    // Kind 2 comes last on purpose. Container 0 and the first element of container 1 are ahead of
    // it, so the failure has earlier work to undo.
    file.containers[1].elements = {Element(), Element(kUnbuiltKind)};
    EXPECT_EQ(Create(file), nullptr);
    // Shows that the load succeeded and that the null above came from the creation.
    ASSERT_NE(m_pData, nullptr);
    EXPECT_EQ(m_PoolA.GetUsedSize(), 0u);
}

TEST_F(EffectContainers, AnElementWhoseInitFailsYieldsNoObjectAndLeavesPoolAAsItWas)
{
    tools::S_XF1G_FILE file;
    file.containers.resize(1);
    // The first element is fine and the second has a maker but fails in Init, so this covers a
    // failure after the element's memory was taken, unlike the missing maker above.
    file.containers[0].elements = {Element(), Element(kFailingKind)};
    EXPECT_EQ(Create(file), nullptr);
    EXPECT_EQ(m_PoolA.GetUsedSize(), 0u);
}

TEST_F(EffectContainers, DestroyUnlinksTheObjectFromItsChain)
{
    tools::S_XF1G_FILE file;
    file.containers.resize(1);
    // The fixture owns this object alone. The second and third are created directly, so the test
    // releases them itself.
    CEffectObject* first = Create(file);
    ASSERT_NE(first, nullptr);
    CEffectObject* second = qel2::CreateEffectObject(m_pData, nullptr, &m_PoolA, nullptr, 0);
    CEffectObject* third = qel2::CreateEffectObject(m_pData, nullptr, &m_PoolA, nullptr, 0);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    second->LinkAfter(first);
    third->LinkAfter(second);
    // Releasing the middle object has to join its neighbours, or first would keep a pointer to
    // freed memory.
    second->Release();
    EXPECT_EQ(first->GetNext(), third);
    EXPECT_EQ(third->GetPrev(), first);
    // Now the last object goes, so first is left without a successor. TearDown releases first.
    third->Release();
    EXPECT_EQ(first->GetNext(), nullptr);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
