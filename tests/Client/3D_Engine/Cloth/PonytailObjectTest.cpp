// Ponytail chains built from records of a model read by the model reader: refused records,
// raised radii, swing springs, carried frame time, the stretch stop, lengths kept by the
// projections, a chain settling under gravity and the segment matrices a cloth set writes into
// the instance's node matrices.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ClothSceneTest.h"
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Cloth/ClothSet.h"
#include "Client/3D_Engine/Cloth/PonytailObject.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Support/SmallDevice.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;
using clothtest::CFixedNodes;
using clothtest::CTestAllocator;
using clothtest::Translation;

// A chain record laid out field by field.
struct SChain {
    // The defaults make a record that builds: one segment of length 10 on node 1, rooted at node
    // 0. Each test changes just the fields it is about. An end node of -1 names no node and is
    // still accepted, unlike 40, which lies outside the skeleton.
    int32_t rootNode = 0;
    int32_t endNode = -1;
    float gravityScale = 1.0f;
    float drag = 0.05f;
    float swingStiffness = 0.0f;
    float twistStiffness = 0.0f;
    float bendY = 0.0f;
    float bendZ = 0.0f;
    // A ratio to the rest length: the stretch test sets a length of 25 against a rest length of
    // 10, which is 2.5 and so past this 2.
    float stretchLimit = 2.0f;
    // Substeps per second. At 60 a frame of 1/60 second is one substep; at 240 it is four. A rate
    // of 0 makes the record unusable.
    float stepRate = 60.0f;
    uint8_t multiplier = 1;
    uint8_t keepRestShape = 0;
    uint8_t swingLimits = 0;
    // The three vectors run in parallel, one entry per segment. The node count decides how many
    // segments are written, so clearing the nodes gives an empty chain even though the other two
    // still hold an entry.
    std::vector<int32_t> nodes = {1};
    std::vector<float> lengths = {10.0f};
    std::vector<float> radii = {1.0f};
};

// Packs a chain into the record's raw form: a 64-byte header, then 32 bytes for each segment.
// Bytes that no field covers, such as 8 to 15, stay zero because the buffers start out zeroed.
tools::S_M1G_PONYTAIL Record(const SChain& c)
{
    tools::S_M1G_PONYTAIL r;
    uint8_t bytes[64] = {};
    // Copying bytes keeps the writes free of alignment and aliasing rules, which matters for the
    // single bytes at 52, 53 and 55.
    auto put = [&](size_t at, const void* v, size_t n) { std::memcpy(bytes + at, v, n); };
    put(0, &c.rootNode, 4);
    put(4, &c.endNode, 4);
    put(16, &c.gravityScale, 4);
    put(20, &c.drag, 4);
    put(24, &c.swingStiffness, 4);
    put(28, &c.twistStiffness, 4);
    put(32, &c.bendY, 4);
    put(36, &c.bendZ, 4);
    put(40, &c.stretchLimit, 4);
    put(48, &c.stepRate, 4);
    put(52, &c.multiplier, 1);
    put(53, &c.keepRestShape, 1);
    put(55, &c.swingLimits, 1);
    std::memcpy(r.words.data(), bytes, 64);
    for (size_t i = 0; i < c.nodes.size(); ++i) {
        uint8_t node[32] = {};
        std::memcpy(node, &c.nodes[i], 4);
        // A test that lists more nodes than lengths or radii gets 10 and 1 for the rest, instead
        // of a read past the end of the vector.
        const float length = i < c.lengths.size() ? c.lengths[i] : 10.0f;
        const float radius = i < c.radii.size() ? c.radii[i] : 1.0f;
        std::memcpy(node + 16, &length, 4);
        // One radius fills both cross-section values, which is why the radius test expects the
        // same number in radiusY and radiusZ.
        std::memcpy(node + 20, &radius, 4);
        std::memcpy(node + 24, &radius, 4);
        r.nodes.insert(r.nodes.end(), node, node + 32);
    }
    return r;
}

