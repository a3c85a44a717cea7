#include "Client/Actor/ActorClassRow.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Data/DataTableRegistry.h"

namespace {

// The look of a character's model; null for other actors and characters without a model.
const CActorLook* FindCharacterLook(CActor* actor)
{
    CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    const CActorModel* model = character ? character->GetModel() : nullptr;
    return model ? model->GetLook() : nullptr;
}

} // namespace

bool GetActorClassCode(int32_t actorId, uint8_t& classByte, uint16_t& classSubId)
{
    CActor* actor = GetActorWorld().FindWorldActor(actorId);
    if (!actor)
        return false;
    switch (actor->GetKind()) {
    case 4: classByte = 102; break;
    case 6: classByte = 104; break;
    case 7: classByte = 106; break;
    case 9: classByte = 103; break;
    case 10: classByte = 105; break;
    case 13: classByte = 100; break;
    case 14: classByte = 101; break;
    default: {
        // A character's model decides: the look's model type is the class byte and its template
        // the sub-id, the two values by which the motion table also tells the models apart.
        const CActorLook* look = FindCharacterLook(actor);
        if (!look)
            return false;
        classByte = static_cast<uint8_t>(look->GetModelType());
        classSubId = static_cast<uint16_t>(look->GetTemplate());
        return true;
    }
    }
    classSubId = 0;
    return true;
}

CTableRowRef FindActorClassRow(int32_t value, int32_t actorId)
{
    if (value == 0)
        return CTableRowRef();
    uint8_t classByte = 0;
    uint16_t classSubId = 0;
    if (!GetActorClassCode(actorId, classByte, classSubId))
        return CTableRowRef();
    // The kind value is the stance of the character's look (0 for looks without stances and
    // for other actors).
    const CActorLook* look = FindCharacterLook(GetActorWorld().FindWorldActor(actorId));
    const int32_t kind = look ? look->GetStance() : 0;
    return FindActorClassRowByKey(classByte, classSubId, value, kind);
}

CTableRowRef FindRegisteredRow(uint32_t tableId, int32_t key)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    if (!table || table->GetKeyColumnCount() != 1)
        return CTableRowRef();
    return table->FindRow(&key);
}
