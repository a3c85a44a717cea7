// The graphics task's screen picking: the nearest of the categories a mask asks for under a
// screen point, through the camera of the scene's current slot.
#include <cmath>

#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/SceneRenderTask.h"

void CGraphicsTask::PickAtScreenPoint(int32_t x, int32_t y, S_PICK_RESULT& out, uint32_t mask)
{
    out = {PICK_NOTHING, 0, 0, 0, 0, 0.0f, 1.0f, 0.0f};
    const int32_t slot = g_SceneRenderTask.GetCameraSlot();
    if (slot < 0 || slot > 6)
        return;
    // Nothing is found before the game set-up installs its testers.
    if (!m_pPicking)
        return;
    S_VECTOR4 eye = {};
    S_VECTOR4 direction = {};
    if (!m_pPicking->GetPickingRay(slot, x, y, eye, direction))
        return;
    int32_t winner = -1;
    S_SCREEN_PICK_HIT best;
    float bestDistance = 0.0f;
    for (int32_t category = 0; category < PICK_CATEGORY_COUNT; ++category) {
        if (!(mask & (1u << category)) || category == PICK_NONE || !m_pPicking->HasTester(category))
            continue;
        S_SCREEN_PICK_HIT hit;
        m_pPicking->Test(category, eye, direction, hit);
        if (!hit.bHit)
            continue;
        const float dx = hit.vPosition.x - eye.x;
        const float dy = hit.vPosition.y - eye.y;
        const float dz = hit.vPosition.z - eye.z;
        const float distance = dx * dx + dy * dy + dz * dz;
        // A later category wins on an equal or smaller distance.
        if (winner < 0 || distance <= bestDistance) {
            winner = category;
            best = hit;
            bestDistance = distance;
        }
    }
    if (winner < 0)
        return;
    S_VECTOR4 position = best.vPosition;
    S_VECTOR4 normal = best.vNormal;
    if (winner == PICK_GROUND) {
        // Lift the point off the ground along its normal and take the ground under it again.
        position.x += normal.x * 50.0f;
        position.y += normal.y * 50.0f;
        position.z += normal.z * 50.0f;
        float height = position.y;
        S_VECTOR4 groundNormal = {0.0f, 1.0f, 0.0f, 0.0f};
        if (m_pPicking->GetGroundHeight(position, height, groundNormal))
            position.y = height;
        constexpr float kEpsilon = 0.0011920929f;
        const float length = std::sqrt(groundNormal.x * groundNormal.x + groundNormal.y * groundNormal.y +
                                       groundNormal.z * groundNormal.z);
        if (std::fabs(groundNormal.x) <= kEpsilon && std::fabs(groundNormal.y) <= kEpsilon &&
            std::fabs(groundNormal.z) <= kEpsilon)
            normal = {0.0f, 1.0f, 0.0f, 0.0f};
        else
            normal = {groundNormal.x / length, groundNormal.y / length, groundNormal.z / length, 0.0f};
    }
    out.nKind = winner;
    out.nId = best.nId;
    out.nX = static_cast<int32_t>(position.x);
    out.nY = static_cast<int32_t>(position.y);
    out.nZ = static_cast<int32_t>(position.z);
    out.fNx = normal.x;
    out.fNy = normal.y;
    out.fNz = normal.z;
}
