// Collision shapes against single particles (swept tests against analytic crossings, the edge
// cases of entry, earlier contacts and friction, the static push-outs), the shapes' motion over
// substeps, and a sheet of particles dropped onto a sphere.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "ClothFixtures.h"
#include "Client/3D_Engine/Cloth/ClothCollision.h"

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;
using clothtest::CFixedNodes;
using clothtest::Scaling;
using clothtest::Translation;

S_COLLISION_SHAPE_DEF Shape(int32_t kind, const S_MATRIX44& offset)
{
    S_COLLISION_SHAPE_DEF s = {};
    s.kind = kind;
    s.node = 0;
    s.offset = offset;
    return s;
}

// A motion record for one step of `substeps` from `from` to `to`, advanced once.
struct SMotion {
    // `from` serves both as the shape's offset and as the binding's saved starting matrix. The
    // step lasts 0.01, so the inverse substep time is substeps / 0.01, for example 400 for four
    // substeps. The binding points at this object's own shape and nodes, so a copied SMotion would
    // still refer to the original's members.
    SMotion(int32_t kind, const S_MATRIX44& from, const S_MATRIX44& to, uint32_t substeps = 1, bool advance = true)
    {
        shape = Shape(kind, from);
        binding = {&shape, &nodes, 1, from};
        S_MATRIX44 id;
        MatrixIdentity(&id);
        InitCollisionMotion(&binding, substeps, 1.0f / float(substeps), float(substeps) / 0.01f, id, to, &motion,
                            kind);
        if (advance)
            AdvanceCollisionShape(&motion);
    }
    CFixedNodes nodes;
    S_COLLISION_SHAPE_DEF shape;
    S_COLLISION_BINDING binding;
    S_COLLISION_MOTION motion;
};

S_MATRIX44 Identity()
{
    S_MATRIX44 m;
    return *MatrixIdentity(&m);
}

S_VECTOR4 P(float x, float y, float z) { return {x, y, z, 1.0f}; }

// The kind must be the one the motion was built with. Anything that is neither sphere nor cylinder
// is treated as a plane.
bool Collide(int32_t kind, S_PARTICLE_CONTACT* c, const S_VECTOR4& o, const S_VECTOR4& n, float friction,
             const S_COLLISION_MOTION& m)
{
    switch (kind) {
    case COLLISION_SPHERE:
        return CollideSweptSphere(c, o, n, friction, m);
    case COLLISION_CYLINDER:
        return CollideSweptCylinder(c, o, n, friction, m);
    default:
        return CollideSweptPlane(c, o, n, friction, m);
    }
}

TEST(ClothCollisionTest, SweptCrossingsMatchTheAnalyticEntries)
{
    struct SCase {
        int32_t kind;
        S_VECTOR4 o, n;
        float entry;
        S_VECTOR4 normal;
    };
    const float x = std::sqrt(0.75f);
    // The shapes have unit size, the cylinder's axis is x with caps at x = -1 and 1, and the plane
    // is z = 0. A path from x = 3 to the centre meets the sphere after 2 of its 3 units, so the
    // entry is 2/3. At y = 0.5 the sphere's surface lies at x = sqrt(0.75), about 0.866, which
    // gives (2 - 0.866) / 2 = 0.567.
    const SCase cases[] = {
        {COLLISION_SPHERE, P(3, 0, 0), P(0, 0, 0), 2.0f / 3.0f, {1, 0, 0, 0}},
        {COLLISION_SPHERE, P(2, 0.5f, 0), P(0, 0.5f, 0), (2.0f - x) / 2.0f, {x, 0.5f, 0, 0}},
        {COLLISION_CYLINDER, P(0.3f, 3, 0), P(0.3f, 0, 0), 2.0f / 3.0f, {0, 1, 0, 0}},
        {COLLISION_CYLINDER, P(0.5f, 0, -4), P(0.5f, 0, 0), 0.75f, {0, 0, -1, 0}},
        {COLLISION_PLANE, P(0, 0, 2), P(1, 0, -2), 0.5f, {0, 0, 1, 0}},
    };
    for (const SCase& c : cases) {
        SMotion m(c.kind, Identity(), Identity());
        S_PARTICLE_CONTACT contact = {};
        ASSERT_TRUE(Collide(c.kind, &contact, c.o, c.n, 1.0f, m.motion)) << c.kind;
        EXPECT_NEAR(contact.entry, c.entry, 1e-5f) << c.kind;
        EXPECT_NEAR(contact.normal[0], c.normal.x, 1e-5f) << c.kind;
        EXPECT_NEAR(contact.normal[1], c.normal.y, 1e-5f) << c.kind;
        EXPECT_NEAR(contact.normal[2], c.normal.z, 1e-5f) << c.kind;
        EXPECT_NE(contact.position.w, 0.0f) << "a contact is marked";
    }
}

