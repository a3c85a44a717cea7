#include "Client/App/Services/GameOverlayWorld.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/Data/Formats/DataTable.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Visual/Cameras/GameCamera.h"

namespace {

constexpr uint32_t kClanTable = 0xC9179539u;
// The clan table's row: the clan id as key, the emblem number in the first column.
constexpr int kClanEmblemColumn = 0;

} // namespace

bool CGameOverlayWorld::IsReady()
{
    // The own player's actor and the actor task's data, which the characters' labels read.
    return g_GameStateTask.GetPlayer() != nullptr && g_ActorTask.IsModelDataLoaded();
}

bool CGameOverlayWorld::GetCamera(int32_t slot, S_OVERLAY_CAMERA& camera)
{
    const CGameCamera* c = g_CameraTask.GetCamera(slot);
    if (!c)
        return false;
    camera.mView = c->mView;
    camera.mProjection = c->mProjection;
    camera.vEye = c->vEye;
    return true;
}

void CGameOverlayWorld::GetActorIds(std::vector<int32_t>& ids)
{
    ids.clear();
    for (const auto& entry : g_GameStateTask.GetActorMap())
        ids.push_back(static_cast<int32_t>(entry.first));
}

bool CGameOverlayWorld::GetCharacter(int32_t id, S_OVERLAY_CHARACTER& out)
{
    if (!IsCharacterId(id))
        return false;
    const uint32_t ownId = g_GameStateTask.GetOwnPlayerId();
    if (static_cast<uint32_t>(id) == ownId && !::IsOwnPlayerListedAsOther())
        return false;
    CActor* actor = g_GameStateTask.GetActorMap().Find(static_cast<uint32_t>(id));
    if (!actor || actor->GetKind() < 1 || actor->GetKind() > 3)
        return false;
    const CCharacter* character = static_cast<const CCharacter*>(actor);
    const CActorModel* model = g_ActorTask.FindActorModel(id);
    out.nHasModel = model && model->m_nVisible ? 1 : 0;
    out.fAlpha = model ? model->m_fOpacity : 0.0f;
    if (model)
        out.nRaise = model->GetLabelPoint(out.vLabelPoint);
    out.nModelType = character->GetEffectiveLookSource();
    out.pszName = actor->m_Name.text;
    // The dead-and-down state hides the name.
    out.nNameHidden = (character->m_nStateWord & 0x300u) == 0x100u ? 1 : 0;
    out.nSideCode = character->m_nSecondVariant;
    // The actor's variant (1..4) is its status code; 2, 3 and 4 have an icon beside the name.
    out.nStatusCode = actor->m_nVariant;
    if (const auto* player = dynamic_cast<const CPlayerCharacter*>(actor)) {
        out.nPlayerCharacter = 1;
        out.nClanId = player->m_nClanId;
    }
    return true;
}

bool CGameOverlayWorld::GetNamedObject(int32_t, S_OVERLAY_OBJECT&)
{
    // Object names are drawn only with the overlay's second flag cleared, which nothing does.
    return false;
}

bool CGameOverlayWorld::IsSideBattle()
{
    // The side marks stand over the names while the match is a battle in its battle mode 2.
    const CCategory30Manager& match = g_GameStateTask.GetFeatureStates().m_Category30;
    return match.IsBattle() && match.GetBattleMode() == 2;
}

int32_t CGameOverlayWorld::GetClanEmblem(int32_t clanId)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kClanTable);
    if (!table || table->GetKeyColumnCount() != 1)
        return -1;
    const CTableRowRef row = table->FindRow(&clanId);
    return row.IsValid() ? row.GetInt(kClanEmblemColumn) : -1;
}

void CGameOverlayWorld::DrawFrameCounter()
{
    ::DrawFrameCounter();
}
