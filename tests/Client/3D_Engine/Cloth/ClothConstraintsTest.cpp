// Cloth springs and chains on small grids: the springs a 3 x 3 and a 5 x 5 record build, the
// chain projections with either, both or no end pinned, the stretch limit, the spring forces at
// rest, the record checks and the normals, chains of one kind solved side by side, and the forms
// that do several at a time (shared side lengths, springs, normals) giving the same bits.
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "ClothFixtures.h"
#include "Client/3D_Engine/Cloth/ClothConstraints.h"

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;
using clothtest::SGrid;

// One stiffness is used for bending both ways and for shear; the attachment springs have a switch
// of their own.
tools::S_CLOTH_GRID Grid(uint32_t w, uint32_t h, float stiffness, uint8_t attach)
{
    tools::S_CLOTH_GRID g;
    g.width = w;
    g.height = h;
    g.bendStiffnessH = g.bendStiffnessV = g.shearStiffness = stiffness;
    g.attachSprings = attach;
    return g;
}

struct SBuilt {
    std::vector<S_CLOTH_BEND_SPRING> bend;
    std::vector<S_CLOTH_SHEAR_SPRING> shear;
    std::vector<S_CLOTH_ATTACH_SPRING> attach;
};

// BuildClothSprings runs twice. With the array pointers still null it only counts, the arrays are
// then sized from those counts, and the second call fills them.
SBuilt Build(const SGrid& grid)
{
    S_CLOTH_SPRINGS s = {};
    BuildClothSprings(grid.Record(), &s);
    SBuilt b;
    b.bend.resize(s.bendCount);
    b.shear.resize(s.shearCount);
    b.attach.resize(s.attachCount);
    s.bend = b.bend.data();
    s.shear = b.shear.data();
    s.attach = b.attach.data();
    BuildClothSprings(grid.Record(), &s);
    EXPECT_EQ(s.bendCount, b.bend.size());
    return b;
}

TEST(ClothConstraintsTest, AThreeByThreeGridBuildsItsSpringsInOrder)
{
    SGrid grid(Grid(3, 3, 1.0f, 1));
    ASSERT_TRUE(CheckClothRecord(grid.Record()));
    const SBuilt b = Build(grid);
    // Particles are numbered row by row and 0 to 2 are pinned. The springs come out in order of
    // their middle particle (3, 4, 4, 5, 7), the horizontal one first where two share it. The row
    // 0, 1, 2 gets none, since all three of its particles are pinned.
    const std::vector<std::tuple<int, int, int>> bend = {{0, 6, 3}, {3, 5, 4}, {1, 7, 4}, {2, 8, 5}, {6, 8, 7}};
    ASSERT_EQ(b.bend.size(), bend.size());
    for (size_t i = 0; i < bend.size(); ++i) {
        EXPECT_EQ(b.bend[i].a, std::get<0>(bend[i])) << i;
        EXPECT_EQ(b.bend[i].b, std::get<1>(bend[i])) << i;
        EXPECT_EQ(b.bend[i].mid, std::get<2>(bend[i])) << i;
        // The ends are 20 apart at rest, so k = 4900 / 20 = 245, and the damping is sqrt(2k),
        // about 22.1.
        EXPECT_FLOAT_EQ(b.bend[i].k, 4900.0f / 20.0f);
        EXPECT_FLOAT_EQ(b.bend[i].c, std::sqrt(2.0f * 245.0f));
    }
    // Only the quads between the two free rows get a spring. Those whose upper edge is the pinned
    // row are left out.
    ASSERT_EQ(b.shear.size(), 2u);
    EXPECT_EQ(b.shear[0].corner, 3);
    EXPECT_EQ(b.shear[0].right, 4);
    EXPECT_EQ(b.shear[0].down, 6);
    EXPECT_EQ(b.shear[0].diagonal, 7);
    EXPECT_EQ(b.shear[1].corner, 4);
    EXPECT_EQ(b.shear[1].diagonal, 8);
    // The rest diagonal of a 10 x 10 quad is sqrt(200), about 14.14, which gives a k of about
    // 173.2.
    EXPECT_FLOAT_EQ(b.shear[0].k, 4900.0f * 0.5f / std::sqrt(200.0f));
    // Each row is the pin, the particle below it and two particles along the pinned row. At the
    // ends of the row the pin itself stands in for the missing neighbour, as in {0, 3, 0, 1}.
    const std::vector<std::array<int, 4>> attach = {{0, 3, 0, 1}, {1, 4, 0, 2}, {2, 5, 1, 2}};
    ASSERT_EQ(b.attach.size(), attach.size());
    for (size_t i = 0; i < attach.size(); ++i) {
        EXPECT_EQ(b.attach[i].pin, attach[i][0]) << i;
        EXPECT_EQ(b.attach[i].free, attach[i][1]) << i;
        EXPECT_EQ(b.attach[i].sideA, attach[i][2]) << i;
        EXPECT_EQ(b.attach[i].sideB, attach[i][3]) << i;
        EXPECT_FLOAT_EQ(b.attach[i].k, 490.0f);
        EXPECT_FLOAT_EQ(b.attach[i].c, std::sqrt(4.0f * 490.0f)) << "attachment damping is sqrt(4k)";
    }
}

