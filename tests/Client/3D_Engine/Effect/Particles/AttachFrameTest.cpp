// Attachment frames: attachments from the container's user slots, the aim and face kinds'
// unchanged cases, tracking a moving matrix, and Advance at dt 0.
#include "ParticleFixture.h"

#include "Client/3D_Engine/Effect/EffectContainer.h"
#include "Client/3D_Engine/Effect/Particles/ParticleMath.h"

#include <cmath>

namespace CALYXO_TEST_FILE {

using namespace particles_test;

namespace {

// An object whose node n has the world matrix given for it.
class CNodes : public IModelAttachment {
public:
    // A node that is not in the map reads as the identity, so an object with nothing set sits
    // unrotated at the origin.
    std::map<int32_t, S_MATRIX44> nodes;
    // The count check comes first because operator[] would insert an entry for every node asked
    // about.
    S_MATRIX44* GetNodeMatrix(int32_t node, S_MATRIX44* out) override
    {
        *out = nodes.count(node) ? nodes[node] : Identity();
        return out;
    }
    // This and TransformByNode leave the output as the caller passed it, so a test must not rely
    // on their result.
    S_MATRIX44* GetNodeInverseMatrix(int32_t, S_MATRIX44* out) override { return out; }
    S_MATRIX44* TransformByNode(int32_t, S_MATRIX44* out, const S_MATRIX44&) override { return out; }
    S_MATRIX44* GetNodeRestMatrix(int32_t n, S_MATRIX44* out) override { return GetNodeMatrix(n, out); }
    const S_MATRIX44* FindNodeMatrix(int32_t) override { return nullptr; }
};

// Fills a frame by hand. The matrix and velocity start with values no test expects as a result, so
// a call that fails to write them shows up. A slot of -1 stands for no attachment.
S_ATTACH_FRAME Frame(int32_t kind, int32_t slotA, int32_t nodeA, int32_t slotB, int32_t nodeB)
{
    S_ATTACH_FRAME f = {};
    f.nSize = 240;
    f.nKind = kind;
    f.matrix = Translation(-1, -1, -1);   // whatever was there before
    f.inverse = Identity();
    f.velocity = Translation(5, 5, 5);
    f.nSlotA = slotA;
    f.nNodeA = nodeA;
    f.nSlotB = slotB;
    f.nNodeB = nodeB;
    return f;
}

// Compares exactly, without a tolerance. A NaN element differs from everything and so gives false;
// the same holds for IsZero.
bool IsIdentity(const S_MATRIX44& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m.m[i][j] != (i == j ? 1.0f : 0.0f))
                return false;
    return true;
}

bool IsZero(const S_MATRIX44& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m.m[i][j] != 0.0f)
                return false;
    return true;
}

} // namespace

TEST(AttachFrame, WithoutAttachmentsEveryNodeKindGivesTheIdentityAndNoVelocity)
{
    CEffectContainer container;
    // Walks the kinds as consecutive integers, so a kind added after the last one named here is
    // not covered until the bound moves.
    for (int32_t kind = AF_NODE; kind <= AF_ROTATION_FROM_B_UNSCALED; ++kind) {
        S_ATTACH_FRAME f = Frame(kind, -1, 0, -1, 0);
        S_ATTACH_FRAME::Refresh(&f, &container);
        // The step is not zero, so the zero velocity comes from the missing attachments and not
        // from dt 0, which has its own test below.
        S_ATTACH_FRAME::Advance(&f, 0.5f);
        EXPECT_TRUE(IsIdentity(f.matrix)) << kind;
        EXPECT_TRUE(IsZero(f.velocity)) << kind;
    }
}

TEST(AttachFrame, UserSlotsOutsideTheContainerMeanNoAttachment)
{
    CEffectContainer container;
    CNodes a;
    a.nodes[0] = Translation(3, 0, 0);
    // The slot holds the object's address as an integer, so the object must stay alive while
    // frames use the container.
    container.SetUserValue(0, reinterpret_cast<uintptr_t>(&a));
    // Only slot 0 is filled. It gives A's x of 3 from the translation row; the other slots fall
    // back to the identity, whose x is 0.
    const struct {
        int32_t slot;
        float x;
    } cases[] = {{0, 3.0f}, {-1, 0.0f}, {12, 0.0f}, {0x7FFFFFFF, 0.0f}};
    for (const auto& c : cases) {
        S_ATTACH_FRAME f = Frame(AF_NODE, c.slot, 0, -1, 0);
        S_ATTACH_FRAME::Refresh(&f, &container);
        S_ATTACH_FRAME::Advance(&f, 0.0f);
        EXPECT_EQ(f.matrix.m[3][0], c.x) << c.slot;
    }
}

