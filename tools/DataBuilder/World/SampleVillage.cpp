#include "tools/DataBuilder/World/SampleVillage.h"

#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/World/SampleFieldTerrain.h"
#include "tools/DataBuilder/World/SampleVillageModels.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

constexpr float kPi = 3.14159265f;

float Ground(float x, float z)
{
    return SampleFieldGroundAt(static_cast<std::int32_t>(x * 1000.0f), static_cast<std::int32_t>(z * 1000.0f)) / 1000.0f;
}

// A small deterministic generator for the scattered things.
class CScatter {
public:
    explicit CScatter(std::uint32_t seed) : m_nState(seed) {}
    float Next()
    {
        m_nState = m_nState * 1664525u + 1013904223u;
        return static_cast<float>(m_nState >> 8) / 16777216.0f;
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    std::uint32_t m_nState;
};

struct S_SIZE {
    float fHalfWidth, fHalfDepth;
};

S_SIZE HouseSize(std::uint32_t key)
{
    const S_SAMPLE_BUILDING_SIZE& s =
        key == kFieldKeyCottage ? kSampleCottageSize : key == kFieldKeyLongHouse ? kSampleLongHouseSize : kSampleTallHouseSize;
    return {s.fWidth * 0.5f, s.fDepth * 0.5f};
}

bool IsHouse(std::uint32_t key)
{
    return key == kFieldKeyCottage || key == kFieldKeyLongHouse || key == kFieldKeyTallHouse;
}

class CLayout {
public:
    // An object facing (fx, fz) on the ground under it.
    void Put(std::uint32_t key, float x, float z, float fx, float fz, float scale = 1.0f)
    {
        const float l = std::sqrt(fx * fx + fz * fz);
        S_SAMPLE_FIELD_OBJECT o;
        o.nKey = key;
        o.fX = x;
        o.fZ = z;
        o.fFrontX = fx / l;
        o.fFrontZ = fz / l;
        o.fScale = scale;
        o.fY = Ground(x, z);
        m_Objects.push_back(o);
    }

    // A house facing (fx, fz), sunk to the lowest ground under its footing, with its door.
    void House(std::uint32_t key, float x, float z, float fx, float fz)
    {
        Put(key, x, z, fx, fz);
        S_SAMPLE_FIELD_OBJECT& house = m_Objects.back();
        std::array<std::array<float, 2>, 4> corners;
        SampleFieldFootprint(house, corners);
        float low = house.fY;
        for (const auto& c : corners)
            low = std::min(low, Ground(c[0], c[1]));
        house.fY = low;
        // The door hangs on its left edge in the front wall's middle.
        const S_SIZE size = HouseSize(key);
        const float rx = house.fFrontZ, rz = -house.fFrontX; // the model's +x
        const float dx = x - rx * kVillageDoorWidth * 0.5f + house.fFrontX * (size.fHalfDepth + 1.0f);
        const float dz = z - rz * kVillageDoorWidth * 0.5f + house.fFrontZ * (size.fHalfDepth + 1.0f);
        const float y = low + 20.0f;
        m_Houses.push_back(house);
        S_SAMPLE_FIELD_OBJECT door = house;
        door.nKey = kFieldKeyDoor;
        door.fX = dx;
        door.fZ = dz;
        door.fY = y;
        m_Objects.push_back(door);
    }

