/*
 * Creates the look that dresses an actor's model and passes colour and part changes on to that
 * model. CreateLook picks the class from the character's effective look source and runs Init,
 * which ties look and model together; the replaceable factory wraps this and hands back the
 * model's look. The colour setters and RefreshParts work through the model pointer and report
 * false while there is none.
 */
#include "Client/Actor/Looks/ActorLook.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/Looks/NpcLook.h"
#include "Client/Actor/Looks/PlayerLook.h"
#include "Client/Actor/Looks/SingleSkinLook.h"
#include "Client/Data/BuiltInActorTables.h"

#include <new>

namespace {
IActorLookFactory s_DefaultFactory;
IActorLookFactory* s_pFactory = nullptr;
} // namespace

// An id outside the palette's reach puts the channel back to the colours the parts start with.
bool CActorLook::SetColour0(int32_t id)
{
    S_VECTOR4 a, b;
    GetColourPair1(id, a, b);
    if (!m_pModel)
        return false;
    m_pModel->SetChannelColour0(a, b);
    return true;
}

bool CActorLook::SetColour1(int32_t id)
{
    S_VECTOR4 a, b;
    GetColourPair3(id, a, b);
    if (!m_pModel)
        return false;
    m_pModel->SetChannelColour1(a, b);
    return true;
}

bool CActorLook::SetColour2(int32_t id)
{
    S_VECTOR4 a;
    GetColour2(id, a);
    if (!m_pModel)
        return false;
    m_pModel->SetChannelColour2(a);
    return true;
}

bool CActorLook::RefreshParts(uint32_t mask)
{
    if (!m_pModel)
        return false;
    bool all = true;
    for (int32_t i = 0; i < 16; ++i) {
        // Each part owns two bits: mask 0x12 applies the flags of part 0 and the skin of part 2. A
        // part that fails does not stop the ones after it.
        const uint32_t pair = (mask >> (2 * i)) & 3u;
        if (pair == 0)
            continue;
        const int32_t what = ((pair & 1u) ? kApplySkin : 0) | ((pair & 2u) ? kApplyFlags : 0);
        if (!m_pModel->ApplyPart(i, what))
            all = false;
    }
    return all;
}

const S_BODY_METRICS* CActorLook::GetMetrics() const
{
    const S_PART_SET* set = GetPartSet();
    return set ? static_cast<const S_BODY_METRICS*>(set->pBaseRow) : nullptr;
}

bool CreateLook(CActorModel& model, CActor& actor)
{
    CCharacter* character = AsCharacter(&actor);
    if (!character)
        return false;
    CActorLook* look = nullptr;
    switch (character->GetEffectiveLookSource()) {
    case 0: look = new (std::nothrow) CPlayerLook(); break;
    case 1:
    case 2: look = new (std::nothrow) CNpcLook(); break;
    case 3: look = new (std::nothrow) CSingleSkinLook(); break;
    default: return false;
    }
    // The nothrow allocation gives null when memory runs out, which counts as no look.
    if (!look)
        return false;
    // Nothing is deleted on failure, because the look registers with the model at the start of
    // Init and belongs to it from then on.
    return look->Init(model, *character);
}

CActorLook* IActorLookFactory::CreateLook(CActor& actor, CActorModel& model)
{
    // A look that fails its initialisation stays with the model (it registered itself) but
    // counts as not made.
    return ::CreateLook(model, actor) ? model.GetLook() : nullptr;
}

IActorLookFactory& GetActorLookFactory()
{
    return s_pFactory ? *s_pFactory : s_DefaultFactory;
}

IActorLookFactory* SetActorLookFactory(IActorLookFactory* factory)
{
    // The stored pointer is returned, null standing for the default, so handing the result back to
    // this function restores the earlier state.
    IActorLookFactory* previous = s_pFactory;
    s_pFactory = factory;
    return previous;
}
