// Curve segments and spline paths: the curve through its points, the timing walk and its safe
// limits, and the ring of three segments the server's points keep filling.
#include "Client/Actor/CharacterTestSupport.h"
#include "Client/Actor/PlacedObjectsTestSupport.h"

#include <cmath>

#include "Client/Actor/MobileActor/CurveSegment.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/MobileActor/SplinePath.h"

namespace CALYXO_TEST_FILE {

namespace {

S_VECTOR4 P(float x, float z)
{
    return {x, 0.0f, z, 1.0f};
}

// Four evenly spaced points on the x axis: the segment runs from x = 100 to x = 200.
CCurveSegment Straight(uint16_t startSpeed, uint16_t cornerSpeed, int32_t profile)
{
    CCurveSegment s;
    s.Init(P(0, 0), P(100, 0), P(200, 0), P(300, 0));
    s.BuildTiming(startSpeed, cornerSpeed, 100, 1, profile);
    return s;
}

// Five points in thousandths along x, 100 units apart, with the given flags.
S_SPLINE_PATH_START Start(uint8_t flags)
{
    S_SPLINE_PATH_START start = {};
    for (int i = 0; i < 5; ++i)
        start.anPoints[i][0] = i * 100000;
    start.anParameters[0] = 50;
    start.anParameters[1] = 50;
    start.anParameters[2] = 100;
    start.anParameters[3] = 1;
    start.nFlags = flags;
    return start;
}

TEST(CurveSegmentTest, TheCurveRunsFromTheSecondPointToTheThird)
{
    CCurveSegment s;
    s.Init(P(0, 0), P(100, 0), P(200, 50), P(300, 50));
    EXPECT_NEAR(100.0f, s.PointAt(0.0f).x, 1e-3f);
    EXPECT_NEAR(0.0f, s.PointAt(0.0f).z, 1e-3f);
    EXPECT_NEAR(200.0f, s.PointAt(1.0f).x, 1e-3f);
    EXPECT_NEAR(50.0f, s.PointAt(1.0f).z, 1e-3f);
    // The tangent at the start points from the first point to the third, halved.
    EXPECT_NEAR(100.0f, s.TangentAt(0.0f).x, 1e-3f);
    EXPECT_NEAR(25.0f, s.TangentAt(0.0f).z, 1e-3f);
}

TEST(CurveSegmentTest, AStraightSegmentHasNoCurvature)
{
    const CCurveSegment s = Straight(50, 50, 1);
    for (float t : {0.0f, 0.5f, 1.0f})
        EXPECT_NEAR(0.0f, s.Curvature(t), 1e-6f) << t;
}

TEST(CurveSegmentTest, AConstantProfileWalksTheSegmentAtItsStartSpeed)
{
    // 100 units at 50 units a second.
    const CCurveSegment s = Straight(50, 50, 1);
    EXPECT_NEAR(2.0f, s.GetDuration(), 1.0f / 60.0f);
    for (int i = 1; i < CCurveSegment::kMarks; ++i)
        EXPECT_LT(s.GetMark(i - 1), s.GetMark(i)) << i;
    EXPECT_NEAR(0.5f, s.ParamAtTime(1.0f), 0.01f);
}

TEST(CurveSegmentTest, ParamAtTimeIsExactlyOnePastTheLastMark)
{
    const CCurveSegment s = Straight(50, 50, 1);
    EXPECT_EQ(1.0f, s.ParamAtTime(s.GetDuration() + 0.001f));
    EXPECT_EQ(1.0f, s.ParamAtTime(1000.0f));
    EXPECT_EQ(0.0f, s.ParamAtTime(0.0f));
}

TEST(CurveSegmentTest, ASegmentStartingFromRestTakesLongerThanAConstantOne)
{
    EXPECT_GT(Straight(50, 10, 0).GetDuration(), Straight(50, 10, 1).GetDuration());
}

TEST(CurveSegmentTest, ZeroSpeedsAndAPointCurveEndTheTimingWalk)
{
    struct Case {
        S_VECTOR4 points[4];
        uint16_t startSpeed, cornerSpeed, limit;
        int32_t profile;
    };
    const Case cases[] = {
        // A segment of no length: every chord is empty and takes no time.
        {{P(5, 5), P(5, 5), P(5, 5), P(5, 5)}, 50, 50, 100, 1},
        // Zero speeds and limit count as one; a long segment ends at the step cap.
        {{P(0, 0), P(100000, 0), P(200000, 0), P(300000, 0)}, 0, 0, 0, 1},
        {{P(0, 0), P(100, 0), P(200, 0), P(300, 0)}, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        CCurveSegment s;
        s.Init(c.points[0], c.points[1], c.points[2], c.points[3]);
        s.BuildTiming(c.startSpeed, c.cornerSpeed, c.limit, 1, c.profile);
        EXPECT_TRUE(std::isfinite(s.GetDuration()));
        EXPECT_LE(s.GetDuration(), CCurveSegment::kMaxSteps / 60.0f + 0.001f);
        for (int i = 1; i < CCurveSegment::kMarks; ++i)
            EXPECT_LE(s.GetMark(i - 1), s.GetMark(i)) << i;
        const float t = s.ParamAtTime(0.5f * s.GetDuration());
        EXPECT_TRUE(std::isfinite(t));
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 1.0f);
    }
}

TEST(SplinePathTest, APathStartingFromRestWaitsForTheServer)
{
    struct Case {
        uint8_t flags;
        int32_t state;
    };
    // Bit 1: segment 0 starts from rest; bit 2: it slows down; neither: constant.
    const Case cases[] = {{0x02, CSplinePath::kWaiting}, {0x04, CSplinePath::kRunning}, {0x00, CSplinePath::kRunning}};
    for (const Case& c : cases) {
        CSplinePath path(nullptr);
        S_SPLINE_PATH_START start = Start(c.flags);
        start.nTimeTenths = 5;
        path.Init(start);
        EXPECT_EQ(c.state, path.GetState()) << int(c.flags);
        EXPECT_FLOAT_EQ(c.state == CSplinePath::kWaiting ? 0.0f : 0.5f, path.GetTime()) << int(c.flags);
        path.Update(0.25f);
        EXPECT_FLOAT_EQ(c.state == CSplinePath::kWaiting ? 0.0f : 0.75f, path.GetTime()) << int(c.flags);
    }
    CSplinePath path(nullptr);
    path.Init(Start(0x02));
    path.Update(0.5f);
    EXPECT_FLOAT_EQ(0.0f, path.GetTime());
    path.SetRunning();
    path.Update(0.5f);
    EXPECT_FLOAT_EQ(0.5f, path.GetTime());
}

TEST(SplinePathTest, TheSecondPointBeforeTheFirstSegmentEndsCatchesTheReadIndex)
{
    CSplinePath path(nullptr);
    path.Init(Start(0));
    path.Update(0.5f);
    path.AddPoint(500000, 0, 0, 1);
    EXPECT_EQ(2, path.GetWriteIndex());
    EXPECT_EQ(0, path.GetReadIndex());
    path.AddPoint(600000, 0, 0, 1);
    EXPECT_EQ(0, path.GetWriteIndex());
    EXPECT_EQ(1, path.GetReadIndex());
    EXPECT_FLOAT_EQ(0.0f, path.GetTime());
    const float next = path.GetSegment(2).GetDuration();
    const float current = path.GetSegment(1).GetDuration();
    ASSERT_GT(next, 0.0f);
    EXPECT_FLOAT_EQ((next + current) / next, path.GetSpeed());
}

TEST(SplinePathTest, AWalkerLeavesTheSegmentForTheNextAtItsDuration)
{
    CSplinePath path(nullptr);
    path.Init(Start(0));
    const float first = path.GetSegment(0).GetDuration();
    path.Update(first + 0.1f);
    EXPECT_EQ(1, path.GetReadIndex());
    EXPECT_NEAR(0.1f, path.GetTime(), 1e-4f);
    // On segment 1, from x = 200 units onward.
    EXPECT_GT(path.GetPoint().x, 200.0f);
}

// A character walking a path: its drawn model goes with it along the curve.
class SplineWalkerModelTest : public CActorTaskFixture {
protected:
    void SetUp() override
    {
        CActorTaskFixture::SetUp();
        AddWithModel(m_Walker);
    }