TEST(ClothConstraintsTest, AFiveByFiveGridBuildsTheSpringCountsOfItsRules)
{
    SGrid grid(Grid(5, 5, 1.0f, 1));
    ASSERT_TRUE(CheckClothRecord(grid.Record()));
    const SBuilt b = Build(grid);
    // Free rows 1-4: 3 horizontal bends each, 3 rows x 5 vertical bends, 3 x 4 quads with a
    // row below, 5 vertical attachments (the horizontal ones would reach pinned particles).
    EXPECT_EQ(b.bend.size(), 4u * 3u + 3u * 5u);
    EXPECT_EQ(b.shear.size(), 3u * 4u);
    EXPECT_EQ(b.attach.size(), 5u);
}

TEST(ClothConstraintsTest, ZeroStiffnessesBuildNoSprings)
{
    // The attachment switch is on here, so it does not produce springs by itself when the
    // stiffness is zero.
    SGrid grid(Grid(5, 5, 0.0f, 1));
    const SBuilt b = Build(grid);
    EXPECT_TRUE(b.bend.empty());
    EXPECT_TRUE(b.shear.empty());
    EXPECT_TRUE(b.attach.empty());
}

TEST(ClothConstraintsTest, AnAttachmentWithoutSideNeighboursIsNotBuilt)
{
    // In a single column the pin would have to stand in for both side particles, which leaves no
    // direction along the row. The one bend spring runs from 0 to 2 over particle 1.
    SGrid grid(Grid(1, 3, 1.0f, 1));
    const SBuilt b = Build(grid);
    EXPECT_TRUE(b.attach.empty());
    EXPECT_EQ(b.bend.size(), 1u);
}

TEST(ClothConstraintsTest, AQuadWhoseDiagonalCannotBeFoundHasNoShearSpring)
{
    // i = 0, right 1, down 2, down(1) = 3 with no left link, right(2) = 4 with no up link and
    // nothing further right.
    std::vector<S_CLOTH_NEIGHBOUR> nb = {
        {-1, 1, -1, 2, 10, 10}, {0, -1, -1, 3, 0, 10}, {-1, 4, 0, -1, 10, 0}, {-1, -1, 1, -1, 0, 0}, {2, -1, -1, -1, 0, 0}};
    // There are two ways to the far corner: down from the right neighbour (3) and right from the
    // lower one (4). The first counts only if 3 has a left link, the second only if 4 has an up
    // link. Here neither holds, so the answer is -1.
    EXPECT_EQ(FindShearDiagonal(nb.data(), 5, 0), -1);
    nb[4].up = 1;
    EXPECT_EQ(FindShearDiagonal(nb.data(), 5, 0), 4) << "with an up link the corner is right(down)";
    nb[3].left = 2;
    // Particle 4 still has its up link, so this also shows that the route by way of the right
    // neighbour is preferred.
    EXPECT_EQ(FindShearDiagonal(nb.data(), 5, 0), 3);
}

TEST(ClothConstraintsTest, ARectangularQuadAtRestPushesBothDiagonalsOutwardsAlike)
{
    const float w = 10.0f, h = 5.0f, d = std::sqrt(w * w + h * h);
    const S_VECTOR4 rest[4] = {{0, 0, 0, 1}, {w, 0, 0, 1}, {0, -h, 0, 1}, {w, -h, 0, 1}};
    S_CLOTH_SHEAR_SPRING s;
    // The four indices are corner, right, down and diagonal, in the order of the rest array.
    InitShearSpring(&s, 0, 1, 2, 3, rest, 100.0f);
    const float t1 = (h + w) * s.fDiagonal + (w + h) * s.fCorner;
    const float t2 = (w + h) * s.fRight + (h + w) * s.fDown;
    // For 10 x 5 the diagonal is about 11.18, so both weighted sums come to 225 / 11.18, about
    // 20.1. If they differed, the two diagonals would push unequally and distort a quad that is
    // already at rest.
    EXPECT_NEAR(t1, (w + h) * (w + h) / d, 1e-4f);
    EXPECT_NEAR(t2, t1, 1e-4f);
    S_VECTOR4 forces[4] = {}, velocities[4] = {};
    // The velocities are zero, so the forces contain no damping. They are not zero at rest: this
    // spring keeps pushing outwards, equally along both diagonals.
    ApplyShearSpring(s, forces, rest, velocities);
    const float f1 = std::sqrt(Vec3Dot(forces[0], forces[0]));
    const float f2 = std::sqrt(Vec3Dot(forces[1], forces[1]));
    EXPECT_GT(f1, 0.0f);
    EXPECT_NEAR(f1, f2, f1 * 1e-3f);
    EXPECT_LT(forces[0].x, 0.0f) << "the corner is pushed away from the diagonal corner";
}

