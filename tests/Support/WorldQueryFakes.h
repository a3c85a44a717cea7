#pragma once
// Fakes of the neighbours that the cameras query (actor models, actor records, map collision,
// graphics state). Each installs itself through its seam when constructed and puts the previous
// one back when destroyed, so a test sees exactly the world it builds.
#include "Client/Actor/Models/ActorModels.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/GameState/ActorLookup.h"
#include "Client/Render/GraphicsState.h"

#include <cstdint>
#include <map>

class CFakeActorModels : public IActorModels {
public:
    CFakeActorModels() : m_pPrevious(SetActorModels(this)) {}
    ~CFakeActorModels() override { SetActorModels(m_pPrevious); }
    CFakeActorModels(const CFakeActorModels&) = delete;
    CFakeActorModels& operator=(const CFakeActorModels&) = delete;

    std::map<int32_t, S_ACTOR_MODEL_POSE> models;

    bool FindModel(int32_t actorId, S_ACTOR_MODEL_POSE& pose) const override
    {
        const auto it = models.find(actorId);
        if (actorId == 0 || it == models.end())
            return false;
        pose = it->second;
        return true;
    }
    bool GetModelPosition(int32_t actorId, S_VECTOR4& position) const override
    {
        S_ACTOR_MODEL_POSE pose;
        if (!FindModel(actorId, pose))
            return false;
        position = pose.vReferencePoint;
        return true;
    }

private:
    IActorModels* m_pPrevious;
};

class CFakeActorLookup : public IActorLookup {
public:
    CFakeActorLookup() : m_pPrevious(SetActorLookup(this)) {}
    ~CFakeActorLookup() override { SetActorLookup(m_pPrevious); }
    CFakeActorLookup(const CFakeActorLookup&) = delete;
    CFakeActorLookup& operator=(const CFakeActorLookup&) = delete;

    std::map<int32_t, S_ACTOR_PLACEMENT> actors;

    bool FindActor(int32_t id, S_ACTOR_PLACEMENT& placement) const override
    {
        const auto it = actors.find(id);
        if (it == actors.end())
            return false;
        placement = it->second;
        return true;
    }

private:
    IActorLookup* m_pPrevious;
};

class CFakeGraphicsState : public IGraphicsState {
public:
    CFakeGraphicsState() : m_pPrevious(SetGraphicsState(this)) {}
    ~CFakeGraphicsState() override { SetGraphicsState(m_pPrevious); }
    CFakeGraphicsState(const CFakeGraphicsState&) = delete;
    CFakeGraphicsState& operator=(const CFakeGraphicsState&) = delete;

    uint32_t width = 0;
    uint32_t height = 0;
    float waterLevel = 0.0f;

    bool GetBackBufferSize(uint32_t& w, uint32_t& h) const override
    {
        w = width;
        h = height;
        return width != 0 && height != 0;
    }
    float GetWaterLevel() const override { return waterLevel; }

private:
    IGraphicsState* m_pPrevious;
};

// A small world of planes: a ground plane y = groundPlaneY that blocks ground queries crossing
// it, a terrain grid y = terrainY that segments crossing it hit, a wall z = wallZ that blocks sweeps and/or thin segments crossing it (the sweep's radius
// is not modelled), the ground height under any point, and water: points below waterTop report
// the water surface code. Hits report the crossing point, the normal facing the segment's start,
// the fraction of the segment, and the layer `hitLayer`.
class CFakeMapCollision : public IMapCollision {
public:
    CFakeMapCollision() : m_pPrevious(SetMapCollision(this)) {}
    ~CFakeMapCollision() override { SetMapCollision(m_pPrevious); }
    CFakeMapCollision(const CFakeMapCollision&) = delete;
    CFakeMapCollision& operator=(const CFakeMapCollision&) = delete;

    static constexpr float kNone = -50000.0f;
    static constexpr uint16_t kWaterSurface = 451;

    float groundHeight = kNone; // answer of GetGroundHeight
    float groundPlaneY = kNone; // kNone: no ground plane
    float terrainY = kNone;     // kNone: no terrain grid
    float wallZ = kNone;        // kNone: no wall
    bool wallBlocksSweep = true;
    bool wallBlocksSegment = true;
    float waterTop = kNone;     // kNone: no water
    uint8_t hitLayer = 8;

    int32_t QueryPoint(const S_VECTOR4& point, S_COLLISION_HIT& hit) override
    {
        hit.touch.nCount = 1;
        hit.touch.anSurfaceIds[0] = 7; // plain ground
        if (waterTop != kNone && point.y < waterTop)
            hit.touch.anSurfaceIds[hit.touch.nCount++] = kWaterSurface;
        return 0;
    }
    int32_t QueryGround(const S_VECTOR4& from, const S_VECTOR4& to, S_COLLISION_HIT& hit) override
    {
        return Cross(from, to, from.y, to.y, groundPlaneY, 1, hit) ? 0 : 1;
    }
    int32_t QuerySegment(const S_VECTOR4& from, const S_VECTOR4& to, float, S_COLLISION_HIT& hit) override
    {
        return wallBlocksSegment && Cross(from, to, from.z, to.z, wallZ, 2, hit) ? 0 : 1;
    }
    int32_t QuerySweep(const S_VECTOR4& from, const S_VECTOR4& to, float, S_COLLISION_HIT& hit) override
    {
        return wallBlocksSweep && Cross(from, to, from.z, to.z, wallZ, 2, hit) ? 0 : 1;
    }
    float GetGroundHeight(const S_VECTOR4&, int32_t, int32_t, S_COLLISION_HIT& hit, S_VECTOR4* normal) override
    {
        if (normal)
            *normal = S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f};
        if (groundHeight == kNone)
            hit.nPiece = 8;
        return groundHeight;
    }

    bool IntersectTerrainGrid(const S_VECTOR4& from, const S_VECTOR4& to, S_VECTOR4* hitPoint) override
    {
        S_COLLISION_HIT hit = {};
        if (!Cross(from, to, from.y, to.y, terrainY, 1, hit))
            return false;
        *hitPoint = hit.vPoint;
        return true;
    }
    bool HasTerrainGrid() override { return terrainY != kNone; }

private:
    // The segment crosses the plane where the coordinate `axis` equals `plane`.
    bool Cross(const S_VECTOR4& from, const S_VECTOR4& to, float a, float b, float plane, int axis,
               S_COLLISION_HIT& hit) const
    {
        if (plane == kNone || (a - plane) * (b - plane) >= 0.0f)
            return false;
        const float t = (a - plane) / (a - b);
        hit.vPoint = S_VECTOR4{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                                  from.z + (to.z - from.z) * t, 1.0f};
        hit.vDirection = S_VECTOR4{0.0f, 0.0f, 0.0f, 0.0f};
        (axis == 1 ? hit.vDirection.y : hit.vDirection.z) = a > plane ? 1.0f : -1.0f;
        hit.fT = t;
        hit.nPiece = hitLayer;
        return true;
    }

    IMapCollision* m_pPrevious;
};