    CPlayerCharacter m_Walker{static_cast<int32_t>(0x81000400u)};
    CFakePlacedObjects m_Objects;
};

TEST_F(SplineWalkerModelTest, TheModelTakesThePathsPointFacingAndUprightAndTheCollisionBlockFollows)
{
    // A straight path along +x that has begun: every update moves the model with the actor.
    CSplinePath path(&m_Walker);
    path.Init(Start(0));
    const CActorModel& model = *m_Walker.GetModel();
    for (float step : {0.5f, 0.5f, 0.25f}) {
        path.Update(step);
        const S_VECTOR4 on = path.GetPoint();
        EXPECT_FLOAT_EQ(on.x, model.m_vPosition.x);
        EXPECT_FLOAT_EQ(on.z, model.m_vPosition.z);
        EXPECT_FLOAT_EQ(1.0f, model.m_vPosition.w);
        EXPECT_NEAR(1.0f, model.m_vFacing.x, 1e-4f);
        EXPECT_NEAR(0.0f, model.m_vFacing.z, 1e-4f);
        EXPECT_NEAR(1.0f, model.m_vUp.y, 1e-4f);
        // Heading -45 faces +x: the block turns by a quarter.
        EXPECT_EQ(-45, m_Walker.m_nHeading);
        ASSERT_FALSE(m_Objects.moves.empty());
        const std::array<float, 5>& moved = m_Objects.moves.back();
        EXPECT_EQ(static_cast<float>(m_Walker.GetId()), moved[0]);
        EXPECT_FLOAT_EQ(on.x, moved[1]);
        EXPECT_NEAR(3.14159265f / 2.0f, moved[4], 1e-5f);
    }
    EXPECT_GT(model.m_vPosition.x, 150.0f) << "the model did not leave the path's start";
    EXPECT_EQ(3u, m_Objects.moves.size());
}

// The heading byte is the tangent's direction truncated to whole units with no fraction left
// over: along a diagonal that gives -23 (not -22.5 kept as -22 and a half), and the collision
// block turns by the byte.
TEST_F(SplineWalkerModelTest, TheHeadingByteIsTheTangentsDirectionTruncatedWithNoFraction)
{
    struct Case {
        const char* name;
        int32_t dx, dz;   // the path's direction
        int8_t heading;
    };
    const Case cases[] = {
        {"+x", 1, 0, -45},
        {"+x +z", 1, 1, -23},
        {"-x -z", -1, -1, 68},
        {"-x +z", -1, 1, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Walker.m_fHeadingFraction = 0.25f;   // left from an earlier turn
        S_SPLINE_PATH_START start = Start(0);
        for (int i = 0; i < 5; ++i) {
            start.anPoints[i][0] = c.dx * i * 100000;
            start.anPoints[i][2] = c.dz * i * 100000;
        }
        CSplinePath path(&m_Walker);
        path.Init(start);
        path.Update(0.5f);
        EXPECT_EQ(c.heading, m_Walker.m_nHeading);
        EXPECT_EQ(0.0f, m_Walker.m_fHeadingFraction);
        ASSERT_FALSE(m_Objects.moves.empty());
        EXPECT_NEAR(-c.heading * 3.14159265f / 90.0f, m_Objects.moves.back()[4], 1e-5f);
    }
}

TEST_F(SplineWalkerModelTest, SyncingAnActorPlacesItsModelWithTheHeadingsFacing)
{
    struct Case {
        int8_t heading;
        float fraction;
        float x, z;   // the facing
    };
    const Case cases[] = {{0, 0.0f, 0.0f, 1.0f}, {-45, 0.0f, 1.0f, 0.0f}, {45, 0.0f, -1.0f, 0.0f}, {-22, -0.5f, 0.70711f, 0.70711f}};
    for (const Case& c : cases) {
        m_Walker.m_Position = {12000, 3500, -7000};
        m_Walker.m_nHeading = c.heading;
        m_Walker.m_fHeadingFraction = c.fraction;
        m_Walker.SyncModel();
        const CActorModel& model = *m_Walker.GetModel();
        EXPECT_FLOAT_EQ(12.0f, model.m_vPosition.x) << int(c.heading);
        EXPECT_FLOAT_EQ(3.5f, model.m_vPosition.y) << int(c.heading);
        EXPECT_FLOAT_EQ(-7.0f, model.m_vPosition.z) << int(c.heading);
        EXPECT_NEAR(c.x, model.m_vFacing.x, 1e-4f) << int(c.heading);
        EXPECT_NEAR(c.z, model.m_vFacing.z, 1e-4f) << int(c.heading);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