TEST(ClothConstraintsTest, ABendSpringIsRelaxedOnlyOnAStraightLine)
{
    S_VECTOR4 p[3] = {{0, 0, 0, 1}, {20, 0, 0, 1}, {10, 0, 0, 1}};
    S_CLOTH_BEND_SPRING s;
    InitBendSpring(&s, 0, 1, 2, p, 4900.0f);
    S_VECTOR4 f[3] = {}, v[3] = {};
    ApplyBendSpring(s, f, p, v);
    EXPECT_NEAR(f[0].x, 0.0f, 0.01f);
    // Particle 2 is the middle one. Lifting it by 3 makes each side sqrt(109), about 10.44, so the
    // way over the middle is 20.88 while the ends stay 20 apart.
    p[2].y = 3.0f;
    // The springs add to the force array, so what the first call left must be cleared.
    f[0] = f[1] = f[2] = {};
    ApplyBendSpring(s, f, p, v);
    EXPECT_LT(f[0].x, 0.0f) << "a bent spring pushes its ends apart";
    EXPECT_GT(f[1].x, 0.0f);
    EXPECT_FLOAT_EQ(f[0].x, -f[1].x);
}

// A straight chain of count particles along -y at spacing 10, walked in `order`, with
// fixedCount pinned and the given offsets.
struct SLine {
    // order[k] is the particle at the k-th place, counted from the top. Pinning goes by particle
    // index, not by place: with the order 3, 2, 1, 0 and one pinned particle, it is the bottom end
    // that is held. Only up and down links are set, so the line forms a single vertical chain.
    SLine(const std::vector<int32_t>& order, uint32_t fixed, const std::vector<S_VECTOR4>& offsets)
        : nb(order.size(), S_CLOTH_NEIGHBOUR{-1, -1, -1, -1, 0, 0}), fixedCount(fixed)
    {
        positions.resize(order.size());
        for (size_t k = 0; k < order.size(); ++k) {
            const S_VECTOR4& o = offsets[k];
            positions[order[k]] = {o.x, -10.0f * float(k) + o.y, o.z, 1.0f};
            if (k + 1 < order.size()) {
                nb[order[k]].down = order[k + 1];
                nb[order[k]].restDown = 10.0f;
                nb[order[k + 1]].up = order[k];
            }
        }
        start = order[0];
        // A chain takes 16 bytes plus 32 for each link, so this holds up to 31 links. A longer
        // test line would need more.
        memory.resize(1024);
        BuildVerticalChains(memory.data(), 1, fixedCount, nb.data(), &start);
    }
    S_CLOTH_CHAIN* Chain() { return reinterpret_cast<S_CLOTH_CHAIN*>(memory.data()); }
    float Length(int32_t a, int32_t b) const { return Vec3Length(Vec4Sub(positions[a], positions[b])); }

    std::vector<S_CLOTH_NEIGHBOUR> nb;
    std::vector<S_VECTOR4> positions;
    uint32_t fixedCount;
    int32_t start;
    std::vector<uint8_t> memory;
};

const std::vector<S_VECTOR4> kBent = {{0, 0, 0, 0}, {1.0f, 0.5f, 0, 0}, {-0.5f, -0.8f, 0.3f, 0}, {0.7f, 0.2f, -0.4f, 0}};