    // True when (x, z) keeps `gap` units clear of the roads, the houses and the runs' places.
    bool Clear(float x, float z, float gap) const
    {
        if (SampleRoadDistance(x, z) < 110.0f + gap)
            return false;
        const float places[5][3] = {{kSampleFirstRunX, kSampleFirstRunZ, kSampleSquareRadius + 250.0f},
                                    {kSampleSecondRunX, kSampleSecondRunZ, 800.0f},
                                    {kSampleThirdRunX, kSampleThirdRunZ, 450.0f},
                                    {kSampleLastRunX, kSampleLastRunZ, kSampleMarketRadius + 250.0f},
                                    {kSampleDeckX, kSampleDeckZ, 350.0f}};
        for (const auto& p : places)
            if ((x - p[0]) * (x - p[0]) + (z - p[1]) * (z - p[1]) < (p[2] + gap) * (p[2] + gap))
                return false;
        for (const S_SAMPLE_FIELD_OBJECT& h : m_Houses) {
            const S_SIZE s = HouseSize(h.nKey);
            const float r = std::max(s.fHalfWidth, s.fHalfDepth) + 60.0f + gap;
            if ((x - h.fX) * (x - h.fX) + (z - h.fZ) * (z - h.fZ) < r * r)
                return false;
        }
        // Dry ground only.
        return Ground(x, z) > kSampleWaterLevel + 6.0f;
    }

    // A cluster of trees (and a few bushes) around (x, z): `count` tries on a jittered disc.
    void Trees(float x, float z, float radius, int count, float pineShare, CScatter& rng)
    {
        for (int i = 0; i < count; ++i) {
            const float a = rng.Range(0.0f, 2.0f * kPi), d = radius * std::sqrt(rng.Next());
            const float tx = x + d * std::cos(a), tz = z + d * std::sin(a);
            const bool pine = rng.Next() < pineShare;
            const bool bush = rng.Next() < 0.18f;
            // Trees keep back from the roads, so that the cameras following people along them
            // look past the trunks rather than through the crowns.
            if (!Clear(tx, tz, bush ? 20.0f : 180.0f) || Crowded(tx, tz, bush ? 90.0f : 170.0f))
                continue;
            Put(bush ? kFieldKeyBush : pine ? kFieldKeyPine : kFieldKeyBroadleaf, tx, tz, std::cos(a * 3.0f),
                std::sin(a * 3.0f), rng.Range(0.8f, 1.25f));
        }
    }

    void Rocks(float x, float z, float radius, int count, CScatter& rng)
    {
        for (int i = 0; i < count; ++i) {
            const float a = rng.Range(0.0f, 2.0f * kPi), d = radius * std::sqrt(rng.Next());
            const float rx = x + d * std::cos(a), rz = z + d * std::sin(a);
            if (!Clear(rx, rz, 30.0f) || Crowded(rx, rz, 120.0f))
                continue;
            Put(rng.Next() < 0.35f ? kFieldKeyRockLarge : kFieldKeyRockSmall, rx, rz, std::cos(a * 5.0f), std::sin(a * 5.0f),
                rng.Range(0.7f, 1.4f));
            m_Objects.back().fY -= 8.0f; // set into the ground
        }
    }

    // A row of fence segments from (x, z) along (dx, dz), each 300 units.
    void FenceRow(float x, float z, float dx, float dz, int segments)
    {
        const float l = std::sqrt(dx * dx + dz * dz);
        dx /= l;
        dz /= l;
        for (int i = 0; i < segments; ++i) {
            const float sx = x + dx * 300.0f * i, sz = z + dz * 300.0f * i;
            // The segment runs along the model's x: its front is x turned a quarter.
            Put(kFieldKeyFence, sx, sz, -dz, dx);
        }
    }

    bool Crowded(float x, float z, float gap) const
    {
        for (const S_SAMPLE_FIELD_OBJECT& o : m_Objects)
            if (std::fabs(o.fX - x) < gap && std::fabs(o.fZ - z) < gap)
                return true;
        return false;
    }

    std::vector<S_SAMPLE_FIELD_OBJECT> m_Objects;
    std::vector<S_SAMPLE_FIELD_OBJECT> m_Houses;
};

// Points along the road from the market to the square: t from 0 (market) to 1 (square), and
// the unit direction and its left normal.
void RoadPoint(float t, float& x, float& z, float& ux, float& uz)
{
    const float dx = kSampleFirstRunX - kSampleLastRunX, dz = kSampleFirstRunZ - kSampleLastRunZ;
    const float l = std::sqrt(dx * dx + dz * dz);
    ux = dx / l;
    uz = dz / l;
    x = kSampleLastRunX + dx * t;
    z = kSampleLastRunZ + dz * t;
}

} // namespace