TEST(ClothCollisionTest, ANewPositionOutsideGivesNoContactWhereverTheOldOneLay)
{
    for (int32_t kind : {COLLISION_SPHERE, COLLISION_CYLINDER, COLLISION_PLANE}) {
        SMotion m(kind, Identity(), Identity());
        S_PARTICLE_CONTACT contact = {};
        // The first path starts inside the sphere and cylinder and behind the plane, then leaves;
        // the second stays outside. Neither may mark the contact, so its w keeps the zero it was
        // cleared to.
        EXPECT_FALSE(Collide(kind, &contact, P(0, 0, -0.5f), P(0, 0, 2), 1.0f, m.motion));
        EXPECT_FALSE(Collide(kind, &contact, P(0, 0, 3), P(0, 3, 2), 1.0f, m.motion));
        EXPECT_EQ(contact.position.w, 0.0f);
    }
}

TEST(ClothCollisionTest, BothPointsInsideResolveFromTheOldPointsSurfaceProjection)
{
    SMotion m(COLLISION_SPHERE, Identity(), Identity());
    S_PARTICLE_CONTACT contact = {};
    // The old point (0.5, 0, 0) is projected out to (1, 0, 0), and the contact counts from the
    // start of the substep. The motion of -0.3 along x is entirely normal to the surface there, so
    // no tangential part is left to carry over.
    ASSERT_TRUE(CollideSweptSphere(&contact, P(0.5f, 0, 0), P(0.2f, 0, 0), 0.5f, m.motion));
    EXPECT_EQ(contact.entry, 0.0f);
    EXPECT_NEAR(contact.position.x, 1.0f, 1e-6f) << "head-on motion keeps nothing of its own";
    EXPECT_NEAR(contact.position.y, 0.0f, 1e-6f);
}