TEST(ClothConstraintsTest, PositionProjectionsRestoreLinkLengthsWithAnyEndPinned)
{
    struct SCase {
        std::vector<int32_t> order;
        uint32_t fixed;
        int32_t flags;
    };
    // The flags tell which ends are pinned: 1 the first, 2 the last, 3 both, 0 neither. In the
    // last case the pinned particles 0 and 1 are the two ends, about 29.8 apart, so three links of
    // 10 can still span them. Offsets that pulled these ends more than 30 apart would have no
    // solution.
    const SCase cases[] = {{{0, 1, 2, 3}, 1, 1}, {{3, 2, 1, 0}, 1, 2}, {{0, 1, 2, 3}, 0, 0}, {{0, 2, 3, 1}, 2, 3}};
    for (const SCase& c : cases) {
        SLine line(c.order, c.fixed, kBent);
        ASSERT_EQ(line.Chain()->flags, c.flags);
        ASSERT_EQ(line.Chain()->linkCount, 3);
        std::vector<S_VECTOR4> before = line.positions;
        S_TRIDIAG_ROW rows[3];
        // One solve uses link directions that are out of date as soon as the particles move.
        // Updating the links before each solve lets the lengths settle within 1e-3 after four
        // passes.
        for (int pass = 0; pass < 4; ++pass) {
            UpdateChainLinks(line.Chain(), line.positions.data());
            SolveChainPositions(line.Chain(), line.positions.data(), rows);
        }
        for (size_t k = 0; k + 1 < c.order.size(); ++k)
            EXPECT_NEAR(line.Length(c.order[k], c.order[k + 1]), 10.0f, 1e-3f) << "flags " << c.flags << " link " << k;
        for (uint32_t p = 0; p < c.fixed; ++p) {
            EXPECT_EQ(line.positions[p].x, before[p].x) << "a pinned end does not move";
            EXPECT_EQ(line.positions[p].y, before[p].y);
        }
    }
}

TEST(ClothConstraintsTest, VelocityProjectionRemovesRelativeVelocityAlongEveryLink)
{
    for (uint32_t fixed : {0u, 1u}) {
        SLine line({0, 1, 2, 3}, fixed, kBent);
        std::vector<S_VECTOR4> v = {{1, 2, 3, 0}, {-2, 1, 0.5f, 0}, {0.3f, -4, 1, 0}, {2, 2, -1, 0}};
        // A pinned particle does not move, so it enters the solve with zero velocity and must
        // leave with it.
        if (fixed)
            v[0] = {};
        S_TRIDIAG_ROW rows[3];
        UpdateChainLinks(line.Chain(), line.positions.data());
        // A single solve is enough here, unlike for positions: the condition is linear in the
        // velocities and the link directions stay fixed.
        SolveChainVelocities(line.Chain(), v.data(), rows);
        const S_CLOTH_LINK* links = ChainLinks(line.Chain());
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Vec3Dot(Vec4Sub(v[k + 1], v[k]), links[k].dir), 0.0f, 1e-4f) << k;
        if (fixed) {
            EXPECT_EQ(v[0].x, 0.0f);
        }
    }
}

TEST(ClothConstraintsTest, AOneLinkChainWithBothEndsPinnedMovesItsLastParticle)
{
    // The link is 12 long and must become 10 while both particles count as pinned. The first stays
    // put and the last gives way, moving from y = -12 to -10.
    SLine line({0, 1}, 2, {{0, 0, 0, 0}, {0, -2, 0, 0}});
    ASSERT_EQ(line.Chain()->flags, 3);
    S_TRIDIAG_ROW rows[1];
    UpdateChainLinks(line.Chain(), line.positions.data());
    SolveChainPositions(line.Chain(), line.positions.data(), rows);
    EXPECT_EQ(line.positions[0].y, 0.0f);
    EXPECT_NEAR(line.positions[1].y, -10.0f, 1e-5f);
}

TEST(ClothConstraintsTest, AFirstLinkPastTheStretchLimitLaysTheWholeChainAtRestLengths)
{
    // The first link is 15 long, half as much again as its rest length and well past the limit of
    // 0.1. The whole chain is then laid out again from the pinned top, each link 10 long in the
    // direction it had before.
    SLine line({0, 1, 2, 3}, 1, {{0, 0, 0, 0}, {0, -5, 0, 0}, {3, -5, 0, 0}, {0, -5, 4, 0}});
    // Shows that a particle laid out again gets its w set to 1, whatever it held.
    line.positions[2].w = 0.5f;
    UpdateChainLinks(line.Chain(), line.positions.data());
    const S_CLOTH_LINK* links = ChainLinks(line.Chain());
    const S_VECTOR4 d0 = links[0].dir, d1 = links[1].dir;
    EXPECT_TRUE(LimitChainStretch(line.Chain(), line.positions.data(), 0.1f));
    EXPECT_NEAR(line.Length(0, 1), 10.0f, 1e-4f);
    EXPECT_NEAR(line.Length(1, 2), 10.0f, 1e-4f);
    EXPECT_NEAR(line.Length(2, 3), 10.0f, 1e-4f);
    EXPECT_NEAR(line.positions[1].y, d0.y * 10.0f, 1e-4f) << "along the link's current direction";
    EXPECT_NEAR(line.positions[2].x - line.positions[1].x, d1.x * 10.0f, 1e-4f);
    EXPECT_EQ(line.positions[2].w, 1.0f);
    // Here the first link is 10.5 long, 5 percent over and within the limit, and the others are at
    // rest length, so nothing is moved.
    SLine calm({0, 1, 2, 3}, 1, {{0, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, -0.5f, 0, 0}, {0, -0.5f, 0, 0}});
    UpdateChainLinks(calm.Chain(), calm.positions.data());
    EXPECT_FALSE(LimitChainStretch(calm.Chain(), calm.positions.data(), 0.1f));
}

