#include "Client/Visual/Effects/ProjectileWorld.h"

#include <cstdlib>

#include "Client/Actor/Actor.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Actor/Collision/NearestEdgeVisitor.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/Models/ActorModel.h"

namespace {

// Objects of this id class are aimed at the nearest edge of their collision block.
bool IsLargeObjectId(int32_t id)
{
    return (static_cast<uint32_t>(id) & 0xBF800000u) == 0xA5000000u;
}

class CGameProjectileWorld : public IProjectileWorld {
public:
    bool GetAimPoint(int32_t shooterId, int32_t targetId, S_VECTOR4& out) override
    {
        IActorWorld& world = GetActorWorld();
        const CActor* target = world.FindWorldActor(targetId);
        if (!target)
            return false;
        out = {target->m_vPosition.x, target->m_vPosition.y, target->m_vPosition.z, 1.0f};
        const CActor* shooter = world.FindWorldActor(shooterId);
        if (shooter && IsLargeObjectId(target->GetId())) {
            CNearestEdgeVisitor visitor;
            visitor.m_vCentre = shooter->m_vPosition;
            g_MapCollisionManager.QueryBlock(visitor, target->GetId(), 0);
            if (visitor.m_fBestDistance >= 0.0f)
                out = {visitor.m_vBestPoint.x, visitor.m_vBestPoint.y, visitor.m_vBestPoint.z, 1.0f};
        }
        return true;
    }
    float GetGroundHeight(float x, float y, float z) override
    {
        return GetMapBlockGroundHeight({x, y, z, 1.0f});
    }
    int32_t RandomScatter() override { return std::rand() % 10001; }
    void GetTrail(int32_t shooterId, int32_t& model, int32_t& texture) override
    {
        model = 0;
        texture = 0;
        const CActor* shooter = GetActorWorld().FindWorldActor(shooterId);
        const CActorModel* actorModel = shooter ? shooter->GetModel() : nullptr;
        if (const CActorLook* look = actorModel ? actorModel->GetLook() : nullptr) {
            model = look->GetTrailModel();
            texture = look->GetTrailTexture();
        }
    }
    void Send(S_TASK_MESSAGE& msg) override { SendTaskMessage(msg); }
};

} // namespace

IProjectileWorld& GetGameProjectileWorld()
{
    static CGameProjectileWorld s_World;
    return s_World;
}