TEST(ClothCollisionTest, AxialMotionIntoACapContactsTheCapAtTheOldPointsProjection)
{
    SMotion m(COLLISION_CYLINDER, Identity(), Identity());
    S_PARTICLE_CONTACT contact = {};
    // The path runs parallel to the axis and can never cross the side. It reaches the cap plane
    // after two thirds of its length, yet the reported entry is 0 and the position is the old
    // point moved straight onto the cap. With an entry of 0 this contact also ranks ahead of later
    // crossings.
    ASSERT_TRUE(CollideSweptCylinder(&contact, P(2, 0.5f, 0), P(0.5f, 0.5f, 0), 1.0f, m.motion));
    EXPECT_EQ(contact.entry, 0.0f);
    EXPECT_NEAR(contact.position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(contact.position.y, 0.5f, 1e-6f);
    EXPECT_NEAR(contact.normal[0], 1.0f, 1e-6f);
}

TEST(ClothCollisionTest, APathMeetingTheSideBeyondACapEntersThroughTheCap)
{
    SMotion m(COLLISION_CYLINDER, Identity(), Identity());
    S_PARTICLE_CONTACT contact = {};
    // The path reaches y = 1 at 0.5 of its length, but x is 1.75 there, past the cap, so that
    // crossing does not count. It reaches x = 1 at 2 / 2.5 = 0.8, where y = 2 - 0.8 * 2 = 0.4.
    ASSERT_TRUE(CollideSweptCylinder(&contact, P(3, 2, 0), P(0.5f, 0, 0), 0.0f, m.motion));
    EXPECT_NEAR(contact.entry, 0.8f, 1e-5f) << "where |x| reaches 1";
    EXPECT_NEAR(contact.normal[0], 1.0f, 1e-6f);
    EXPECT_NEAR(contact.position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(contact.position.y, 0.4f, 1e-5f);
}

TEST(ClothCollisionTest, AnEarlierContactWithASmallerEntryIsKept)
{
    SMotion m(COLLISION_PLANE, Identity(), Identity());
    S_PARTICLE_CONTACT contact = {};
    // P sets w to 1, which marks the contact as taken. The crossing tested below lies at 0.5, so
    // it loses to an entry of 0.2 and replaces one of 0.7. When it loses, the function returns
    // false and leaves the record alone.
    contact.position = P(5, 5, 5);
    contact.entry = 0.2f;
    contact.normal[1] = 1.0f;
    EXPECT_FALSE(CollideSweptPlane(&contact, P(0, 0, 2), P(0, 0, -2), 1.0f, m.motion));
    EXPECT_EQ(contact.position.x, 5.0f);
    EXPECT_EQ(contact.entry, 0.2f);
    contact.entry = 0.7f;
    EXPECT_TRUE(CollideSweptPlane(&contact, P(0, 0, 2), P(0, 0, -2), 1.0f, m.motion)) << "an earlier crossing wins";
    EXPECT_EQ(contact.entry, 0.5f);
}

TEST(ClothCollisionTest, FrictionDecidesHowMuchTangentialMotionSurvives)
{
    // The plane slides along x by 1 over the substep.
    SMotion m(COLLISION_PLANE, Identity(), Translation(1, 0, 0));
    // The parameter runs against the everyday sense of friction: 0 makes the particle stick and
    // travel the plane's own 1 unit, 1 lets it keep its own 3.
    S_PARTICLE_CONTACT contact = {};
    ASSERT_TRUE(CollideSweptPlane(&contact, P(0, 0, 0.5f), P(3, 0, -0.5f), 0.0f, m.motion));
    EXPECT_NEAR(contact.displacement.x, 1.0f, 1e-5f) << "friction 0 moves with the surface";
    EXPECT_NEAR(contact.displacement.z, 0.0f, 1e-5f);
    // The record has to be cleared between runs, or the previous contact with its entry of 0.5
    // would compete with the next crossing, which is also at 0.5.
    contact = {};
    // The path sinks by just 0.02 while moving 3 along x, so nearly all of it is tangential.
    ASSERT_TRUE(CollideSweptPlane(&contact, P(0, 0, 0.01f), P(3, 0, -0.01f), 1.0f, m.motion));
    EXPECT_NEAR(contact.displacement.x, 3.0f, 1e-3f) << "friction 1 slides freely";
    SMotion still(COLLISION_PLANE, Identity(), Identity());
    contact = {};
    ASSERT_TRUE(CollideSweptPlane(&contact, P(1, 0, 1), P(1, 0, -1), 1.0f, still.motion));
    EXPECT_NEAR(Vec3Length(contact.displacement), 0.0f, 1e-6f) << "a head-on approach keeps no friction motion";
    EXPECT_NEAR(contact.position.z, 0.0f, 1e-6f);
}

TEST(ClothCollisionTest, AScaledPlaneFrameIsRebuiltOrthonormal)
{
    CFixedNodes nodes;
    nodes.m_Nodes[0] = Scaling(1, 2, 5);
    S_COLLISION_SHAPE_DEF shape = Shape(COLLISION_PLANE, Scaling(3, 1, 2));
    S_COLLISION_BINDING binding = {&shape, &nodes, 1, {}};
    // The scales of offset and node would give rows of length 3, 2 and 10. They come out with
    // length 1, while the world translation of 7 is kept as it is.
    InitCollisionBindingMatrix(&binding, Translation(0, 0, 7));
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(std::sqrt(binding.saved.m[r][0] * binding.saved.m[r][0] + binding.saved.m[r][1] * binding.saved.m[r][1] +
                              binding.saved.m[r][2] * binding.saved.m[r][2]),
                    1.0f, 1e-6f);
    EXPECT_EQ(binding.saved.m[3][2], 7.0f);
    // The target matrix passes through the same rebuilding, so a scale of 4 does not reach the
    // motion's frames either.
    SMotion m(COLLISION_PLANE, binding.saved, Scaling(4, 4, 4));
    EXPECT_NEAR(m.motion.frames[m.motion.frameIndex].matrix.m[2][2], 1.0f, 1e-6f);
}

TEST(ClothCollisionTest, ShapesReachTheTargetAtTheLastSubstep)
{
    for (uint32_t n : {1u, 2u, 4u}) {
        S_MATRIX44 to;
        // The quaternion holds half the angle, so this is a turn of 1.2 about y. Position and
        // angle both advance evenly: after one of two substeps x is 4 and the angle 0.6.
        MatrixFromQuaternion(&to, S_VECTOR4{0, std::sin(0.6f), 0, std::cos(0.6f)});
        to.m[3][0] = 8;
        // The constructor must not advance the shape here, because the loop makes all n advances
        // itself.
        SMotion m(COLLISION_SPHERE, Identity(), to, n, false);
        for (uint32_t s = 1; s <= n; ++s) {
            AdvanceCollisionShape(&m.motion);
            const S_MATRIX44& cur = m.motion.frames[m.motion.frameIndex].matrix;
            EXPECT_NEAR(cur.m[3][0], 8.0f * float(s) / float(n), 1e-5f) << n << " " << s;
            EXPECT_NEAR(cur.m[0][2], -std::sin(1.2f * float(s) / float(n)), 1e-5f) << n << " " << s;
        }
        EXPECT_EQ(m.motion.stepsLeft, 0);
        // The last substep has to land on the target bit for bit, not on an interpolated value.
        // The same matrix is stored in the binding, from which a following step starts.
        EXPECT_EQ(std::memcmp(&m.motion.frames[m.motion.frameIndex].matrix, &to, sizeof(to)), 0);
        EXPECT_EQ(std::memcmp(&m.binding.saved, &to, sizeof(to)), 0);
    }
}

TEST(ClothCollisionTest, ADisabledBindingSitsTheStepOut)
{
    SMotion m(COLLISION_SPHERE, Identity(), Identity(), 1, false);
    m.binding.enabled = 0;
    S_MATRIX44 id = Identity();
    // Initialises the same motion again, now with the binding switched off. An inverse substep
    // time of -1 is how the motion records that it takes no part.
    InitCollisionMotion(&m.binding, 1, 1.0f, 100.0f, id, id, &m.motion, COLLISION_SPHERE);
    EXPECT_EQ(m.motion.invSubstepTime, -1.0f);
}

TEST(ClothCollisionTest, StaticPushOutsLeaveAlongTheDirection)
{
    SMotion sphere(COLLISION_SPHERE, Scaling(2, 2, 2), Scaling(2, 2, 2));
    S_VECTOR4 p = P(0, 0, 0);
    PushOutOfSphere(&p, S_VECTOR4{0, 0, 1, 0}, sphere.motion);
    EXPECT_NEAR(p.z, 2.0f, 1e-5f);

    SMotion cylinder(COLLISION_CYLINDER, Identity(), Identity());
    p = P(0.5f, 0, 0.5f);
    PushOutOfCylinder(&p, S_VECTOR4{0, 0, 1, 0}, cylinder.motion);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
    // Going along (1, 0.1, 0) the point would reach the side only at x = 10.9, but it meets the
    // cap at x = 1 after a tenth of the direction.
    p = P(0.9f, 0, 0);
    PushOutOfCylinder(&p, S_VECTOR4{1, 0.1f, 0, 0}, cylinder.motion);
    EXPECT_NEAR(p.x, 1.0f, 1e-5f) << "a path leaving through a cap stops on it";

    SMotion plane(COLLISION_PLANE, Identity(), Identity());
    p = P(0, 0, -1);
    PushOutOfPlane(&p, S_VECTOR4{0, 0, -1, 0}, plane.motion);
    EXPECT_NEAR(p.z, 0.0f, 1e-6f) << "a downward direction is reversed";
    p = P(0, 0, -1);
    // Turned up by 45 degrees, the direction gains one unit of height per unit of x, so climbing
    // from z = -1 to 0 also moves the point to x = 1.
    PushOutOfPlane(&p, S_VECTOR4{1, 0, 0, 0}, plane.motion);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    EXPECT_NEAR(p.x, 1.0f, 1e-3f) << "a flat direction is turned 45 degrees up";
    p = P(0, 0, -1);
    PushOutOfPlane(&p, S_VECTOR4{0, 0, 0, 0}, plane.motion);
    EXPECT_EQ(p.z, -1.0f) << "no direction, no push";
}

// The 81 particles have no springs or links between them, so this exercises collision alone. The
// run covers 480 steps of 1/240, two seconds, and the sheet starts 10 above the top of the sphere.
TEST(ClothCollisionTest, ASheetDroppedOntoASphereNeverSinksIntoIt)
{
    const float radius = 30.0f, h = 1.0f / 240.0f;
    SMotion sphere(COLLISION_SPHERE, Scaling(radius, radius, radius), Scaling(radius, radius, radius), 1, false);
    std::vector<S_VECTOR4> x, v(81, S_VECTOR4{0, 0, 0, 0}), p(81);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            x.push_back(P(-32.0f + 8.0f * float(i), 40.0f, -32.0f + 8.0f * float(j)));
    std::vector<S_PARTICLE_CONTACT> contacts(81);
    // Starts above any ratio that matters: the centre particle begins at 40 / 30, about 1.33, and
    // replaces it at once.
    float worst = 2.0f;
    for (int step = 0; step < 480; ++step) {
        for (size_t k = 0; k < x.size(); ++k) {
            v[k].y -= 980.0f * h;
            p[k] = Vec4Add(x[k], Vec4Scale(v[k], h));
        }
        InitCollisionMotion(&sphere.binding, 1, 1.0f, 240.0f, Identity(), Scaling(radius, radius, radius), &sphere.motion,
                            COLLISION_SPHERE);
        CollideClothParticles(0, 81, x.data(), p.data(), 1, &sphere.motion, 0.5f, contacts.data());
        for (size_t k = 0; k < x.size(); ++k) {
            // Velocity is taken from the corrected position, so a push out of the sphere also
            // removes the speed that led into it. Clearing w keeps the next prediction from
            // changing the position's w.
            v[k] = Vec4Scale(Vec4Sub(p[k], x[k]), 240.0f);
            v[k].w = 0.0f;
            x[k] = p[k];
            const float r = Vec3Length(x[k]) / radius;
            if (r < worst)
                worst = r;
        }
    }
    EXPECT_GT(worst, 0.999f) << "deepest particle at " << worst << " of the radius";
    EXPECT_LT(x[40].y, 40.0f) << "the sheet fell";
}

}  // namespace

}  // namespace CALYXO_TEST_FILE