TEST(ClothConstraintsTest, RecordsWithLoopsOrChainsWithoutLinksOrIndicesOutsideAreRefused)
{
    {
        SGrid grid(Grid(3, 3, 0.0f, 0));
        EXPECT_TRUE(CheckClothRecord(grid.Record()));
        grid.neighbours[8].down = 2; // the column loops back to its top
        EXPECT_FALSE(CheckClothRecord(grid.Record()));
    }
    {
        SGrid grid(Grid(3, 3, 0.0f, 0));
        // A chain starting at particle 7 would have no link at all.
        grid.starts[1] = 7; // the bottom row has nothing below
        EXPECT_FALSE(CheckClothRecord(grid.Record()));
    }
    {
        SGrid grid(Grid(3, 3, 0.0f, 0));
        // With nine particles the last valid index is 8. Below zero only -1 is accepted, as the
        // mark for no neighbour; -2 is refused.
        grid.neighbours[4].left = 9;
        EXPECT_FALSE(CheckClothRecord(grid.Record()));
        grid.neighbours[4].left = -2;
        EXPECT_FALSE(CheckClothRecord(grid.Record()));
    }
    {
        SGrid grid(Grid(3, 3, 0.0f, 0));
        grid.starts[0] = -1;
        EXPECT_FALSE(CheckClothRecord(grid.Record()));
    }
    {
        SGrid grid(Grid(3, 3, 0.0f, 0));
        // More pinned particles than the nine that exist.
        grid.data.fixedCount = 10;
        EXPECT_FALSE(CheckClothRecord(grid.Record()));
    }
}

TEST(ClothConstraintsTest, ChainMeasuresCountHeadersLinksAndTheLongestRowBuffer)
{
    tools::S_CLOTH_GRID g = Grid(3, 4, 0.0f, 0);
    g.horizontalChains = true;
    SGrid grid(g);
    uint32_t rows = 0;
    // Three vertical chains of three links and three horizontal ones of two, because the pinned
    // top row has no chain. That makes 6 headers of 16 bytes and 15 links of 32, together 576.
    EXPECT_EQ(MeasureClothChains(grid.Record(), &rows), 6u * 16u + (3u * 3u + 3u * 2u) * 32u);
    // One row buffer serves the chains in turn, so it is sized for the longest one, three links,
    // and not for the sum.
    EXPECT_EQ(rows, 3u * 16u);
}

TEST(ClothConstraintsTest, NormalsFaceOutOfTheGridAndDegenerateOnesAreZero)
{
    SGrid grid(Grid(3, 3, 0.0f, 0));
    std::vector<S_VECTOR4> normals(9);
    // The first two numbers are the start and end of the range, so the pinned particles 0 to 2 get
    // no normal here.
    ComputeClothNormals(3, 9, normals.data(), grid.positions.data(), grid.neighbours.data());
    for (int i = 3; i < 9; ++i) {
        EXPECT_NEAR(normals[i].z, 1.0f, 1e-6f) << i;
        EXPECT_EQ(normals[i].w, 0.0f);
    }
    // With all particles in one point the neighbour differences vanish. The normal must then be
    // zero rather than the result of dividing by a zero length.
    for (auto& p : grid.positions)
        p = {1, 2, 3, 1};
    ComputeClothNormals(3, 9, normals.data(), grid.positions.data(), grid.neighbours.data());
    EXPECT_EQ(normals[4].x, 0.0f);
    EXPECT_EQ(normals[4].z, 0.0f);
}