// Node 0 is the root; nodes 1..count form a chain along the root's x axis, 10 units apart.
tools::S_M1G_MODEL ChainModel(const std::vector<tools::S_M1G_PONYTAIL>& tails, uint32_t count = 4)
{
    tools::S_M1G_MODEL m;
    tools::S_M1G_SKELETON s;
    // The root comes on top of the count, so the default of 4 gives nodes 0 to 4. The refusal
    // cases depend on this: 9 and 40 are outside the skeleton.
    s.nodes.resize(count + 1);
    for (uint32_t i = 0; i <= count; ++i) {
        s.table0.push_back(int16_t(i));
        if (i > 0)
            s.nodes[i].nParent = int32_t(i - 1);
        // Node 1 keeps a zero offset and lies on the root, where the first segment starts. Node 2
        // is then at x = 10 and node 3 at x = 20, so rest lengths of 10 agree with the skeleton.
        if (i > 1)
            s.nodes[i].afTranslation[0] = 10.0f;
    }
    s.table1 = {-1};
    m.skeletons.push_back(s);
    m.bGeometry = true;
    m.geometryVersion = "2000";
    m.groups.push_back(tools::S_M1G_GROUP{});
    m.bCloth = true;
    m.ponytails = tails;
    return m;
}

class PonytailTest : public clothtest::ClothSceneTest<CPonytailObject> {
protected:
    // Returns null when the record is refused. A model that fails to load also gives null, but
    // records a test failure first, so a refusal case cannot pass for that reason. EXPECT is used
    // because the ASSERT macros work only in functions returning void.
    CPonytailObject* Make(const SChain& c)
    {
        CModelData* model = Load(ChainModel({Record(c)}));
        EXPECT_NE(model, nullptr);
        if (!model)
            return nullptr;
        CPonytailObject* o = CPonytailObject::Create(&m_Set, model->GetPonytail(0), model, &m_Nodes, nullptr, 0);
        if (o)
            m_Objects.push_back(o);
        return o;
    }
    // Row 0 of a segment's matrix is its long axis and row 3 its root, so the tip is row 3 plus
    // length times row 0. The w of 0 keeps the result a direction.
    static S_VECTOR4 Axis(const S_PONYTAIL_SEGMENT& s) { return {s.matrix.m[0][0], s.matrix.m[0][1], s.matrix.m[0][2], 0}; }

    // Stands in for the animated skeleton: a test moves the chain's root by writing entry 0.
    CFixedNodes m_Nodes{8};
};

TEST_F(PonytailTest, RecordsThatCannotBeSimulatedBuildNothing)
{
    struct SCase {
        const char* what;
        // The lambdas capture nothing, so they convert to a plain function pointer.
        void (*change)(SChain&);
        bool built;
    };
    const SCase cases[] = {
        {"valid", [](SChain&) {}, true},
        {"rest length 0", [](SChain& c) { c.lengths = {0.0f}; }, false},
        {"negative rest length", [](SChain& c) { c.lengths = {-1.0f}; }, false},
        {"segment node outside the skeleton", [](SChain& c) { c.nodes = {9}; }, false},
        {"root node outside the skeleton", [](SChain& c) { c.rootNode = 40; }, false},
        {"end node outside the skeleton", [](SChain& c) { c.endNode = 40; }, false},
        {"no segments", [](SChain& c) { c.nodes.clear(); }, false},
        {"no substep rate", [](SChain& c) { c.stepRate = 0.0f; }, false},
        {"end on the root", [](SChain& c) { c.endNode = 0; }, true},
    };
    for (const SCase& c : cases) {
        // A new valid chain for each case, so one case's damage does not carry over to the next.
        SChain chain;
        c.change(chain);
        EXPECT_EQ(Make(chain) != nullptr, c.built) << c.what;
    }
}