std::vector<S_SAMPLE_FIELD_KIND> SampleFieldKinds()
{
    std::vector<S_SAMPLE_FIELD_KIND> kinds;
    const auto add = [&](std::uint32_t key, std::vector<std::uint32_t> models, std::array<float, 3> lo, std::array<float, 3> hi) {
        S_SAMPLE_FIELD_KIND k;
        k.nKey = key;
        k.models = std::move(models);
        k.boxMin = lo;
        k.boxMax = hi;
        k.stateKeys[0] = key;
        kinds.push_back(k);
        return &kinds.back();
    };
    // The door swings open in state 2 and closes again in state 1; it carries an auxiliary
    // record, as the field's dynamic objects do.
    S_SAMPLE_FIELD_KIND* door = add(kFieldKeyDoor, {kVillageDoorClosed}, {0, 0, -4}, {kVillageDoorWidth, kVillageDoorHeight, 4});
    door->stateKeys[1] = kFieldKeyDoorOpen;
    door->nAux = 1;
    S_SAMPLE_FIELD_KIND* open = add(kFieldKeyDoorOpen, {kVillageDoorOpen}, {-6, 0, 0}, {0, kVillageDoorHeight, kVillageDoorWidth});
    open->stateKeys[0] = kFieldKeyDoor;
    open->stateKeys[1] = kFieldKeyDoorOpen;
    // The lamp post is of the light group (its lights sit at the lantern) with the extended node.
    S_SAMPLE_FIELD_KIND* lamp = add(kFieldKeyLamp, {kVillageLampPost}, {-14, -10, -14}, {kVillageLanternX + 16, 285, 16});
    lamp->nGroup = 1;
    lamp->nType = 2;
    const auto house = [&](std::uint32_t key, const S_SAMPLE_BUILDING_SIZE& s, std::vector<std::uint32_t> models) {
        add(key, std::move(models), {-s.fWidth * 0.5f - 50, -30, -s.fDepth * 0.5f - 50},
            {s.fWidth * 0.5f + 50, s.fHeight + 260, s.fDepth * 0.5f + 50});
    };
    house(kFieldKeyCottage, kSampleCottageSize,
          {kVillageCottageFooting, kVillageCottageWalls, kVillageCottageFrame, kVillageCottageRoof});
    house(kFieldKeyLongHouse, kSampleLongHouseSize, {kVillageLongFooting, kVillageLongWalls, kVillageLongRoof});
    house(kFieldKeyTallHouse, kSampleTallHouseSize, {kVillageTallFooting, kVillageTallWalls, kVillageTallFrame, kVillageTallRoof});
    add(kFieldKeyFence, {kVillageFence}, {-6, -10, -6}, {306, 110, 10});
    add(kFieldKeyCart, {kVillageCart}, {-110, 0, -78}, {250, 100, 78});
    add(kFieldKeyCrates, {kVillageCrates}, {-70, 0, -35}, {64, 120, 35});
    add(kFieldKeyBarrel, {kVillageBarrel}, {-31, 0, -31}, {31, 80, 31});
    add(kFieldKeyStall, {kVillageStallFrame, kVillageStallAwning}, {-125, 0, -70}, {125, 244, 80});
    add(kFieldKeyBroadleaf, {kVillageBroadleafTrunk, kVillageBroadleafCrown}, {-250, -20, -250}, {250, 600, 250});
    add(kFieldKeyPine, {kVillagePineTrunk, kVillagePineCrown}, {-170, -20, -170}, {170, 700, 170});
    add(kFieldKeyRockLarge, {kVillageRockLarge}, {-130, -60, -130}, {130, 130, 130});
    add(kFieldKeyRockSmall, {kVillageRockSmall}, {-60, -30, -60}, {60, 60, 60});
    add(kFieldKeyBush, {kVillageBush}, {-100, 0, -100}, {100, 100, 100});
    return kinds;
}