// Both passes over a bent 11 x 6 grid (ten vertical chains, more than one batch, and five
// horizontal ones), one chain after another and side by side: the same bits.
TEST(ClothConstraintsTest, ChainsOfOneKindSolvedSideBySideGiveTheSameBitsAsOneByOne)
{
    tools::S_CLOTH_GRID g = Grid(11, 6, 0.0f, 0);
    g.horizontalChains = true;
    SGrid grid(g);
    const S_CLOTH_RECORD record = grid.Record();
    // Solving side by side matches solving in turn only if no two chains of the same kind share a
    // particle, so this is checked first.
    ASSERT_TRUE(ClothChainGroupsDisjoint(record));
    const S_CLOTH_DATA& d = grid.data;
    uint32_t rowBytes = 0;
    const uint32_t chainBytes = MeasureClothChains(record, &rowBytes);
    const uint32_t longest = rowBytes / uint32_t(sizeof(S_TRIDIAG_ROW));
    std::vector<S_VECTOR4> x0(grid.positions), v0(grid.positions.size());
    // Sines of different frequencies bend each link differently, yet every run starts from the
    // same values.
    for (size_t k = 0; k < x0.size(); ++k) {
        const float a = float(k);
        x0[k].x += 0.7f * std::sin(1.3f * a);
        x0[k].y += 0.5f * std::cos(0.7f * a);
        x0[k].z += 0.9f * std::sin(0.4f * a + 1.0f);
        v0[k] = {std::cos(a), std::sin(2.0f * a), 0.5f * std::cos(3.0f * a), 0.0f};
    }
    struct SRun {
        std::vector<S_VECTOR4> x, v;
    };
    // Velocities first, on the grid stretched by a fifth, meets links past the stretch limit
    // (the positions are not yet projected), so that the limit moves particles.
    auto run = [&](bool batch, bool velocitiesFirst) {
        // Each run works on its own copy of the start state, so both ways of solving begin with
        // identical bits.
        SRun r{x0, v0};
        if (velocitiesFirst)
            for (S_VECTOR4& p : r.x)
                p = {p.x * 1.2f, p.y * 1.2f, p.z * 1.2f, p.w};
        std::vector<uint8_t> chains(chainBytes);
        // The builder returns the end of what it wrote, and the horizontal chains are placed right
        // there. That lets NextChain walk both kinds as one list. The start indices are laid out
        // the same way, vertical ones first.
        uint8_t* end = BuildVerticalChains(chains.data(), d.verticalChainCount, d.fixedCount, grid.neighbours.data(),
                                           grid.starts.data());
        BuildHorizontalChains(end, d.horizontalChainCount, d.fixedCount, grid.neighbours.data(),
                              grid.starts.data() + d.verticalChainCount);
        // Solving side by side needs kClothChainRowsPerLink rows for each link; the single solve
        // gets by with the front part of the same buffer.
        std::vector<S_TRIDIAG_ROW> rows(size_t(longest) * kClothChainRowsPerLink);
        S_CLOTH_CHAIN* first = reinterpret_cast<S_CLOTH_CHAIN*>(chains.data());
        const uint32_t total = d.verticalChainCount + d.horizontalChainCount;
        auto positions = [&] {
            if (batch) {
                // The group call returns the chain after its last one, which is the first
                // horizontal chain. The vertical group must be finished before the horizontal one
                // starts, because the two kinds cross and share particles.
                S_CLOTH_CHAIN* c = SolveChainGroupPositions(first, d.verticalChainCount, r.x.data(), rows.data(), longest);
                SolveChainGroupPositions(c, d.horizontalChainCount, r.x.data(), rows.data(), longest);
                return;
            }
            S_CLOTH_CHAIN* c = first;
            for (uint32_t i = 0; i < total; ++i, c = NextChain(c)) {
                UpdateChainLinks(c, r.x.data());
                SolveChainPositions(c, r.x.data(), rows.data());
            }
        };
        auto velocities = [&] {
            if (batch) {
                S_CLOTH_CHAIN* c = SolveChainGroupVelocities(first, d.verticalChainCount, r.x.data(), r.v.data(),
                                                             rows.data(), longest, 0.1f);
                SolveChainGroupVelocities(c, d.horizontalChainCount, r.x.data(), r.v.data(), rows.data(), longest,
                                          0.1f);
                return;
            }
            S_CLOTH_CHAIN* c = first;
            for (uint32_t i = 0; i < total; ++i, c = NextChain(c)) {
                // The links have to be current before the velocity solve, which reads their
                // directions. The stretch limit comes last, as it moves particles and so makes the
                // links stale. The same limit of 0.1 is passed to the group calls above.
                UpdateChainLinks(c, r.x.data());
                SolveChainVelocities(c, r.v.data(), rows.data());
                LimitChainStretch(c, r.x.data(), 0.1f);
            }
        };
        for (int pass = 0; pass < 3; ++pass) {
            if (velocitiesFirst)
                velocities();
            positions();
            if (!velocitiesFirst)
                velocities();
        }
        return r;
    };
    // The velocity solve and the stretch limit are compared both after the positions are projected
    // and before, on the stretched grid.
    for (const bool velocitiesFirst : {false, true}) {
        const SRun one = run(false, velocitiesFirst), side = run(true, velocitiesFirst);
        for (size_t k = 0; k < x0.size(); ++k) {
            EXPECT_EQ(0, std::memcmp(&one.x[k], &side.x[k], sizeof(S_VECTOR4))) << "position " << k;
            EXPECT_EQ(0, std::memcmp(&one.v[k], &side.v[k], sizeof(S_VECTOR4))) << "velocity " << k;
        }
        // The passes did move the particles.
        EXPECT_NE(0, std::memcmp(&one.x[30], &x0[30], sizeof(S_VECTOR4)));
    }
}