TEST(AttachFrame, AimLeavesTheMatrixWhenBSitsOnAOrAlongItsZ)
{
    CEffectContainer container;
    CNodes a, b;
    a.nodes[0] = Translation(1, 2, 3);
    // A's node only translates, so its Z is the world's Z. The targets lie at A, 4 ahead (7 - 3)
    // and 4 behind (-1 - 3).
    const struct {
        S_MATRIX44 target;
        float distance;
    } cases[] = {{Translation(1, 2, 3), 0.0f}, {Translation(1, 2, 7), 4.0f}, {Translation(1, 2, -1), 4.0f}};
    container.SetUserValue(0, reinterpret_cast<uintptr_t>(&a));
    container.SetUserValue(1, reinterpret_cast<uintptr_t>(&b));
    for (const auto& c : cases) {
        b.nodes[0] = c.target;
        S_ATTACH_FRAME f = Frame(AF_AIM, 0, 0, 1, 0);
        // Refresh restarts the frame on the new attachments; compare against what it held then.
        S_ATTACH_FRAME::Refresh(&f, &container);
        // The marker's x of -1 differs from A's x of 1, so a matrix rewritten by Advance would be
        // noticed.
        f.matrix = Translation(-1, -1, -1);
        S_ATTACH_FRAME::Advance(&f, 0.0f);
        EXPECT_EQ(f.matrix.m[3][0], -1.0f) << "unchanged";
        // The distance is still updated when the matrix is left alone.
        EXPECT_FLOAT_EQ(f.fDistance, c.distance);
    }
}

TEST(AttachFrame, AimTurnsZTowardsB)
{
    CEffectContainer container;
    CNodes a, b;
    b.nodes[0] = Translation(5, 0, 0);
    container.SetUserValue(0, reinterpret_cast<uintptr_t>(&a));
    container.SetUserValue(1, reinterpret_cast<uintptr_t>(&b));
    S_ATTACH_FRAME f = Frame(AF_AIM, 0, 0, 1, 0);
    // There is no Advance here: Refresh alone must already leave a computed matrix. A has no nodes
    // and sits at the origin, so its Z row should become (1, 0, 0).
    S_ATTACH_FRAME::Refresh(&f, &container);
    EXPECT_NEAR(f.matrix.m[2][0], 1.0f, 1e-6f);
    EXPECT_NEAR(f.matrix.m[2][2], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(f.fDistance, 5.0f);
}

TEST(AttachFrame, FaceLeavesTheMatrixWhenBLiesAlongAsYAxis)
{
    CEffectContainer container;
    CNodes a, b;
    a.nodes[0] = Translation(1, 2, 3);
    container.SetUserValue(0, reinterpret_cast<uintptr_t>(&a));
    container.SetUserValue(1, reinterpret_cast<uintptr_t>(&b));
    // Relative to A the targets are 5 up, 6 down and 5 along X. Only the last has a direction
    // across Y to turn to.
    const struct {
        S_MATRIX44 target;
        bool turns;
    } cases[] = {{Translation(1, 7, 3), false}, {Translation(1, -4, 3), false}, {Translation(6, 2, 3), true}};
    for (const auto& c : cases) {
        b.nodes[0] = c.target;
        S_ATTACH_FRAME f = Frame(AF_FACE, 0, 0, 1, 0);
        S_ATTACH_FRAME::Refresh(&f, &container);
        f.matrix = Translation(-1, -1, -1);
        S_ATTACH_FRAME::Advance(&f, 0.0f);
        // Normalising a direction of zero length would divide by zero, so NaN and infinity are
        // looked for in every element.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_TRUE(std::isfinite(f.matrix.m[i][j])) << i << j;
        EXPECT_EQ(f.matrix.m[3][0] == -1.0f, !c.turns) << "unchanged unless B lies across Y";
        EXPECT_TRUE(std::isfinite(f.fDistance));
    }
}

TEST(AttachFrame, TrackingYieldsAVelocityFromTheSecondCallOn)
{
    S_ATTACH_FRAME f = {};
    S_ATTACH_FRAME::InitRunTime(&f);
    f.nA = 0;
    // One unit along X per step of 0.5 gives a velocity of 1 / 0.5 = 2.
    S_MATRIX44 m[3] = {Translation(0, 0, 0), Translation(1, 0, 0), Translation(2, 0, 0)};
    S_ATTACH_FRAME::Track(&f, &m[0], 0.5f);
    EXPECT_TRUE(IsZero(f.velocity)) << "the first call only records";
    for (int i = 1; i < 3; ++i) {
        S_ATTACH_FRAME::Track(&f, &m[i], 0.5f);
        EXPECT_FLOAT_EQ(f.velocity.m[3][0], 2.0f);
        EXPECT_FLOAT_EQ(f.velocity.m[3][1], 0.0f);
        // The velocity is the change of each element, not a transform: the diagonal ones cancel
        // out and leave 0.
        EXPECT_FLOAT_EQ(f.velocity.m[3][3], 0.0f);
        EXPECT_FLOAT_EQ(f.velocity.m[0][0], 0.0f);
    }
}

TEST(AttachFrame, AdvanceWithDtZeroZeroesTheVelocity)
{
    S_ATTACH_FRAME f = Frame(AF_NODE, -1, 0, -1, 0);
    // Nothing is divided by dt here, or the velocity would be infinite or NaN. The frame starts
    // with a velocity that is not zero, so the zero must have been written.
    S_ATTACH_FRAME::Advance(&f, 0.0f);
    EXPECT_TRUE(IsZero(f.velocity));
    EXPECT_TRUE(IsIdentity(f.inverse));
}

TEST(AttachFrame, VecDivideScalarMultipliesByTheRoundedReciprocal)
{
    S_VECTOR4 v = {3, 6, 9, 12};
    // The vector is both input and output.
    Vec4DivideScalar(&v, v, 3.0f);
    EXPECT_FLOAT_EQ(v.x, 3.0f * (1.0f / 3.0f));
    EXPECT_FLOAT_EQ(v.w, 12.0f * (1.0f / 3.0f));
}

}  // namespace CALYXO_TEST_FILE