TEST_F(PonytailTest, SmallRadiiAreRaisedToHalfTheAverage)
{
    struct SCase {
        std::vector<float> radii;
        std::vector<float> expected;
    };
    // In the first case the average is (0.1 + 10) / 2 = 5.05 and half of it 2.525, which raises
    // 0.1 and leaves 10. In the second the average of 0.2 counts as 1, so both become 0.5. In the
    // third half the average is 1.5, below both radii.
    const SCase cases[] = {
        {{0.1f, 10.0f}, {2.525f, 10.0f}},
        {{0.2f, 0.2f}, {0.5f, 0.5f}},  // the averages count as at least 1
        {{3.0f, 3.0f}, {3.0f, 3.0f}},
    };
    for (const SCase& c : cases) {
        SChain chain;
        chain.nodes = {1, 2};
        chain.lengths = {10.0f, 10.0f};
        chain.radii = c.radii;
        CPonytailObject* o = Make(chain);
        ASSERT_NE(o, nullptr);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(o->GetSegments()[i].radiusY, c.expected[i], 1e-5f) << c.radii[0];
            EXPECT_NEAR(o->GetSegments()[i].radiusZ, c.expected[i], 1e-5f);
        }
    }
}

TEST_F(PonytailTest, SwingSpringsFollowTheStiffnessAndTheLimitBits)
{
    struct SCase {
        float stiffness;
        uint8_t bits;
        uint32_t springs;
    };
    // The count is the number of set bits among the low four, so 0x6 gives 2, but a stiffness of 0
    // gives no springs whatever the bits are.
    const SCase cases[] = {{0.0f, 0xF, 0}, {1.0f, 0x1, 1}, {1.0f, 0xF, 4}, {1.0f, 0x0, 0}, {1.0f, 0x6, 2}};
    for (const SCase& c : cases) {
        SChain chain;
        chain.swingStiffness = c.stiffness;
        chain.swingLimits = c.bits;
        CPonytailObject* o = Make(chain);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->GetSwingSpringCount(), c.springs) << int(c.bits);
        if (c.bits == 0x1 && c.springs == 1) {
            // Bit 0 alone limits only +y: its anchor is the root plus the length along y.
            const S_PONYTAIL_SWING_SPRING& s = o->GetSwingSprings()[0];
            EXPECT_NEAR(s.anchor.x, 0.0f, 1e-5f);
            EXPECT_NEAR(s.anchor.y, 10.0f, 1e-5f);
            // At rest the tip is at (10, 0) and the anchor at (0, 10), so their distance is the
            // square root of 200, about 14.142. The spring's minimum is that rest distance.
            EXPECT_NEAR(s.minDistance, 14.142135f, 1e-4f);
        }
    }
}

TEST_F(PonytailTest, AFrameTooShortForASubstepCarriesItsTime)
{
    CPonytailObject* o = Make(SChain{});
    ASSERT_NE(o, nullptr);
    // The first step counts a reset, so the substep count is read after it and the checks below
    // work on differences. It also leaves no carried time, or the 0.005 below would not match.
    o->Step(1.0f / 60.0f);
    EXPECT_EQ(o->GetResetCount(), 1u);
    const uint32_t before = o->GetSubstepCount();
    o->Step(0.005f);
    EXPECT_EQ(o->GetSubstepCount(), before);
    EXPECT_NEAR(o->GetCarriedTime(), 0.005f, 1e-6f);
    // The frame time is rounded to whole substeps: 0.005 x 60 = 0.3 gives none, while the carried
    // 0.01 x 60 = 0.6 gives one. That substep takes 1/60 second, more than was saved, so the
    // carried time becomes negative, about -0.0067, and later frames pay it back.
    o->Step(0.005f);
    EXPECT_EQ(o->GetSubstepCount(), before + 1);
    EXPECT_NEAR(o->GetCarriedTime(), 0.01f - 1.0f / 60.0f, 1e-6f);
}

TEST_F(PonytailTest, ASegmentBeyondTheStretchLimitStopsEveryTip)
{
    SChain chain;
    chain.nodes = {1, 2};
    chain.lengths = {10.0f, 10.0f};
    CPonytailObject* o = Make(chain);
    ASSERT_NE(o, nullptr);
    o->Step(1.0f / 60.0f);
    for (int i = 0; i < 5; ++i)
        o->Step(1.0f / 60.0f);
    EXPECT_EQ(o->GetStretchStopCount(), 0u);
    // The length is changed behind the simulation's back, so the next step has to notice it from
    // the stored value. The frame is one substep long, hence a count of 1.
    o->GetSegments()[1].length = 25.0f;
    o->Step(1.0f / 60.0f);
    EXPECT_EQ(o->GetStretchStopCount(), 1u);
}

