// The nearest-edge collector: per edge key the point of the keyed edges nearest to the query
// point in x and z, in world space.
#include "Client/Actor/Collision/CollisionMeshFile.h"
#include "Client/Actor/Collision/NearestEdgeCollector.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// Checks the collector with hand-made edges whose nearest points can be worked out on paper. Each
// test gives Setup the query point, hands edges to VisitEdge together with the vertex array their
// two indices refer to, and then looks the result up in GetPoints under the edge's key. Edges that
// share a key compete for one entry.
struct S_EDGE_CASE {
    const char* what;
    float qx, qz;
    float px, py, pz;
};

TEST(NearestEdgeCollector, FindsTheNearestPointOfAnEdgeOrItsEnds)
{
    const S_COLLISION_VERTEX vertices[2] = {{0.0f, 0.0f, 0.0f}, {100.0f, 10.0f, 0.0f}};
    const S_COLLISION_EDGE edge = {7, 0, 1, 0};
    // The last case shows that height has no part in the projection: 25 / 100 puts the point 0.25
    // along the edge, so y is 0.25 * 10 = 2.5. Projecting in three dimensions would give an x of
    // about 24.75 instead.
    const S_EDGE_CASE cases[] = {
        {"before A reports A", -50.0f, 20.0f, 0.0f, 0.0f, 0.0f},
        {"past B reports B", 150.0f, -20.0f, 100.0f, 10.0f, 0.0f},
        {"between interpolates y too", 25.0f, 30.0f, 25.0f, 2.5f, 0.0f},
    };
    for (const S_EDGE_CASE& c : cases) {
        CNearestEdgeCollector collector;
        collector.Setup(1000.0f, {c.qx, 0.0f, c.qz, 1.0f});
        collector.VisitEdge(&edge, vertices, nullptr);
        ASSERT_EQ(1u, collector.GetPoints().size()) << c.what;
        const S_NEAREST_EDGE_POINT& p = collector.GetPoints().at(7);
        EXPECT_FLOAT_EQ(c.px, p.vPoint.x) << c.what;
        EXPECT_FLOAT_EQ(c.py, p.vPoint.y) << c.what;
        EXPECT_FLOAT_EQ(c.pz, p.vPoint.z) << c.what;
    }
}

TEST(NearestEdgeCollector, KeepsTheNearerPointPerKeyAndIgnoresKeyZero)
{
    const S_COLLISION_VERTEX vertices[6] = {{0, 0, 10}, {10, 0, 10}, {0, 0, 3}, {10, 0, 3}, {0, 0, 1}, {10, 0, 1}};
    const S_COLLISION_EDGE farther = {5, 0, 1, 0};
    const S_COLLISION_EDGE nearer = {5, 2, 3, 0};
    const S_COLLISION_EDGE untagged = {0, 4, 5, 0};
    CNearestEdgeCollector collector;
    collector.Setup(100.0f, {5.0f, 0.0f, 0.0f, 1.0f});
    collector.VisitEdge(&farther, vertices, nullptr);
    collector.VisitEdge(&nearer, vertices, nullptr);
    // A second visit of the farther edge shows that distance decides and not visiting order: its
    // squared distance of 100 must not replace the 9 already stored.
    collector.VisitEdge(&farther, vertices, nullptr);
    // At z = 1 this edge would win with a squared distance of 1 if key zero were collected.
    collector.VisitEdge(&untagged, vertices, nullptr);
    ASSERT_EQ(1u, collector.GetPoints().size());
    EXPECT_FLOAT_EQ(9.0f, collector.GetPoints().at(5).fDistanceSq);
    EXPECT_FLOAT_EQ(3.0f, collector.GetPoints().at(5).vPoint.z);
}

TEST(NearestEdgeCollector, TakesThePointToWorldSpaceThroughTheBlock)
{
    const S_COLLISION_VERTEX vertices[2] = {{0, 0, 0}, {10, 0, 0}};
    const S_COLLISION_EDGE edge = {1, 0, 1, 0};
    CCollisionBlock block;
    block.m_fX = 1000.0f;
    block.m_fY = 50.0f;
    block.m_fZ = 2000.0f;
    block.SetAngle(0.0f);
    CNearestEdgeCollector collector;
    // The block query hands the point over in the block's space.
    collector.Setup(100.0f, {5.0f, 0.0f, 4.0f, 1.0f});
    // In block space the nearest point is (5, 0, 0), four units away in z, hence 16. At angle 0
    // the block only shifts it, to x = 1000 + 5 and z = 2000 + 0.
    collector.VisitEdge(&edge, vertices, &block);
    const S_NEAREST_EDGE_POINT& p = collector.GetPoints().at(1);
    EXPECT_FLOAT_EQ(16.0f, p.fDistanceSq);
    EXPECT_FLOAT_EQ(1005.0f, p.vPoint.x);
    EXPECT_FLOAT_EQ(2000.0f, p.vPoint.z);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