std::array<float, 3> SampleWaterPlace()
{
    return {kSampleLakeX, kSampleWaterLevel, kSampleLakeZ};
}

std::vector<std::array<float, 4>> SampleWaterSquares()
{
    // Squares of 100 units wherever a corner's ground lies below the water, over the lake and the
    // river (both west and south-west of the lake's middle, inside the fine ground).
    std::vector<std::array<float, 4>> squares;
    const std::array<float, 3> place = SampleWaterPlace();
    constexpr float kStep = 100.0f;
    for (float x = 101600.0f; x < 112400.0f; x += kStep)
        for (float z = 32800.0f; z < 41400.0f; z += kStep) {
            float low = 1e9f;
            for (float cx : {x, x + kStep})
                for (float cz : {z, z + kStep})
                    low = std::min(low, SampleTerrainCorner(static_cast<std::uint32_t>(cx / 100.0f),
                                                            static_cast<std::uint32_t>(cz / 100.0f)) /
                                            1000.0f);
            if (low < kSampleWaterLevel)
                squares.push_back({x - place[0], z - place[2], x + kStep - place[0], z + kStep - place[2]});
        }
    return squares;
}

bool SampleFieldFootprint(const S_SAMPLE_FIELD_OBJECT& o, std::array<std::array<float, 2>, 4>& corners)
{
    float hw, hd, cx = 0.0f;
    if (IsHouse(o.nKey)) {
        const S_SIZE s = HouseSize(o.nKey);
        hw = s.fHalfWidth;
        hd = s.fHalfDepth;
    } else if (o.nKey == kFieldKeyCart) {
        hw = 110.0f;
        hd = 60.0f;
    } else if (o.nKey == kFieldKeyStall) {
        hw = 115.0f;
        hd = 60.0f;
    } else {
        return false;
    }
    const float rx = o.fFrontZ, rz = -o.fFrontX;
    const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        const float lx = cx + sx[i] * hw * o.fScale, lz = sz[i] * hd * o.fScale;
        corners[i] = {o.fX + rx * lx + o.fFrontX * lz, o.fZ + rz * lx + o.fFrontZ * lz};
    }
    return true;
}

