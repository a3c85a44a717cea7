// The program's marker world measuring the ring under an object target: the wider side of the
// object's shape box on the ground plane over 98, at most 500 for kind 11, from a writer-made
// entry of the object geometry; no shape (or a box that is not finite) keeps the identity.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/PlacedObjects.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Visual/Effects/MarkerWorld.h"
#include "Client/Visual/Field/FieldTask.h"
#include "tools/DataWriters/Models/ObjectGeometryWriter.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

class CObjectWorld : public IActorWorld {
public:
    // Answers null for an id that was not registered, which is how a test shows that an actor has
    // gone. The map borrows its pointers and deletes nothing.
    CActor* FindWorldActor(int32_t id) const override
    {
        const auto it = actors.find(id);
        return it == actors.end() ? nullptr : it->second;
    }
    std::map<int32_t, CActor*> actors;
};

class CGeometry : public IPlacedObjects {
public:
    // Size and pointer always agree: an absent entry gives size 0 with null. The bytes stay owned
    // by the map, so an entry must not be replaced while a caller still reads it.
    const uint8_t* FindGeometryEntry(uint16_t index, size_t& size) const override
    {
        const auto it = entries.find(index);
        size = it == entries.end() ? 0 : it->second.size();
        return it == entries.end() ? nullptr : it->second.data();
    }
    bool HasGeometryResource() const override { return true; }
    std::map<uint16_t, std::vector<uint8_t>> entries;
};

class GameMarkerWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each setter hands back the provider it replaces. TearDown needs both, because m_World
        // and m_Geometry die with the fixture.
        m_pPreviousWorld = SetActorWorld(&m_World);
        m_pPreviousObjects = SetPlacedObjects(&m_Geometry);
    }
    void TearDown() override
    {
        SetActorWorld(m_pPreviousWorld);
        SetPlacedObjects(m_pPreviousObjects);
    }
    // The corners go in as given, unsorted and unchecked, so a case can pass swapped or NaN
    // values. The height is fixed at 300, more than most of the widths used, so a measurement that
    // took y into account would miss the expected scales.
    void AddShape(uint16_t key, float x0, float z0, float x1, float z1)
    {
        tools::ObjectGeometryEntry entry;
        entry.id = key;
        entry.boxMin[0] = x0;
        entry.boxMin[1] = 0.0f;
        entry.boxMin[2] = z0;
        entry.boxMax[0] = x1;
        entry.boxMax[1] = 300.0f;
        entry.boxMax[2] = z1;
        m_Geometry.entries[key] = tools::WriteObjectGeometryEntry(entry);
    }
    // The target record and the actor get different positions, (40, 60) and (41, 61) on the ground
    // plane, so the returned point shows which of the two was used. The target's w is 0 while the
    // result is expected to carry 1.
    S_MARKER_SIZE Measure(CObjectActor& object, int32_t type)
    {
        m_World.actors[object.GetId()] = &object;
        S_MARKER_TARGET target;
        target.nId = object.GetId();
        target.nType = type;
        target.vPosition = {40.0f, 5.0f, 60.0f, 0.0f};
        S_MARKER_ACTOR actor;
        actor.nId = object.GetId();
        actor.nKind = object.GetKind();
        actor.vPosition = {41.0f, 6.0f, 61.0f, 1.0f};
        return GetGameMarkerWorld().MeasureTarget(target, actor);
    }

    CObjectWorld m_World;
    CGeometry m_Geometry;
    IActorWorld* m_pPreviousWorld = nullptr;
    IPlacedObjects* m_pPreviousObjects = nullptr;
};

} // namespace