TEST(ClothConstraintsTest, ChainsOfOneKindThatShareAParticleAreNotSolvedSideBySide)
{
    tools::S_CLOTH_GRID g = Grid(3, 4, 0.0f, 0);
    g.horizontalChains = true;
    SGrid grid(g);
    // Vertical and horizontal chains do cross here, and that is allowed: only chains within one
    // kind must be disjoint.
    EXPECT_TRUE(ClothChainGroupsDisjoint(grid.Record()));
    SGrid twice(g);
    twice.starts[1] = twice.starts[0];   // two vertical chains down one column
    EXPECT_FALSE(ClothChainGroupsDisjoint(twice.Record()));
    SGrid rows(g);
    // The horizontal starts follow the vertical ones in the same array, so this makes the second
    // horizontal chain run along the same row as the first.
    rows.starts[rows.data.verticalChainCount + 1] = rows.starts[rows.data.verticalChainCount];
    EXPECT_FALSE(ClothChainGroupsDisjoint(rows.Record()));
}

// A bent 7 x 5 grid with every spring kind, moving.
struct SBentGrid {
    // The grid must stay declared before x and v, since members are initialised in that order and
    // both are built from it. Only the copy x is bent; the grid keeps its rest positions, from
    // which the springs are built.
    SBentGrid() : grid(Grid(7, 5, 1.0f, 1)), x(grid.positions), v(grid.positions.size())
    {
        for (size_t k = 0; k < x.size(); ++k) {
            const float a = float(k);
            x[k].x += 0.8f * std::sin(1.1f * a);
            x[k].y += 0.6f * std::cos(0.9f * a);
            x[k].z += 1.2f * std::sin(0.5f * a + 2.0f);
            v[k] = {std::sin(3.0f * a), std::cos(a), 0.3f * std::sin(2.0f * a), 0.0f};
        }
    }
    SGrid grid;
    std::vector<S_VECTOR4> x, v;
};

TEST(ClothConstraintsTest, SpringsReadingSharedSideLengthsGiveTheSameBitsAsEachSpringMeasuringItsOwn)
{
    SBentGrid bent;
    const SBuilt b = Build(bent.grid);
    S_CLOTH_SPRINGS s = {};
    s.bend = const_cast<S_CLOTH_BEND_SPRING*>(b.bend.data());
    s.shear = const_cast<S_CLOTH_SHEAR_SPRING*>(b.shear.data());
    s.attach = const_cast<S_CLOTH_ATTACH_SPRING*>(b.attach.data());
    s.bendCount = uint32_t(b.bend.size());
    s.shearCount = uint32_t(b.shear.size());
    s.attachCount = uint32_t(b.attach.size());
    // MaxClothSides gives an upper bound, so the buffer is large enough before the real number is
    // known. A bend spring refers to two sides and a shear spring to four, which sets the sizes of
    // the index arrays below.
    std::vector<S_CLOTH_SIDE> sides(MaxClothSides(s));
    std::vector<uint32_t> bendSides(2 * s.bendCount), shearSides(4 * s.shearCount);
    s.sides = sides.data();
    s.bendSides = bendSides.data();
    s.shearSides = shearSides.data();
    BuildClothSides(&s);
    // Neighbouring springs share their sides: each is listed once.
    EXPECT_GT(s.sideCount, 0u);
    EXPECT_LT(s.sideCount, MaxClothSides(s) / 2);

    const size_t n = bent.x.size();
    std::vector<S_VECTOR4> normals(n);
    ComputeClothNormals(0, uint32_t(n), normals.data(), bent.x.data(), bent.grid.neighbours.data());
    // Both force arrays start from the same non-zero values, so a version that overwrites forces
    // instead of adding to them would be noticed.
    std::vector<S_VECTOR4> own(n, S_VECTOR4{0.5f, -0.25f, 1.0f, 0.0f}), shared(own);
    // Bend, shear, attach: the order matters, because floating-point sums depend on it. The
    // combined call must add its forces in the same order to give the same bits.
    for (const auto& spring : b.bend)
        ApplyBendSpring(spring, own.data(), bent.x.data(), bent.v.data());
    for (const auto& spring : b.shear)
        ApplyShearSpring(spring, own.data(), bent.x.data(), bent.v.data());
    for (const auto& spring : b.attach)
        ApplyAttachSpring(spring, own.data(), bent.x.data(), bent.v.data(), normals.data());
    // Working space with one length per listed side, filled anew for the current positions.
    std::vector<float> lengths(s.sideCount);
    ApplyClothSprings(s, shared.data(), bent.x.data(), bent.v.data(), normals.data(), lengths.data());
    for (size_t k = 0; k < n; ++k)
        EXPECT_EQ(0, std::memcmp(&own[k], &shared[k], sizeof(S_VECTOR4))) << "particle " << k;
    EXPECT_NE(own[20].x, 0.5f) << "the springs did push";
}