std::vector<S_SAMPLE_FIELD_OBJECT> SampleFieldObjects()
{
    CLayout v;
    // Around the village square: four houses facing its middle, between the three roads.
    for (float degrees : {35.0f, 92.0f, 200.0f, 292.0f}) {
        const float a = degrees * kPi / 180.0f;
        const float x = kSampleFirstRunX + 820.0f * std::cos(a), z = kSampleFirstRunZ + 820.0f * std::sin(a);
        v.House(degrees == 92.0f ? kFieldKeyTallHouse : degrees == 200.0f ? kFieldKeyLongHouse : kFieldKeyCottage, x, z,
                -std::cos(a), -std::sin(a));
    }
    // Along the road from the market to the square, on both sides, facing it.
    const struct {
        float t, side;
        std::uint32_t key;
    } roadHouses[] = {{0.30f, 1, kFieldKeyCottage}, {0.52f, 1, kFieldKeyLongHouse}, {0.74f, 1, kFieldKeyCottage},
                      {0.34f, -1, kFieldKeyTallHouse}, {0.58f, -1, kFieldKeyCottage}, {0.80f, -1, kFieldKeyLongHouse}};
    for (const auto& h : roadHouses) {
        float x, z, ux, uz;
        RoadPoint(h.t, x, z, ux, uz);
        const float nx = -uz * h.side, nz = ux * h.side; // away from the road
        const float off = HouseSize(h.key).fHalfDepth + 190.0f;
        v.House(h.key, x + nx * off, z + nz * off, -nx, -nz);
        // A garden fence behind it.
        const float back = off + HouseSize(h.key).fHalfDepth + 160.0f;
        v.FenceRow(x + nx * back - ux * 450.0f, z + nz * back - uz * 450.0f, ux, uz, 3);
    }
    // Around the market: three houses facing it.
    for (float degrees : {70.0f, 115.0f, 250.0f}) {
        const float a = degrees * kPi / 180.0f;
        const float x = kSampleLastRunX + 900.0f * std::cos(a), z = kSampleLastRunZ + 900.0f * std::sin(a);
        v.House(degrees == 250.0f ? kFieldKeyTallHouse : kFieldKeyCottage, x, z, -std::cos(a), -std::sin(a));
    }
    // The market's stalls: two rows facing each other across its middle, along the road.
    {
        float x, z, ux, uz;
        RoadPoint(0.0f, x, z, ux, uz);
        for (int row : {-1, 1})
            for (int i = -2; i <= 2; ++i) {
                const float nx = -uz * row, nz = ux * row;
                const float sx = x + ux * 290.0f * i + nx * 480.0f, sz = z + uz * 290.0f * i + nz * 480.0f;
                v.Put(kFieldKeyStall, sx, sz, -nx, -nz);
                // Goods beside every other stall.
                if ((i + 2) % 2 == 0) {
                    v.Put(kFieldKeyCrates, sx + ux * 150.0f + nx * 110.0f, sz + uz * 150.0f + nz * 110.0f, ux, uz);
                    v.Put(kFieldKeyBarrel, sx - ux * 150.0f + nx * 120.0f, sz - uz * 150.0f + nz * 120.0f, ux, uz);
                }
            }
        v.Put(kFieldKeyCart, x + ux * 820.0f - uz * 470.0f, z + uz * 820.0f + ux * 470.0f, uz, -ux);
        v.Put(kFieldKeyCart, x - ux * 760.0f + uz * 470.0f, z - uz * 760.0f - ux * 470.0f, -uz, ux);
    }
    // Lamp posts: around the square, at the market and along the road.
    for (int k = 0; k < 3; ++k) {
        const float a = (60.0f + 120.0f * k) * kPi / 180.0f;
        v.Put(kFieldKeyLamp, kSampleFirstRunX + 470.0f * std::cos(a), kSampleFirstRunZ + 470.0f * std::sin(a), -std::cos(a),
              -std::sin(a));
    }
    for (float degrees : {20.0f, 170.0f, 300.0f}) {
        const float a = degrees * kPi / 180.0f;
        v.Put(kFieldKeyLamp, kSampleLastRunX + 660.0f * std::cos(a), kSampleLastRunZ + 660.0f * std::sin(a), -std::cos(a),
              -std::sin(a));
    }
    for (float t : {0.42f, 0.66f}) {
        float x, z, ux, uz;
        RoadPoint(t, x, z, ux, uz);
        v.Put(kFieldKeyLamp, x - uz * 150.0f, z + ux * 150.0f, uz, -ux);
    }
    // The square: a cart with crates and barrels by its edge, outside the ring its people walk.
    const auto aroundSquare = [](float degrees, float radius, float& x, float& z) {
        x = kSampleFirstRunX + radius * std::cos(degrees * kPi / 180.0f);
        z = kSampleFirstRunZ + radius * std::sin(degrees * kPi / 180.0f);
    };
    float px, pz;
    aroundSquare(262.0f, 560.0f, px, pz);
    v.Put(kFieldKeyCart, px, pz, 1.0f, 0.15f);
    aroundSquare(128.0f, 540.0f, px, pz);
    v.Put(kFieldKeyCrates, px, pz, 0.2f, 1.0f);
    aroundSquare(12.0f, 540.0f, px, pz);
    v.Put(kFieldKeyBarrel, px, pz, 1.0f, 0.0f);
    aroundSquare(4.0f, 560.0f, px, pz);
    v.Put(kFieldKeyBarrel, px, pz, 1.0f, 0.0f);
    // By the lakeside: a landing of crates and barrels and a cart.
    v.Put(kFieldKeyCrates, kSampleThirdRunX + 260.0f, kSampleThirdRunZ + 220.0f, -1.0f, -0.6f);
    v.Put(kFieldKeyBarrel, kSampleThirdRunX + 330.0f, kSampleThirdRunZ + 120.0f, 1.0f, 0.0f);
    v.Put(kFieldKeyLamp, kSampleThirdRunX - 200.0f, kSampleThirdRunZ + 260.0f, 1.0f, -1.0f);

    CScatter rng(20261214u);
    // The wood the forest path runs through, thick on both sides of the road.
    const float woods[][4] = {{109000.0f, 43600.0f, 1300.0f, 70.0f}, {107700.0f, 42300.0f, 1100.0f, 50.0f},
                              {110600.0f, 44600.0f, 1000.0f, 40.0f}, {108200.0f, 45200.0f, 1000.0f, 40.0f},
                              {110200.0f, 41900.0f, 700.0f, 25.0f}};
    for (const auto& w : woods)
        v.Trees(w[0], w[1], w[2], static_cast<int>(w[3]), 0.45f, rng);
    // Clusters around the village, along the lake's shore, and pines up the hill.
    const float clusters[][5] = {
        {113300.0f, 40600.0f, 380.0f, 9.0f, 0.1f}, {117600.0f, 39200.0f, 420.0f, 10.0f, 0.2f}, {118600.0f, 35900.0f, 450.0f, 9.0f, 0.2f},
        {115600.0f, 36000.0f, 400.0f, 8.0f, 0.1f}, {112600.0f, 37600.0f, 350.0f, 7.0f, 0.1f}, {111900.0f, 33400.0f, 500.0f, 9.0f, 0.0f},
        {109200.0f, 35800.0f, 500.0f, 10.0f, 0.1f}, {109400.0f, 32600.0f, 500.0f, 9.0f, 0.2f}, {118400.0f, 43000.0f, 900.0f, 26.0f, 0.9f},
        {119800.0f, 44800.0f, 700.0f, 16.0f, 0.9f}, {116400.0f, 41800.0f, 600.0f, 12.0f, 0.5f}, {120200.0f, 38800.0f, 600.0f, 12.0f, 0.4f},
        {106200.0f, 38800.0f, 700.0f, 14.0f, 0.6f}, {113400.0f, 44300.0f, 700.0f, 14.0f, 0.5f}, {115500.0f, 33200.0f, 700.0f, 12.0f, 0.3f},
    };
    for (const auto& c : clusters)
        v.Trees(c[0], c[1], c[2], static_cast<int>(c[3]), c[4], rng);
    // Rocks: on the hill's flanks, by the lake and the river, and in the wood.
    const float rocks[][4] = {{118000.0f, 42600.0f, 900.0f, 12.0f}, {119600.0f, 43600.0f, 700.0f, 8.0f},
                              {111600.0f, 34100.0f, 400.0f, 5.0f},  {109700.0f, 35400.0f, 500.0f, 5.0f},
                              {106400.0f, 36600.0f, 600.0f, 6.0f},  {108600.0f, 43000.0f, 900.0f, 8.0f},
                              {113200.0f, 42200.0f, 600.0f, 5.0f}};
    for (const auto& r : rocks)
        v.Rocks(r[0], r[1], r[2], static_cast<int>(r[3]), rng);
    // The water sheet over the lake and the river.
    S_SAMPLE_FIELD_OBJECT water;
    water.nKey = kFieldKeyWater;
    const std::array<float, 3> place = SampleWaterPlace();
    water.fX = place[0];
    water.fY = place[1];
    water.fZ = place[2];
    v.m_Objects.push_back(water);
    return v.m_Objects;
}

} // namespace tools