TEST_F(GameMarkerWorld, AnObjectTargetsRingSpansTheWiderSideOfItsShapeBox)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        int32_t kind;
        uint16_t key;
        float x0, z0, x1, z1;
        int32_t known;
        float scale;
    } kCases[] = {
        {"wider along x", 6, 3, -98.0f, -10.0f, 98.0f, 10.0f, 1, 2.0f},
        {"wider along z, corners swapped", 6, 4, 10.0f, 147.0f, -10.0f, -147.0f, 1, 3.0f},
        {"kind 11 capped at 500", 11, 5, -400.0f, 0.0f, 400.0f, 10.0f, 1, 500.0f / 98.0f},
        {"kind 11 below the cap", 11, 6, 0.0f, 0.0f, 49.0f, 10.0f, 1, 0.5f},
        {"kind 9 is not capped", 9, 7, -400.0f, 0.0f, 400.0f, 10.0f, 1, 800.0f / 98.0f},
        {"a box that is not finite", 6, 8, nan, 0.0f, 10.0f, 10.0f, 0, 1.0f},
    };
    for (const auto& c : kCases) {
        AddShape(c.key, c.x0, c.z0, c.x1, c.z1);
        // Adding the key gives each case its own actor id, so one case never finds the actor of
        // another.
        CActorKind11_17 object(c.kind, static_cast<int32_t>(0xA5800001u + c.key));
        object.m_nModelKey = c.key;
        const S_MARKER_SIZE size = Measure(object, TARGET_TYPE_OBJECT);
        EXPECT_EQ(c.known, size.nKnown) << c.name;
        EXPECT_FLOAT_EQ(c.scale, size.fScale) << c.name;
        // The point is checked only for a measured target; an unknown one promises nothing here
        // beyond its scale of 1.
        if (c.known) {
            EXPECT_FLOAT_EQ(40.0f, size.vPoint.x) << c.name << ": the target record's position";
            EXPECT_FLOAT_EQ(60.0f, size.vPoint.z) << c.name;
            EXPECT_FLOAT_EQ(1.0f, size.vPoint.w) << c.name;
        }
    }
}

TEST_F(GameMarkerWorld, AKind13To15TargetStandsAtItsActorAndAMissingShapeKeepsTheIdentity)
{
    // The box has no depth at all, yet it still measures: the wider side is 196, so the scale is
    // 2.
    AddShape(3, -98.0f, 0.0f, 98.0f, 0.0f);
    CActorKind11_17 object(13, static_cast<int32_t>(0xA5800101u));
    object.m_nModelKey = 3;
    S_MARKER_SIZE size = Measure(object, TARGET_TYPE_KIND13_15);
    EXPECT_EQ(1, size.nKnown);
    EXPECT_FLOAT_EQ(2.0f, size.fScale);
    // For this target type the point is the actor's 41 and 61, not the 40 and 60 of the target
    // record.
    EXPECT_FLOAT_EQ(41.0f, size.vPoint.x);
    EXPECT_FLOAT_EQ(61.0f, size.vPoint.z);

    object.m_nModelKey = 99;   // no such entry
    size = Measure(object, TARGET_TYPE_OBJECT);
    EXPECT_EQ(0, size.nKnown);
    // Key 3 has a shape again below, so the missing actor is the one reason left for an unknown
    // size.
    m_World.actors.clear();   // the actor is gone
    object.m_nModelKey = 3;
    S_MARKER_TARGET target;
    target.nId = object.GetId();
    target.nType = TARGET_TYPE_OBJECT;
    S_MARKER_ACTOR actor;
    actor.nId = object.GetId();
    actor.nKind = 13;
    EXPECT_EQ(0, GetGameMarkerWorld().MeasureTarget(target, actor).nKnown);
}

// The area markers' particles stand on the collision meshes' ground while the field task's ground
// kind word is 3, and on the terrain otherwise.
TEST_F(GameMarkerWorld, TheFieldGroundKindIsTheFieldTasksGroundKindWord)
{
    EXPECT_EQ(0, GetGameMarkerWorld().GetFieldGroundKind()) << "nothing sets the word";
    // The values end with 0 so that the global field task is left as the first expectation of this
    // test needs it.
    for (int32_t kind : {3, 1, 0}) {
        g_FieldTask.m_nGroundKind = kind;
        EXPECT_EQ(kind, GetGameMarkerWorld().GetFieldGroundKind());
    }
}

}  // namespace CALYXO_TEST_FILE
