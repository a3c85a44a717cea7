/*
 * Answers picking queries by passing them to the camera, actor, field and collision code and
 * putting the results into one hit form. A pick begins with GetPickingRay, which turns a screen
 * point into an eye and a direction and remembers the point; Test then runs one category along
 * that direction. The actor test reads the remembered point, so the ray must be asked for first.
 * The ground height query uses none of this state.
 */
#include "Client/Visual/GameScreenPicking.h"

#include "Client/Actor/ActorTask.h"
#include "Client/Actor/Collision/CollisionHit.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Actor/GameMapCollision.h"
#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/Visual/Field/FieldTask.h"
#include "Client/Visual/Cameras/GameCamera.h"

CGameScreenPicking g_GameScreenPicking;

bool CGameScreenPicking::GetPickingRay(int32_t slot, int32_t x, int32_t y, S_VECTOR4& eye, S_VECTOR4& direction)
{
    CGameCamera* camera = m_pfnCamera ? m_pfnCamera(slot) : g_CameraTask.GetCamera(slot);
    if (camera == nullptr)
        return false;
    // The caller's direction is written even when the call then fails; eye and the remembered
    // point change only on success.
    camera->GetPickingRay(static_cast<float>(x), static_cast<float>(y), &direction);
    // Without a back buffer there is no ray.
    if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f)
        return false;
    eye = camera->vEye;
    m_vScreenPoint = {static_cast<float>(x), static_cast<float>(y), 0.0f, 0.0f};
    return true;
}

bool CGameScreenPicking::HasTester(int32_t category)
{
    switch (category) {
    case PICK_ACTORS:
    case PICK_FIELD_OBJECTS:
    case PICK_GROUND:
        return true;
    default:
        return false;
    }
}

void CGameScreenPicking::Test(int32_t category, const S_VECTOR4& /*eye*/, const S_VECTOR4& direction,
                              S_SCREEN_PICK_HIT& hit)
{
    hit = S_SCREEN_PICK_HIT();
    if (category == PICK_ACTORS) {
        int32_t id = 0;
        S_VECTOR4 point = {};
        if (g_ActorTask.PickModel(m_vScreenPoint, direction, id, point)) {
            hit.bHit = true;
            hit.nId = id;
            hit.vPosition = point;
            // PickModel hands back no normal, so an actor hit reports straight up.
            hit.vNormal = {0.0f, 1.0f, 0.0f, 0.0f};
        }
    } else if (category == PICK_FIELD_OBJECTS) {
        // The field's placed objects stand on its terrain grid, which is what this test meets.
        S_VECTOR4 point = {};
        S_VECTOR4 normal = {};
        // This test yields no id, so nId keeps its reset value.
        if (g_FieldTask.PickTerrain(direction, point, normal)) {
            hit.bHit = true;
            hit.vPosition = point;
            hit.vNormal = normal;
        }
    } else if (category == PICK_GROUND) {
        int32_t block = 0;
        S_VECTOR4 point = {};
        S_VECTOR4 normal = {};
        if (g_FieldTask.PickRay(direction, block, point, normal)) {
            hit.bHit = true;
            hit.nId = block;
            hit.vPosition = point;
            hit.vNormal = normal;
        }
    }
}

bool CGameScreenPicking::GetGroundHeight(const S_VECTOR4& point, float& height, S_VECTOR4& normal)
{
    S_COLLISION_HIT record = {};
    normal = {0.0f, 0.0f, 0.0f, 0.0f};
    const float ground = g_MapCollision.GetGroundHeight(point, 0, 1, record, &normal);
    // On failure height keeps the caller's value, but normal has already been overwritten.
    if (ground <= kNoGroundHeight)
        return false;
    height = ground;
    return true;
}
