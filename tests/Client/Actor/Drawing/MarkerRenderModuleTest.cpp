// The marker module's choices against a recording host: which marker model is drawn for the
// target and the selection, where and how large, the head markers' types and their one draw,
// and the target record's classification of ids.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "Client/Actor/Actor.h"
#include "Client/Actor/Drawing/MarkerRenderModule.h"
#include "Client/Actor/PlayerController/TargetRecord.h"

namespace CALYXO_TEST_FILE {

namespace {

// One recorded DrawMarker call. The field order must match the braced list that the recording host
// pushes, since the values are assigned by position.
struct S_DRAWN_MARKER {
    int32_t instance;
    S_MATRIX44 matrix;
    int32_t lights;
    int16_t state;
};

// Answers the module's questions from public fields that a test sets, and logs what the module
// draws. The log is not emptied between frames, so a test that looks at one frame clears drawn
// first.
class CRecordingMarkerHost : public IMarkerHost {
public:
    bool LoadMarkers() override { return loads; }
    void ReleaseMarkers() override { ++releases; }
    // The range test comes before the lookup, so an instance outside 0 to 8 reads as not loaded
    // instead of indexing past the array.
    bool IsMarkerLoaded(int32_t instance) override { return instance >= 0 && instance < 9 && loaded[instance]; }
    void DrawMarker(int32_t instance, const S_MATRIX44& matrix, int32_t lightSet, int16_t state, int32_t) override
    {
        drawn.push_back({instance, matrix, lightSet, state});
    }
    bool GetCameraEye(int32_t, S_VECTOR4& out) override
    {
        out = eye;
        return true;
    }
    const S_TARGET* GetTarget(int which) override { return which == 0 ? &target : &selection; }
    CActor* FindActor(int32_t id) override
    {
        auto it = actors.find(id);
        return it == actors.end() ? nullptr : it->second.get();
    }
    bool GetCharacterMarkerPoint(int32_t id, S_VECTOR4& point) override
    {
        // An id without an entry plays the part of a character whose model is missing or out of
        // view; erasing the entry is enough to script that.
        auto it = markerPoints.find(id);
        if (it == markerPoints.end())
            return false;
        point = it->second;
        return true;
    }
    bool GetObjectBoxHeight(const CActor&, float& height) override
    {
        // The height is written even when the answer is false, so a module that ignored the return
        // value would still place a marker and be caught. The ground point below works the same
        // way.
        height = boxHeight;
        return hasBoxHeight;
    }
    bool GetPendingGroundPoint(S_VECTOR4& point) override
    {
        point = groundPoint;
        return hasGroundPoint;
    }
    float GetFrameDelta() override { return dt; }

    CActor& AddActor(int32_t kind, int32_t id)
    {
        // Adding an id again replaces its actor, which destroys the old one and makes earlier
        // references to it invalid. Looping tests count on this to start each pass with a fresh
        // actor.
        actors[id] = std::make_unique<CActor>(kind, id);
        return *actors[id];
    }

    bool loads = true;
    int releases = 0;
    bool loaded[9] = {true, true, true, true, true, true, true, true, true};
    std::vector<S_DRAWN_MARKER> drawn;
    S_VECTOR4 eye = {0.0f, 0.0f, 0.0f, 1.0f};
    S_TARGET target;
    S_TARGET selection;
    std::map<int32_t, std::unique_ptr<CActor>> actors;
    std::map<int32_t, S_VECTOR4> markerPoints;
    float boxHeight = 0.0f;
    bool hasBoxHeight = false;
    S_VECTOR4 groundPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    bool hasGroundPoint = false;
    // With a zero step neither the turn angle nor the bob moves, so tests that leave it alone see
    // unrotated markers.
    float dt = 0.0f;
};

constexpr int32_t kCharacterId = 1234;
constexpr int32_t kOtherCharacterId = 5678;
// An object id: (id & 0xB0000000) == 0xA0000000, id class 0x120 (not 324..326 or 336).
constexpr int32_t kObjectId = static_cast<int32_t>(0xA0000010u);

// Recovers the uniform scale from the first matrix row. A turn about the vertical axis makes that
// row (s cos a, 0, ±s sin a), whose length is s at any angle.
float Scale(const S_MATRIX44& m)
{
    return std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][2] * m.m[0][2]);
}

class MarkerRenderModuleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Module.Init()); }

    // A character target (the current target) with its model's marker point.
    void TargetCharacter(int32_t id, const S_VECTOR4& point, int32_t relation = 0)
    {
        m_Host.AddActor(2, id).m_nRelation = relation;
        m_Host.target.Set(id);
        m_Host.markerPoints[id] = point;
    }

    // The host is declared before the module because the module is built on a reference to it;
    // members are also destroyed in reverse, so the host outlives the module.
    CRecordingMarkerHost m_Host;
    CGameMarkerRenderModule m_Module{m_Host};
};

TEST_F(MarkerRenderModuleTest, ScalesMarkersFromHalfAtTheEyeToTwelveAndAHalfAt40000Units)
{
    // The scale is linear, 0.5 + 12 x distance / 40000: at 1000 units that is 0.5 + 0.3 = 0.8, and
    // at 20000 it is 0.5 + 6 = 6.5.
    const struct {
        float distance;
        float scale;
    } cases[] = {{0.0f, 0.5f}, {40000.0f, 12.5f}, {20000.0f, 6.5f}, {1000.0f, 0.8f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(c.scale, CGameMarkerRenderModule::MarkerScale(c.distance), 1e-4f) << c.distance;
        m_Host.drawn.clear();
        m_Host.markerPoints.clear();
        // The eye stays at the origin, so a point this far down the z axis lies at exactly the
        // case's distance, and the drawn marker can be checked against the static function.
        TargetCharacter(kCharacterId, {0.0f, 0.0f, -c.distance, 1.0f});
        m_Module.DrawMarkers(0);
        ASSERT_EQ(1u, m_Host.drawn.size()) << c.distance;
        EXPECT_NEAR(c.scale, Scale(m_Host.drawn[0].matrix), 1e-3f) << c.distance;
        EXPECT_FLOAT_EQ(-c.distance, m_Host.drawn[0].matrix.m[3][2]);
    }
}

TEST_F(MarkerRenderModuleTest, TargetMarkerModelFollowsEngagedWordThenHostility)
{
    // The engaged word outranks the relation: both rows with 1 expect the engaged marker, hostile
    // or not. With 0, relations 2 and 3 pick the hostile model and relation 0 the plain one.
    const struct {
        int32_t engaged;
        int32_t relation;
        int32_t instance;
    } cases[] = {{0, 0, MARKER_OTHER_TARGET}, {0, 2, MARKER_HOSTILE_TARGET}, {0, 3, MARKER_HOSTILE_TARGET},
                 {1, 2, MARKER_ENGAGED_TARGET}, {1, 0, MARKER_ENGAGED_TARGET}};
    for (const auto& c : cases) {
        m_Host.drawn.clear();
        TargetCharacter(kCharacterId, {0.0f, 200.0f, -500.0f, 1.0f}, c.relation);
        // Written on each pass, after the target is set, so a value from the previous case cannot
        // leak into this one.
        m_Host.target.nEngaged = c.engaged;
        m_Module.DrawMarkers(0);
        ASSERT_EQ(1u, m_Host.drawn.size());
        EXPECT_EQ(c.instance, m_Host.drawn[0].instance) << c.engaged << " " << c.relation;
        EXPECT_EQ(MARKER_LIGHTS_TARGET, m_Host.drawn[0].lights);
        EXPECT_EQ(kMarkerStateValue, m_Host.drawn[0].state);
    }
}

TEST_F(MarkerRenderModuleTest, SelectedTargetShowsOnlyTheSelectionMarker)
{
    // Relation 2 would give the hostile marker if the target were not also the selection, so a
    // single selection marker shows that the target's own was suppressed and not merely drawn
    // alike.
    TargetCharacter(kCharacterId, {10.0f, 200.0f, -500.0f, 1.0f}, 2);
    m_Host.selection.Set(kCharacterId);
    m_Module.DrawMarkers(0);
    ASSERT_EQ(1u, m_Host.drawn.size());
    EXPECT_EQ(MARKER_SELECTION, m_Host.drawn[0].instance);
    EXPECT_FLOAT_EQ(10.0f, m_Host.drawn[0].matrix.m[3][0]);

    // A different selection leaves the target its own marker.
    m_Host.drawn.clear();
    m_Host.AddActor(2, kOtherCharacterId);
    m_Host.markerPoints[kOtherCharacterId] = {90.0f, 200.0f, -500.0f, 1.0f};
    m_Host.selection.Set(kOtherCharacterId);
    m_Module.DrawMarkers(0);
    // The order is checked too: the target's marker is drawn before the selection's.
    ASSERT_EQ(2u, m_Host.drawn.size());
    EXPECT_EQ(MARKER_HOSTILE_TARGET, m_Host.drawn[0].instance);
    EXPECT_EQ(MARKER_SELECTION, m_Host.drawn[1].instance);
}

// Each condition is taken away alone and restored before the next, so every empty result has one
// cause. The log needs no clearing because nothing is ever drawn.
TEST_F(MarkerRenderModuleTest, DrawsNoTargetMarkerWithoutActorModelInViewOrLoadedModel)
{
    TargetCharacter(kCharacterId, {0.0f, 0.0f, -100.0f, 1.0f});
    m_Host.markerPoints.clear(); // the model is missing or out of view
    m_Module.DrawMarkers(0);
    EXPECT_TRUE(m_Host.drawn.empty());

    m_Host.markerPoints[kCharacterId] = {0.0f, 0.0f, -100.0f, 1.0f};
    m_Host.loaded[MARKER_OTHER_TARGET] = false;
    m_Module.DrawMarkers(0);
    EXPECT_TRUE(m_Host.drawn.empty());

    m_Host.loaded[MARKER_OTHER_TARGET] = true;
    m_Host.actors.clear();
    m_Module.DrawMarkers(0);
    EXPECT_TRUE(m_Host.drawn.empty());
}

TEST_F(MarkerRenderModuleTest, PlacesObjectTargetMarkersByActorKind)
{
    // The actors keep their default position, so the eye is 1000 units away along z.
    m_Host.eye = {0.0f, 0.0f, 1000.0f, 1.0f};
    m_Host.boxHeight = 80.0f;
    m_Host.hasBoxHeight = true;
    // A box height is on offer in every row, so the zero y of kinds 4, 8 and 7 shows that they
    // ignore it. For the marked row f is 0.025, the extra rise is 1.6 x 25 = 40 and y becomes 120.
    // The distance has to be taken before the box height is added: from y = 80 it would be about
    // 1003.2, and the result would miss the tolerance by far.
    const struct {
        int32_t kind;
        uint32_t flags;
        S_VECTOR4 expected;
    } cases[] = {
        {4, 0, {0.0f, 0.0f, 0.0f, 1.0f}},
        {8, 0, {0.0f, 0.0f, 0.0f, 1.0f}},
        {7, 0, {0.0f, 0.0f, 500.0f, 1.0f}}, // 500 units towards the eye
        {6, 0, {0.0f, 80.0f, 0.0f, 1.0f}},  // raised by the box height
        // Marked: raised again by (1 - f + 25 f) x 25 with f = 1000 x 0.000025.
        {6, ACTOR_FLAG_MARKED, {0.0f, 80.0f + (1.0f + 24.0f * 0.025f) * 25.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        m_Host.drawn.clear();
        m_Host.actors.clear();
        m_Host.AddActor(c.kind, kObjectId).m_nFlags = c.flags;
        m_Host.target.Set(kObjectId);
        // Guards the premise: an id classified as a character would be placed by its marker point,
        // and the cases would no longer test the placement by kind.
        ASSERT_EQ(TARGET_TYPE_OBJECT, m_Host.target.nType);
        m_Module.DrawMarkers(0);
        ASSERT_EQ(1u, m_Host.drawn.size()) << c.kind;
        EXPECT_NEAR(c.expected.x, m_Host.drawn[0].matrix.m[3][0], 1e-3f) << c.kind;
        EXPECT_NEAR(c.expected.y, m_Host.drawn[0].matrix.m[3][1], 1e-3f) << c.kind;
        EXPECT_NEAR(c.expected.z, m_Host.drawn[0].matrix.m[3][2], 1e-3f) << c.kind;
    }
    // Without the object's box height the marker is skipped.
    m_Host.hasBoxHeight = false;
    // The marked kind 6 actor of the last case is still the target, and its placement depends on
    // the box height.
    m_Host.drawn.clear();
    m_Module.DrawMarkers(0);
    EXPECT_TRUE(m_Host.drawn.empty());
}

TEST_F(MarkerRenderModuleTest, RefusesHeadMarkerTypesOutsideOneToFour)
{
    // The types do not map to instances in order: 1, 2 and 3 run backwards over 7, 6 and 5, while
    // 4 gives 8.
    const struct {
        int32_t type;
        bool accepted;
        int32_t instance;
    } cases[] = {{0, false, -1}, {1, true, 7}, {2, true, 6}, {3, true, 5}, {4, true, 8}, {5, false, -1}, {-1, false, -1}};
    for (const auto& c : cases) {
        m_Host.drawn.clear();
        EXPECT_EQ(c.accepted, m_Module.AddHeadMarker(c.type, {1.0f, 2.0f, 3.0f, 1.0f})) << c.type;
        // Drawing also empties the pending list, so each case starts without markers from the one
        // before.
        m_Module.DrawMarkers(0);
        ASSERT_EQ(c.accepted ? 1u : 0u, m_Host.drawn.size()) << c.type;
        if (c.accepted) {
            EXPECT_EQ(c.instance, m_Host.drawn[0].instance);
            EXPECT_EQ(MARKER_LIGHTS_HEAD, m_Host.drawn[0].lights);
            EXPECT_EQ(kHeadMarkerStateValue, m_Host.drawn[0].state);
            // The size is fixed at 2; scaling by distance would give about 0.5 this close to the
            // eye.
            EXPECT_NEAR(2.0f, Scale(m_Host.drawn[0].matrix), 1e-5f);
        }
    }
}

TEST_F(MarkerRenderModuleTest, HeadMarkerAddedAfterADrawIsDrawnOnceInTheNextFrame)
{
    m_Module.DrawMarkers(0); // this frame's draw is over
    ASSERT_TRUE(m_Module.AddHeadMarker(2, {5.0f, 6.0f, 7.0f, 1.0f}));
    EXPECT_TRUE(m_Host.drawn.empty());
    m_Module.DrawMarkers(0);
    ASSERT_EQ(1u, m_Host.drawn.size());
    EXPECT_FLOAT_EQ(6.0f, m_Host.drawn[0].matrix.m[3][1]);
    // The log is kept from the previous draw, so a count that stays at 1 means this frame added
    // nothing.
    m_Module.DrawMarkers(0);
    EXPECT_EQ(1u, m_Host.drawn.size()) << "a head marker lives for one draw";
}

TEST_F(MarkerRenderModuleTest, HeadMarkerListIsCappedAndEmptiedEvenWhenNothingCanDraw)
{
    for (int i = 0; i < kMaxHeadMarkers; ++i)
        ASSERT_TRUE(m_Module.AddHeadMarker(1, {0.0f, 0.0f, 0.0f, 1.0f}));
    // A full list refuses the newcomer and keeps the markers already queued.
    EXPECT_FALSE(m_Module.AddHeadMarker(1, {0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(static_cast<size_t>(kMaxHeadMarkers), m_Module.GetPendingHeadMarkers().size());
    m_Host.loaded[MARKER_HEAD_FIRST + 1] = false; // one head model missing: none is drawn
    m_Module.DrawMarkers(0);
    EXPECT_TRUE(m_Host.drawn.empty());
    // If the list were kept when nothing can be drawn, it would stay full and refuse later
    // markers.
    EXPECT_TRUE(m_Module.GetPendingHeadMarkers().empty());
}

TEST_F(MarkerRenderModuleTest, TurnAngleAdvancesAQuarterTurnPerSecondAndRestartsPastHalfATurn)
{
    TargetCharacter(kCharacterId, {0.0f, 0.0f, 0.0f, 1.0f});
    m_Host.dt = 1.0f;
    m_Module.DrawMarkers(0);
    // Two quarter turns land on half a turn, which is not yet past the limit, so the angle stands.
    EXPECT_NEAR(1.5707964f, m_Module.GetTurnAngle(), 1e-6f);
    m_Module.DrawMarkers(0);
    EXPECT_NEAR(3.1415928f, m_Module.GetTurnAngle(), 1e-6f);
    m_Module.DrawMarkers(0);
    // The third step would reach three quarters of a turn. The angle then goes back to exactly 0
    // and does not carry the excess over.
    EXPECT_EQ(0.0f, m_Module.GetTurnAngle());
    // Marker and eye are both at the origin, so the scale is 0.5 and this element is 0.5 x cos 0.
    EXPECT_NEAR(0.5f, m_Host.drawn.back().matrix.m[0][0], 1e-6f) << "no rotation at angle 0";
}

TEST_F(MarkerRenderModuleTest, GroundPointMarkerBobsAboveThePendingPoint)
{
    m_Host.hasGroundPoint = true;
    m_Host.groundPoint = {100.0f, 10.0f, 200.0f, 1.0f};
    m_Host.dt = 0.25f; // 30 units of phase a step
    // The phase runs 30, 60 (turned to -60), -30, 0, 30: the marker stands |phase| higher.
    const float expected[] = {30.0f, 60.0f, 30.0f, 0.0f, 30.0f};
    // The phase carries over from pass to pass, so the expected values hold only in this order.
    // The heights come to 60, 90, 60, 30 and 60.
    for (float e : expected) {
        m_Host.drawn.clear();
        m_Module.DrawMarkers(0);
        ASSERT_EQ(1u, m_Host.drawn.size());
        EXPECT_EQ(MARKER_GROUND_POINT, m_Host.drawn[0].instance);
        EXPECT_EQ(MARKER_LIGHTS_GROUND, m_Host.drawn[0].lights);
        EXPECT_FLOAT_EQ(1.5f, m_Host.drawn[0].matrix.m[1][1]);
        EXPECT_FLOAT_EQ(10.0f + 20.0f + e, m_Host.drawn[0].matrix.m[3][1]);
    }
}

TEST_F(MarkerRenderModuleTest, ModuleThatFailedToLoadDrawsNothing)
{
    // A separate host and module are needed because the fixture's own module has already started
    // successfully.
    CRecordingMarkerHost host;
    host.loads = false;
    CGameMarkerRenderModule module(host);
    EXPECT_FALSE(module.Init());
    host.AddActor(2, kCharacterId);
    host.target.Set(kCharacterId);
    // Actor, target, marker point and loaded models are all in place, so only the failed start can
    // keep the marker from being drawn.
    host.markerPoints[kCharacterId] = {0.0f, 0.0f, 0.0f, 1.0f};
    module.AddHeadMarker(1, {0.0f, 0.0f, 0.0f, 1.0f});
    module.DrawMarkers(0);
    EXPECT_TRUE(host.drawn.empty());
    EXPECT_TRUE(module.GetPendingHeadMarkers().empty());
}

TEST(TargetRecordTest, SetClassifiesIdsAndClearKeepsThePosition)
{
    // Ids with the top bit set are negative as int32_t, hence the casts; the second row shows that
    // such an id can still be a character. Only characters start with a timer of 1.5.
    const struct {
        int32_t id;
        int32_t type;
        float timer;
    } cases[] = {
        {1234, TARGET_TYPE_CHARACTER, 1.5f},
        {static_cast<int32_t>(0x80000005u), TARGET_TYPE_CHARACTER, 1.5f},
        {static_cast<int32_t>(0xA0000010u), TARGET_TYPE_OBJECT, -1.0f},
        {static_cast<int32_t>(0xA2000001u), TARGET_TYPE_KIND13_15, -1.0f},   // class 324
        {static_cast<int32_t>(0xA8000001u), TARGET_TYPE_NONE, -1.0f},        // class 336
        {0, TARGET_TYPE_NONE, -1.0f},
    };
    for (const auto& c : cases) {
        S_TARGET t;
        // Set before the id is, so finding 7 at the end shows that neither Set nor Clear touches
        // the position.
        t.afPosition[1] = 7.0f;
        t.Set(c.id);
        EXPECT_EQ(c.type, t.nType) << std::hex << c.id;
        // An id that fits no type is not stored: the record holds 0 instead.
        EXPECT_EQ(c.type == TARGET_TYPE_NONE ? 0 : c.id, t.nId) << std::hex << c.id;
        EXPECT_EQ(c.timer, t.fTimer) << std::hex << c.id;
        t.nEngaged = 1;
        t.Clear();
        EXPECT_EQ(0, t.nId);
        EXPECT_EQ(0, t.nEngaged);
        EXPECT_EQ(7.0f, t.GetPositionVec4().y);
        EXPECT_EQ(1.0f, t.GetPositionVec4().w);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