TEST_F(PonytailTest, AOneSegmentChainKeepsItsLengthAndLosesOnlyInwardVelocity)
{
    CPonytailObject* o = Make(SChain{});
    ASSERT_NE(o, nullptr);
    // Just one step runs before the velocity checks, because their numbers hold only while the
    // segment still lies along x.
    o->Step(1.0f / 60.0f);
    S_PONYTAIL_SEGMENT& s = o->GetSegments()[0];
    // Inward (along -x) and sideways (along y) velocity: only the inward part goes.
    s.tipVelocity = {-5.0f, 3.0f, 0.0f, 0.0f};
    ASSERT_TRUE(o->ProjectVelocities(false));
    EXPECT_NEAR(s.tipVelocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(s.tipVelocity.y, 3.0f, 1e-5f);
    // Outward velocity stays, so this projection works one way: it stops a segment from shortening
    // and does not stop it from stretching.
    s.tipVelocity = {5.0f, 3.0f, 0.0f, 0.0f};
    ASSERT_TRUE(o->ProjectVelocities(false));
    EXPECT_NEAR(s.tipVelocity.x, 5.0f, 1e-5f);
    // Attached: the length projection leaves the tip alone.
    s.tipVelocity = {7.0f, 0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(o->ProjectLengths(0.01f, true));
    // An exact comparison, since an attached tip must not be written at all.
    EXPECT_EQ(s.tipVelocity.x, 7.0f);
    // Two seconds of ordinary steps, starting from the outward velocity of 7 set above, must still
    // end at the rest length.
    for (int i = 0; i < 120; ++i)
        o->Step(1.0f / 60.0f);
    EXPECT_NEAR(o->GetSegments()[0].length, 10.0f, 1e-3f);
}

TEST_F(PonytailTest, UnderGravityAStillChainSettlesHangingDownAtItsRestLengths)
{
    SChain chain;
    chain.nodes = {1, 2, 3};
    chain.lengths = {10.0f, 10.0f, 10.0f};
    chain.drag = 0.2f;
    // Four substeps per frame. Together with the higher drag this lets the three segments come to
    // rest within the ten seconds simulated below.
    chain.stepRate = 240.0f;
    CPonytailObject* o = Make(chain);
    ASSERT_NE(o, nullptr);
    for (int i = 0; i < 600; ++i)
        o->Step(1.0f / 60.0f);
    for (uint32_t i = 0; i < 3; ++i) {
        const S_PONYTAIL_SEGMENT& s = o->GetSegments()[i];
        EXPECT_NEAR(s.length, s.restLength, 1e-3f) << i;
        // Gravity pulls along -y. A y of -0.99 allows about 8 degrees from straight down.
        EXPECT_LT(Axis(s).y, -0.99f) << i;
        if (i > 0) {
            // Each root sits on the previous tip.
            const S_PONYTAIL_SEGMENT& p = o->GetSegments()[i - 1];
            EXPECT_NEAR(s.matrix.m[3][1], p.matrix.m[3][1] + p.length * p.matrix.m[0][1], 1e-2f) << i;
        }
    }
}

TEST_F(PonytailTest, KeepingTheRestShapeKeepsABendThatOtherwiseStraightens)
{
    for (uint8_t keep : {0, 1}) {
        SChain chain;
        chain.nodes = {1, 2};
        chain.lengths = {10.0f, 10.0f};
        // Without gravity the bend springs alone decide the final shape.
        chain.gravityScale = 0.0f;
        chain.bendY = 1.0f;
        chain.bendZ = 1.0f;
        chain.keepRestShape = keep;
        chain.drag = 0.5f;
        CModelData* model = nullptr;
        {
            // Make cannot be used here, because the rest pose has to be bent before the model is
            // written and loaded.
            tools::S_M1G_MODEL m = ChainModel({Record(chain)});
            // Node 2 turns 90 degrees about z at rest: the chain is bent.
            m.skeletons[0].nodes[2].afRotation[2] = 0.70710677f;
            m.skeletons[0].nodes[2].afRotation[3] = 0.70710677f;
            model = Load(m);
        }
        ASSERT_NE(model, nullptr);
        CPonytailObject* o = CPonytailObject::Create(&m_Set, model->GetPonytail(0), model, &m_Nodes, nullptr, 0);
        ASSERT_NE(o, nullptr);
        m_Objects.push_back(o);
        for (int i = 0; i < 600; ++i)
            o->Step(1.0f / 60.0f);
        // The cosine of the angle between the two segments: 0 for the right angle of the rest
        // pose, 1 for a straight chain. The bound of 0.95 is about 18 degrees.
        const float cosine = Vec3Dot(Axis(o->GetSegments()[0]), Axis(o->GetSegments()[1]));
        if (keep) {
            EXPECT_NEAR(cosine, 0.0f, 0.05f);
        } else {
            EXPECT_GT(cosine, 0.95f);
        }
    }
}

TEST_F(PonytailTest, AnEndOnTheRootKeepsAFixedOffsetAndIsNeverTracked)
{
    SChain chain;
    chain.endNode = 0;
    chain.nodes = {1, 2};
    chain.lengths = {10.0f, 10.0f};
    CPonytailObject* o = Make(chain);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->HasEndOffset());
    // A copy, because the stored matrix is compared with it byte for byte after the root has
    // moved.
    const S_MATRIX44 offset = *o->GetEndOffset();
    EXPECT_NEAR(offset.m[3][0], 20.0f, 1e-4f) << "the end offset sits at the chain's tip";
    for (int i = 0; i < 60; ++i) {
        m_Nodes.m_Nodes[0] = Translation(float(i), 0, 0);
        o->Step(1.0f / 60.0f);
    }
    EXPECT_EQ(std::memcmp(&offset, o->GetEndOffset(), sizeof(offset)), 0);
    const S_PONYTAIL_SEGMENT& last = o->GetSegments()[1];
    // Segment matrices are relative to the anchor, so the tip stays near 20 although the root has
    // travelled to x = 59.
    EXPECT_NEAR(last.matrix.m[3][0] + last.length * last.matrix.m[0][0], 20.0f, 1e-2f);
}

TEST_F(PonytailTest, ASetWritesSegmentTimesAnchorIntoTheInstancesNodeMatrices)
{
    SChain chain;
    chain.nodes = {1, 2};
    chain.lengths = {10.0f, 10.0f};
    CModelData* model = Load(ChainModel({Record(chain)}));
    ASSERT_NE(model, nullptr);
    CModelInstance instance;
    instance.SetModelData(model);
    instance.SetGroupIndex(0);
    instance.BuildNodeMatrices();
    // A root away from the origin gives the anchor a translation. With an identity anchor, leaving
    // it out of the product would go unnoticed.
    m_Nodes.m_Nodes[0] = Translation(5, 7, 0);
    CClothSet* set = CClothSet::Create(&instance, &m_Nodes, &m_Allocator, 0);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetPonytailCount(), 1u);
    CPonytailObject* o = set->GetPonytail(0);
    ASSERT_NE(o, nullptr);
    for (int i = 0; i < 10; ++i)
        set->Step(1.0f / 60.0f);
    for (uint32_t k = 0; k < 2; ++k) {
        S_MATRIX44 expected;
        // Vectors are rows here, so the segment's matrix comes first and the anchor then carries
        // the result into the world.
        MatrixProduct(&expected, o->GetSegments()[k].matrix, o->GetAnchorMatrix());
        // Segment k drives node k + 1, because the chain lists nodes 1 and 2 and node 0 is the
        // root.
        const S_MATRIX44& got = instance.GetNodeMatrices()[k + 1];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(got.m[r][c], expected.m[r][c], 1e-4f) << k << " " << r << c;
    }
    // The set was built on the instance and writes into its matrices, so it goes first.
    set->Destroy();
    instance.ReleaseAll();
}

}  // namespace

}  // namespace CALYXO_TEST_FILE
