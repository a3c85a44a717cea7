// The picking geometry: segments and boxes with their spheres, and the ray, box and sphere tests
// as tables of cases.
#include "Client/Actor/Models/PickGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CALYXO_TEST_FILE {

namespace {

// Points carry w = 1 and directions w = 0, so a matrix with a translation moves the former and
// leaves the latter in place.
S_VECTOR4 P(float x, float y, float z)
{
    return {x, y, z, 1.0f};
}

S_VECTOR4 D(float x, float y, float z)
{
    return {x, y, z, 0.0f};
}

// The difference is (3, 4, 0), whose length is 5, so the half length is 2.5. For a box the two
// ends are opposite corners, and half the diagonal is the radius of the sphere around it: sqrt(12)
// / 2 = sqrt(3).
TEST(PickGeometryTest, ASegmentKnowsItsCentreAndHalfLength)
{
    CSegment s;
    s.Init(P(1, 2, 3), P(4, 6, 3));
    EXPECT_FLOAT_EQ(2.5f, s.vCentre.x);
    EXPECT_FLOAT_EQ(4.0f, s.vCentre.y);
    EXPECT_FLOAT_EQ(3.0f, s.vCentre.z);
    EXPECT_FLOAT_EQ(1.0f, s.vCentre.w);
    EXPECT_FLOAT_EQ(2.5f, s.fHalfLength);
    CSegment box;
    box.InitBox(P(-1, -1, -1), P(1, 1, 1));
    EXPECT_FLOAT_EQ(std::sqrt(3.0f), box.fHalfLength);
}

// With this matrix x becomes 10 + z and z becomes -x, so the old upper corner (2, 1, 1) lands on
// (11, 1, -2). Its z is now the smaller one, which is why the corners have to be sorted into a new
// minimum and maximum. The sphere is worked out again from the result: sizes 1, 1 and 2 give
// sqrt(6) / 2.
TEST(PickGeometryTest, ATransformedBoxBoundsItsEightTransformedCorners)
{
    CSegment box;
    box.InitBox(P(0, 0, 0), P(2, 1, 1));
    // A quarter turn about y (x goes to -z), then a move by (10, 0, 0).
    S_MATRIX44 m = {};
    m.m[0][2] = -1.0f;
    m.m[1][1] = 1.0f;
    m.m[2][0] = 1.0f;
    m.m[3][0] = 10.0f;
    m.m[3][3] = 1.0f;
    box.TransformBox(m);
    EXPECT_FLOAT_EQ(10.0f, box.vA.x);
    EXPECT_FLOAT_EQ(0.0f, box.vA.y);
    EXPECT_FLOAT_EQ(-2.0f, box.vA.z);
    EXPECT_FLOAT_EQ(11.0f, box.vB.x);
    EXPECT_FLOAT_EQ(1.0f, box.vB.y);
    EXPECT_FLOAT_EQ(0.0f, box.vB.z);
    EXPECT_FLOAT_EQ(10.5f, box.vCentre.x);
    EXPECT_FLOAT_EQ(-1.0f, box.vCentre.z);
    EXPECT_FLOAT_EQ(std::sqrt(6.0f) / 2.0f, box.fHalfLength);
}

// The radii are 1 and 3, so the limit is 4. At exactly 4 the spheres only touch, and that does not
// count.
TEST(PickGeometryTest, SpheresOverlapOnlyWhenCloserThanTheSumOfTheirRadii)
{
    struct Case {
        float distance;
        bool overlap;
    };
    const Case cases[] = {{3.0f, true}, {4.0f, false}, {5.0f, false}, {0.0f, true}};
    for (const Case& c : cases) {
        CSegment a, b;
        a.Init(P(-1, 0, 0), P(1, 0, 0));                         // radius 1
        b.Init(P(c.distance - 3, 0, 0), P(c.distance + 3, 0, 0)); // radius 3
        EXPECT_EQ(c.overlap, SpheresOverlap(a, b)) << c.distance;
    }
}

// The distance is measured to the nearest point of the box, and here touching does count, unlike
// between two spheres. A centre inside the box has distance 0 and overlaps even with radius 0.
TEST(PickGeometryTest, ASphereTouchingABoxCornerOverlapsIt)
{
    struct Case {
        S_VECTOR4 centre;
        float radius;
        bool overlap;
    };
    const Case cases[] = {
        {P(3, 4, 0), 5.0f, true},      // distance 5 to the corner (0, 0, 0) exactly
        {P(3, 4, 0), 4.99f, false},
        {P(3, 4, 12), 13.0f, true},    // 3-4-12-13 to the corner
        {P(-2, -2, 2), 2.0f, true},    // touching the face z = 0
        {P(-5, -5, -5), 0.0f, true},   // inside
        {P(-3, 5, 0), 4.9f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.overlap, BoxSphereOverlap(c.centre, c.radius, P(-10, -10, -10), P(0, 0, 0)))
            << c.centre.x << "," << c.centre.y << "," << c.centre.z;
}

// The ray is inside the box once it has entered the slabs of all three axes, so the latest entry
// decides. From (-5, 0, 0) along (1, 0, 2), x enters at 4 and z at 5, which gives z = 10 at x = 0.
// Along (1, 0, 1), z enters at 10, when x is already 5 and past the box.
TEST(PickGeometryTest, ARayMeetsABoxOnTheFaceOfItsLargestEntryParameter)
{
    struct Case {
        S_VECTOR4 origin, direction;
        bool hit;
        S_VECTOR4 point;
    };
    const S_VECTOR4 lo = P(-1, -1, 10), hi = P(1, 1, 12);
    const Case cases[] = {
        {P(0, 0, 0), D(0, 0, 1), true, P(0, 0, 10)},
        {P(0.5f, -0.5f, 11), D(0, 0, 1), true, P(0.5f, -0.5f, 11)},   // starts inside: the origin
        {P(0.5f, -0.5f, 11), D(1, 1, 1), true, P(0.5f, -0.5f, 11)},
        {P(2, 0, 0), D(0, 0, 1), false, {}},                          // parallel to the x faces, outside
        {P(0, 0, 20), D(0, 0, 1), false, {}},                         // pointing away
        {P(-5, 0, 11), D(2, 0, 0), true, P(-1, 0, 11)},               // direction not normalised
        {P(-5, 0, 0), D(1, 0, 2), true, P(0, 0, 10)},                 // z entry, x is inside by then
        {P(-5, 0, 0), D(1, 0, 1), false, {}},                         // passes beside the box
        {P(0, 5, 11), D(0, -1, 0), true, P(0, 1, 11)},
    };
    for (const Case& c : cases) {
        S_VECTOR4 hit = {};
        ASSERT_EQ(c.hit, IntersectRayBox({c.origin, c.direction}, lo, hi, hit))
            << c.origin.x << "," << c.origin.y << "," << c.origin.z;
        // The point is compared for hits alone.
        if (c.hit) {
            EXPECT_FLOAT_EQ(c.point.x, hit.x);
            EXPECT_FLOAT_EQ(c.point.y, hit.y);
            EXPECT_FLOAT_EQ(c.point.z, hit.z);
        }
    }
}

// The larger root comes first. Along z the surface lies 20 either side of 100, which gives 120 and
// 80, and a direction twice as long halves both. From inside, one root is negative and the ray
// still hits. With both negative the ellipsoid is behind the origin and the call reports a miss.
TEST(PickGeometryTest, ARayMeetsAnEllipsoidAtTheRootsOfItsQuadratic)
{
    struct Case {
        S_VECTOR4 origin, direction;
        bool hit;
        float root1, root2;
    };
    const S_VECTOR4 centre = P(0, 0, 100), half = D(5, 10, 20);
    const Case cases[] = {
        {P(0, 0, 0), D(0, 0, 1), true, 120.0f, 80.0f},
        {P(0, 0, 0), D(0, 0, 2), true, 60.0f, 40.0f}, // in units of the direction's length
        {P(0, 0, 100), D(0, 1, 0), true, 10.0f, -10.0f},
        {P(0, 0, 200), D(0, 0, 1), false, -80.0f, -120.0f},
        {P(6, 0, 0), D(0, 0, 1), false, 0.0f, 0.0f},
        {P(0, 0, 0), D(0, 0, 0), false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // The roots start at -1 so that the zeros expected for a ray without a solution, or
        // without a direction, are known to be written by the call. They are checked for misses as
        // well, because a miss behind the origin still reports its roots.
        float r1 = -1.0f, r2 = -1.0f;
        EXPECT_EQ(c.hit, IntersectRayEllipsoid({c.origin, c.direction}, centre, half, r1, r2)) << c.origin.x;
        EXPECT_NEAR(c.root1, r1, 1e-3f);
        EXPECT_NEAR(c.root2, r2, 1e-3f);
    }
}

TEST(PickGeometryTest, ATriangleSeenFromBehindIsMissedOnlyWithCulling)
{
    const S_VECTOR4 p0 = P(0, 0, 5), p1 = P(1, 0, 5), p2 = P(0, 1, 5);
    struct Case {
        S_VECTOR4 origin, direction;
        bool cull;
        bool hit;
        float t, u, v;
    };
    const Case cases[] = {
        {P(0.25f, 0.5f, 0), D(0, 0, 1), true, true, 5.0f, 0.5f, 0.25f},   // facing the ray
        {P(0.25f, 0.5f, 0), D(0, 0, 1), false, true, 5.0f, 0.5f, 0.25f},
        {P(0.25f, 0.5f, 10), D(0, 0, -1), true, false, 0, 0, 0},          // from behind
        {P(0.25f, 0.5f, 10), D(0, 0, -1), false, true, 5.0f, 0.5f, 0.25f},
        {P(0.75f, 0.5f, 0), D(0, 0, 1), true, false, 0, 0, 0},            // outside the edge
        {P(0.25f, 0.5f, 0), D(1, 0, 0), false, false, 0, 0, 0},           // parallel
        {P(0.25f, 0.5f, 10), D(0, 0, 1), true, true, -5.0f, 0.5f, 0.25f}, // behind the origin
    };
    for (const Case& c : cases) {
        float t = 0, u = 0, v = 0;
        ASSERT_EQ(c.hit, IntersectRayTriangle({c.origin, c.direction}, p0, p1, p2, c.cull, t, u, v))
            << c.origin.x << "," << c.origin.z << " cull " << c.cull;
        if (c.hit) {
            EXPECT_FLOAT_EQ(c.t, t);
            EXPECT_FLOAT_EQ(c.u, u); // weight of p2
            EXPECT_FLOAT_EQ(c.v, v); // weight of p1
        }
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