TEST(ClothConstraintsTest, NormalsOfManyParticlesAtOnceGiveTheSameBitsAsOneAtATime)
{
    SBentGrid bent;
    const uint32_t n = uint32_t(bent.x.size());
    // One particle with no neighbour difference at all gets the zero normal either way.
    bent.x[16] = bent.x[9] = bent.x[15] = bent.x[17] = bent.x[23];
    std::vector<S_VECTOR4> many(n), single(n);
    ComputeClothNormals(0, n, many.data(), bent.x.data(), bent.grid.neighbours.data());
    // A range of one particle each time, so nothing can be handled in groups.
    for (uint32_t i = 0; i < n; ++i)
        ComputeClothNormals(i, i + 1, single.data(), bent.x.data(), bent.grid.neighbours.data());
    for (uint32_t i = 0; i < n; ++i)
        EXPECT_EQ(0, std::memcmp(&many[i], &single[i], sizeof(S_VECTOR4))) << "particle " << i;
    EXPECT_EQ(many[16].x, 0.0f);
    EXPECT_EQ(many[16].z, 0.0f);
}

// Chains of one to six links, one of them nearly zero: every link's direction, error and
// coupling are the bits of the formulas.
TEST(ClothConstraintsTest, LinkUpdatesGiveTheBitsOfTheFormulasForChainsOfEveryLength)
{
    // The different lengths cover link counts that do not fill a whole group when several links
    // are updated at once.
    for (int links = 1; links <= 6; ++links) {
        std::vector<int32_t> order;
        std::vector<S_VECTOR4> offsets;
        for (int k = 0; k <= links; ++k) {
            order.push_back(k);
            offsets.push_back({0.3f * std::sin(float(k)), 0.4f * std::cos(2.0f * float(k)), 0.2f * float(k), 0.0f});
        }
        SLine line(order, 0, offsets);
        // Puts particle 2 only 1e-4 from particle 1. The squared distance of about 1e-8 falls
        // below the 1e-6 threshold used in the formulas below.
        if (links >= 3)
            line.positions[2] = {line.positions[1].x + 1e-4f, line.positions[1].y, line.positions[1].z, 1.0f};
        S_CLOTH_CHAIN* chain = line.Chain();
        UpdateChainLinks(chain, line.positions.data());
        const S_CLOTH_LINK* l = ChainLinks(chain);
        for (int k = 0; k < links; ++k) {
            const S_VECTOR4 d = Vec4Sub(line.positions[k + 1], line.positions[k]);
            const float q = Vec3Dot(d, d);
            // Below the threshold nothing is normalised: the direction is the raw difference and
            // the squared distance stands in for the length. For the short link that gives an
            // error of almost -10, with no division by a tiny number.
            const float length = q > 1e-6f ? std::sqrt(q) : q;
            // Multiplying by the reciprocal can round differently from dividing each component, so
            // the formula must keep this form to match the bits.
            const S_VECTOR4 dir = q > 1e-6f ? Vec4Scale(d, 1.0f / length) : d;
            EXPECT_EQ(0, std::memcmp(&l[k].dir, &dir, sizeof(S_VECTOR4))) << links << " links, link " << k;
            const float error = length - 10.0f;
            EXPECT_EQ(0, std::memcmp(&l[k].error, &error, sizeof(float))) << links << " links, link " << k;
            // The coupling is minus the cosine between a link and the next, -1 for a straight
            // chain. The last link has no successor, so its value is not checked.
            if (k + 1 < links) {
                const S_VECTOR4 next = Vec4Sub(line.positions[k + 2], line.positions[k + 1]);
                const float qn = Vec3Dot(next, next);
                const S_VECTOR4 nd = qn > 1e-6f ? Vec4Scale(next, 1.0f / std::sqrt(qn)) : next;
                const float coupling = -Vec3Dot(dir, nd);
                EXPECT_EQ(0, std::memcmp(&l[k].coupling, &coupling, sizeof(float))) << links << " links, link " << k;
            }
        }
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
