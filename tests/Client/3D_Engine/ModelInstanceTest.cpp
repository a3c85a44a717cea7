// Model instances: node matrices from rest and pose records, world transforms of free, attached
// and scaled parts against hand and brute-force products, the attachment slots, and the
// skeleton checks that guard them.
#include <cmath>
#include <cstring>

#include "Client/3D_Engine/Scene/EngineMath.h"
#include "PoseFixture.h"

namespace CALYXO_TEST_FILE {

namespace {

S_MATRIX44 Identity()
{
    return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

// a x b for row vectors.
S_MATRIX44 Mul(const S_MATRIX44& a, const S_MATRIX44& b)
{
    S_MATRIX44 r;
    MatrixMultiply(&r, b, a);
    return r;
}

S_MATRIX44 Translation(float x, float y, float z)
{
    S_MATRIX44 m = Identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

void ExpectNear(const S_MATRIX44& e, const S_MATRIX44& a, float tolerance, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(e.m[r][c], a.m[r][c], tolerance) << what << " element " << r << c;
}

// A unit quaternion about an axis.
void AxisAngle(float* q, float x, float y, float z, float angle)
{
    const float k = std::sin(angle * 0.5f) / std::sqrt(x * x + y * y + z * z);
    q[0] = x * k;
    q[1] = y * k;
    q[2] = z * k;
    q[3] = std::cos(angle * 0.5f);
}

S_MATRIX44 NodeMatrix(const tools::S_M1G_NODE& n, bool scaled)
{
    S_MATRIX44 m;
    const S_VECTOR4 s = {scaled ? n.afScale[0] : 1.0f, scaled ? n.afScale[1] : 1.0f, scaled ? n.afScale[2] : 1.0f, 1};
    MatrixFromScaleRotationTranslation(&m, s, {n.afRotation[0], n.afRotation[1], n.afRotation[2], n.afRotation[3]},
                                       {n.afTranslation[0], n.afTranslation[1], n.afTranslation[2], 1});
    return m;
}

class ModelInstanceTest : public test3d::PoseTest {
protected:
    void TearDown() override
    {
        m_Parent.ReleaseAll();
        m_Part.ReleaseAll();
        PoseTest::TearDown();
    }

    // A tree of six nodes with rotations, translations and scales.
    static tools::S_M1G_SKELETON Tree(bool scaled)
    {
        tools::S_M1G_SKELETON s = Chain({-1, 0, 1, 1, 0, 4}, scaled);
        for (size_t k = 0; k < s.nodes.size(); ++k) {
            tools::S_M1G_NODE& n = s.nodes[k];
            AxisAngle(n.afRotation, 0.2f + k, 1.0f, 0.5f * k, 0.3f + 0.4f * k);
            n.afTranslation[0] = 1.0f + k;
            n.afTranslation[1] = -0.5f * k;
            n.afTranslation[2] = 2.0f;
            n.afScale[0] = 1.5f;
            n.afScale[1] = 0.5f + 0.1f * k;
            n.afScale[2] = 2.0f;
        }
        return s;
    }

    qel2::CModelInstance m_Parent;
    qel2::CModelInstance m_Part;
};

TEST_F(ModelInstanceTest, FreePartWorldMatricesAreTheProductsOfEachNodesParents)
{
    for (bool scaled : {false, true}) {
        const tools::S_M1G_SKELETON s = Tree(scaled);
        qel2::CModelData* model = LoadSkeleton(s);
        ASSERT_NE(model, nullptr);
        m_Part.SetModelData(model);
        ASSERT_TRUE(m_Part.IsSkeletonValid());
        ASSERT_EQ(m_Part.GetMatrixCount(), 6u);
        m_Part.BuildNodeMatrices();
        // A quarter turn about y, then a translation.
        S_MATRIX44 world = Translation(5, 6, 7);
        world.m[0][0] = 0.0f;
        world.m[0][2] = -1.0f;
        world.m[2][0] = 1.0f;
        world.m[2][2] = 0.0f;
        m_Part.UpdateWorldTransform(world);
        for (size_t k = 0; k < s.nodes.size(); ++k) {
            // Brute force: the node's own matrix times each ancestor's, then the world matrix.
            S_MATRIX44 e = NodeMatrix(s.nodes[k], scaled);
            for (int32_t p = s.nodes[k].nParent; p >= 0; p = s.nodes[p].nParent)
                e = Mul(e, NodeMatrix(s.nodes[p], scaled));
            e = Mul(e, world);
            ExpectNear(e, m_Part.GetNodeMatrices()[k], 2e-4f, scaled ? "scaled" : "unscaled");
        }
    }
}

TEST_F(ModelInstanceTest, AClearScaleBitIgnoresTheStoredScaleAndPoseRecordsBuildTheSame)
{
    const tools::S_M1G_SKELETON s = Tree(false);
    m_Part.SetModelData(LoadSkeleton(s));
    m_Part.BuildNodeMatrices();
    ExpectNear(NodeMatrix(s.nodes[2], false), m_Part.GetNodeMatrices()[2], 1e-6f, "rest");
    // The pose records start as the rest pose; a changed translation shows in the matrix.
    qel2::S_POSE* pose = m_Part.GetPose();
    pose[2].afTranslation[0] = 42.0f;
    m_Part.BuildNodeMatricesFromPose(pose);
    EXPECT_EQ(m_Part.GetNodeMatrices()[2].m[3][0], 42.0f);
    EXPECT_NEAR(m_Part.GetNodeMatrices()[2].m[0][0], NodeMatrix(s.nodes[2], false).m[0][0], 1e-6f);
}

TEST_F(ModelInstanceTest, AParentsScaleMovesItsChildsOffsetButNotItsAxes)
{
    // Three nodes in a line, no rotation: root scaled 2, child scaled 3, grandchild 1.
    tools::S_M1G_SKELETON s = Chain({-1, 0, 1});
    s.nodes[1].afTranslation[0] = 1.0f;
    s.nodes[2].afTranslation[1] = 1.0f;
    m_Part.SetModelData(LoadSkeleton(s));
    m_Part.BuildNodeMatrices();
    const S_VECTOR4 scales[3] = {{2, 2, 2, 1}, {3, 3, 3, 1}, {1, 1, 1, 1}};
    m_Part.UpdateWorldTransformScaled(Translation(0, 0, 10), scales);
    const S_MATRIX44* n = m_Part.GetNodeMatrices();
    // Root: its own axes doubled at (0, 0, 10).
    S_MATRIX44 e0 = Translation(0, 0, 10);
    e0.m[0][0] = e0.m[1][1] = e0.m[2][2] = 2.0f;
    ExpectNear(e0, n[0], 1e-6f, "root");
    // Child: offset 1 along x doubled by the root, its own axes tripled (not doubled again).
    S_MATRIX44 e1 = Translation(2, 0, 10);
    e1.m[0][0] = e1.m[1][1] = e1.m[2][2] = 3.0f;
    ExpectNear(e1, n[1], 1e-6f, "child");
    // Grandchild: offset 1 along y tripled by the child; unit axes.
    ExpectNear(Translation(2, 3, 10), n[2], 1e-6f, "grandchild");
}

TEST_F(ModelInstanceTest, ThePlacementMatrixOverridesTheArgumentAndZeroNodesChangeNothing)
{
    tools::S_M1G_SKELETON s = Chain({-1, 0});
    s.nodes[1].afTranslation[2] = 1.0f;
    m_Part.SetModelData(LoadSkeleton(s));
    m_Part.BuildNodeMatrices();
    const S_MATRIX44 placement = Translation(100, 0, 0);
    m_Part.SetPlacementMatrix(&placement);
    m_Part.UpdateWorldTransform(Translation(-7, -7, -7));
    ExpectNear(Translation(100, 0, 1), m_Part.GetNodeMatrices()[1], 1e-6f, "placed");
    // Without placement, the placed form skips the root product.
    m_Part.SetPlacementMatrix(nullptr);
    m_Part.BuildNodeMatrices();
    m_Part.UpdateWorldTransformPlaced();
    ExpectNear(Translation(0, 0, 1), m_Part.GetNodeMatrices()[1], 1e-6f, "unplaced");

    qel2::CModelInstance empty;
    empty.SetModelData(LoadSkeleton(Chain({})));
    EXPECT_EQ(empty.GetMatrixCount(), 0u);
    empty.UpdateWorldTransform(Translation(1, 2, 3));
    empty.UpdateWorldTransformScaled(Translation(1, 2, 3), nullptr);
    EXPECT_EQ(empty.FindNodeMatrix(0), nullptr);
    empty.ReleaseAll();
}

// Parent: a root and two children. Part: chain 0 = nodes 0, 1 hanging from the parent's table
// entry 2; chain 1 = node 2 hanging from the parent's table entry 1.
class AttachedTest : public ModelInstanceTest {
protected:
    void SetUp() override
    {
        ModelInstanceTest::SetUp();
        tools::S_M1G_SKELETON p = Chain({-1, 0, 0});
        p.nodes[1].afTranslation[0] = 1.0f;
        p.nodes[2].afTranslation[1] = 2.0f;
        AxisAngle(p.nodes[2].afRotation, 0, 0, 1, 1.5707964f);
        m_ParentSkeleton = p;
        m_Parent.SetModelData(LoadSkeleton(p));
        tools::S_M1G_SKELETON s;
        s.table0 = {0, 1, 2};
        s.table1 = {1, -1};
        s.nodes.resize(3);
        s.nodes[0].nParent = int32_t(0x80000002u);
        s.nodes[0].afTranslation[0] = 0.5f;
        s.nodes[1].nParent = 0;
        s.nodes[1].afTranslation[1] = 0.25f;
        s.nodes[2].nParent = int32_t(0x80000001u);
        s.nodes[2].afTranslation[2] = 3.0f;
        m_PartSkeleton = s;
        m_Part.SetModelData(LoadSkeleton(s));
        m_Part.SetParent(&m_Parent);
        ASSERT_TRUE(m_Part.IsSkeletonValid());
        m_Parent.BuildNodeMatrices();
        m_Parent.UpdateWorldTransform(Translation(0, 0, 10));
        m_Part.BuildNodeMatrices();
        m_Part.UpdateWorldTransform(Translation(99, 99, 99));
    }
    tools::S_M1G_SKELETON m_ParentSkeleton;
    tools::S_M1G_SKELETON m_PartSkeleton;
};

TEST_F(AttachedTest, ChainsHangFromTheParentNodesTheirBit31WordsName)
{
    const S_MATRIX44* pn = m_Parent.GetNodeMatrices();
    const S_MATRIX44* n = m_Part.GetNodeMatrices();
    const S_MATRIX44 e0 = Mul(NodeMatrix(m_PartSkeleton.nodes[0], false), pn[2]);
    ExpectNear(e0, n[0], 1e-6f, "chain 0 root");
    ExpectNear(Mul(NodeMatrix(m_PartSkeleton.nodes[1], false), e0), n[1], 1e-6f, "chain 0 child");
    ExpectNear(Mul(NodeMatrix(m_PartSkeleton.nodes[2], false), pn[1]), n[2], 1e-6f, "chain 1 root");
    // The world argument plays no part: node 2 sits at the parent's node 1 (1, 0, 10) plus 3 in z.
    EXPECT_NEAR(n[2].m[3][0], 1.0f, 1e-6f);
    EXPECT_NEAR(n[2].m[3][2], 13.0f, 1e-6f);

    // A bound parent node replaces node 0's word for the first chain.
    m_Part.SetParentNode(1);
    m_Part.BuildNodeMatrices();
    m_Part.UpdateWorldTransform(Identity());
    ExpectNear(Mul(NodeMatrix(m_PartSkeleton.nodes[0], false), pn[1]), n[0], 1e-6f, "bound parent node");
}

TEST_F(AttachedTest, SlotsCopyInvertTransformAndFindNodesAndReachIntoTheParent)
{
    S_MATRIX44 m, inv, local = Translation(1, 2, 3), out;
    ASSERT_NE(m_Part.GetNodeMatrix(1, &m), nullptr);
    EXPECT_EQ(std::memcmp(&m, &m_Part.GetNodeMatrices()[1], sizeof(m)), 0);
    ASSERT_NE(m_Part.GetNodeInverseMatrix(1, &inv), nullptr);
    ExpectNear(Identity(), Mul(inv, m), 1e-5f, "slot 2 x slot 1");
    ASSERT_NE(m_Part.TransformByNode(1, &out, local), nullptr);
    ExpectNear(Mul(local, m), out, 1e-5f, "slot 3");
    EXPECT_EQ(m_Part.FindNodeMatrix(2), &m_Part.GetNodeMatrices()[2]);
    // Bit 31: the parent's table and matrices.
    EXPECT_EQ(m_Part.FindNodeMatrix(int32_t(0x80000001u)), &m_Parent.GetNodeMatrices()[1]);
    ASSERT_NE(m_Part.GetNodeMatrix(int32_t(0x80000002u), &m), nullptr);
    EXPECT_EQ(std::memcmp(&m, &m_Parent.GetNodeMatrices()[2], sizeof(m)), 0);
    // Outside the table's first part (3 is a chain length): nothing written, slot 5 null.
    const S_MATRIX44 marker = Translation(-1, -1, -1);
    for (int32_t bad : {3, 1000, int32_t(0x80000003u), -1}) {
        out = marker;
        EXPECT_EQ(m_Part.GetNodeMatrix(bad, &out), nullptr) << bad;
        EXPECT_EQ(m_Part.GetNodeInverseMatrix(bad, &out), nullptr) << bad;
        EXPECT_EQ(m_Part.TransformByNode(bad, &out, local), nullptr) << bad;
        EXPECT_EQ(m_Part.GetNodeRestMatrix(bad, &out), nullptr) << bad;
        EXPECT_EQ(m_Part.FindNodeMatrix(bad), nullptr) << bad;
        EXPECT_EQ(std::memcmp(&out, &marker, sizeof(out)), 0) << bad;
    }
}

TEST_F(AttachedTest, TheRestMatrixWalksUpTheRecordsAndIntoTheParentInstance)
{
    S_MATRIX44 r;
    ASSERT_NE(m_Part.GetNodeRestMatrix(1, &r), nullptr);
    // Node 1, then node 0, then the parent's node 2 and its root, all from rest records.
    S_MATRIX44 e = Mul(NodeMatrix(m_PartSkeleton.nodes[1], false), NodeMatrix(m_PartSkeleton.nodes[0], false));
    e = Mul(e, NodeMatrix(m_ParentSkeleton.nodes[2], false));
    e = Mul(e, NodeMatrix(m_ParentSkeleton.nodes[0], false));
    ExpectNear(e, r, 1e-6f, "rest");
    // The world matrices played no part: translation (0.5 + 0, 0.25 turned by 90 degrees, 0).
    EXPECT_NEAR(r.m[3][2], 0.0f, 1e-6f);
}

TEST_F(ModelInstanceTest, BrokenSkeletonsAreRefusedWhenBoundAndLeaveTheirMatricesAlone)
{
    // A free part whose node 1 names a later node.
    tools::S_M1G_SKELETON forward = Chain({-1, 2, 0});
    m_Part.SetModelData(LoadSkeleton(forward));
    EXPECT_FALSE(m_Part.IsSkeletonValid());
    m_Part.BuildNodeMatrices();
    m_Part.UpdateWorldTransform(Translation(5, 5, 5));
    EXPECT_EQ(m_Part.GetNodeMatrices()[0].m[3][0], 0.0f);

    // An attached part whose chain runs past the matrix count, and one whose chain child names
    // itself.
    m_Parent.SetModelData(LoadSkeleton(Chain({-1})));
    tools::S_M1G_SKELETON longChain = Chain({int32_t(0x80000000u), 0});
    longChain.table1 = {5};
    m_Part.SetModelData(LoadSkeleton(longChain));
    m_Part.SetParent(&m_Parent);
    EXPECT_FALSE(m_Part.IsSkeletonValid());
    tools::S_M1G_SKELETON selfChain = Chain({int32_t(0x80000000u), 1});
    m_Part.SetModelData(LoadSkeleton(selfChain));
    EXPECT_FALSE(m_Part.IsSkeletonValid());

    // A bit-31 word outside the parent's table: the chain root keeps its local matrix.
    tools::S_M1G_SKELETON distant = Chain({int32_t(0x80000040u), 0});
    distant.nodes[0].afTranslation[0] = 4.0f;
    m_Part.SetModelData(LoadSkeleton(distant));
    ASSERT_TRUE(m_Part.IsSkeletonValid());
    m_Parent.BuildNodeMatrices();
    m_Parent.UpdateWorldTransform(Translation(0, 50, 0));
    m_Part.BuildNodeMatrices();
    m_Part.UpdateWorldTransform(Identity());
    ExpectNear(Translation(4, 0, 0), m_Part.GetNodeMatrices()[0], 0.0f, "unmapped chain root");
    S_MATRIX44 r;
    ASSERT_NE(m_Part.GetNodeRestMatrix(1, &r), nullptr);
    ExpectNear(Translation(4, 0, 0), r, 0.0f, "rest walk stops at the unmapped word");

    // A parent that hangs from the part would make a loop: it is not set.
    m_Parent.SetParent(&m_Part);
    EXPECT_EQ(m_Parent.GetParent(), nullptr);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
