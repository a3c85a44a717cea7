// The character's ground events: codes with bit 31 set are area events (kind in bits 8..15,
// value in bits 0..7); the others are surface codes of the collision mesh.
#include "Client/Actor/ActorClasses.h"

#include "Client/Actor/ActorVisual.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/StateEventRow.h"
#include "Client/Base/TaskMessage.h"

namespace {
constexpr uint32_t kAreaEventBit = 0x80000000u;
constexpr int32_t kFirstGroundSurface = 176;
constexpr int32_t kLastGroundSurface = 189;
constexpr float kGroundSurfaceReach = 50.0f;

bool IsAreaEvent(int32_t code, int32_t kind, int32_t lowest, int32_t highest, int32_t& value)
{
    const uint32_t bits = static_cast<uint32_t>(code);
    if (!(bits & kAreaEventBit) || static_cast<int32_t>((bits >> 8) & 0xFFu) != kind)
        return false;
    value = static_cast<int32_t>(bits & 0xFFu);
    return value >= lowest && value <= highest;
}

bool IsSeatedCode(int32_t code)
{
    return code == 122 || code == 127 || code == 128;
}
} // namespace

void CCharacter::OnEventBegin(int32_t code, const S_COLLISION_TRIANGLE* /*triangle*/, float /*value*/)
{
    int32_t value = 0;
    if (IsAreaEvent(code, 2, 1, 50, value)) {
        m_nEventSlot = value;
        // The sub-area's row on the character's map; without one the float stays.
        const CTableRowRef row = FindStateEventRow(m_nLocationCode, value);
        if (row.IsValid())
            m_fEventSlotFloat = row.GetFloat(2);
    } else if (IsSeatedCode(code)) {
        S_TASK_MESSAGE preset(kTaskActors, TASK_KIND_DATA, 6, GetId(), 1);
        SendTaskMessage(preset);
        if (CActorModel* model = m_Visual.GetModel())
            model->SetShadowStrength(0.5f);
    } else if (code == 451) {
        m_nEventFlag451 = 1;
    }
}

void CCharacter::OnEventEnd(int32_t code)
{
    if (IsSeatedCode(code)) {
        S_TASK_MESSAGE preset(kTaskActors, TASK_KIND_DATA, 6, GetId(), 0);
        SendTaskMessage(preset);
        if (CActorModel* model = m_Visual.GetModel())
            model->SetShadowStrength(1.0f);
    } else if (code == 451) {
        m_nEventFlag451 = 0;
    }
}

void CCharacter::OnEventRepeat(int32_t code, const S_COLLISION_TRIANGLE* triangle, float value)
{
    CActorModel* model = m_Visual.GetModel();
    if (!model)
        return;
    int32_t kind = 0;
    if (IsAreaEvent(code, 1, 1, 14, kind)) {
        model->SetGroundKind(kind);
    } else if (code >= kFirstGroundSurface && code <= kLastGroundSurface && triangle &&
               m_vPosition.y + kGroundSurfaceReach >= value) {
        // A surface counts only while the character stands at most 50 below the height it gives.
        model->SetGroundKind(code - kFirstGroundSurface + 1);
    }
}
