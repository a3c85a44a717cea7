// CCharacterKind3: the non-player characters, their cursors, menus and the type bytes the
// windows show.
#include "Client/Actor/ActorClasses.h"

#include "Client/Actor/ActorWorld.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Net/Messages/Category2.h"

// Adapts the shared character to kind 3. The constructor picks detail masks by id class, and
// cursor and menu are both chosen from the relation and from whether the character is dead.
// Details, view removal and action results go through the CCharacter version first and then add
// their own step, so that step works on state the base has already updated.
CCharacterKind3::CCharacterKind3(int32_t id) : CCharacter(3, id)
{
    m_Base.nLookByteA = 1;
    m_nLocationCode = GetActorWorld().OwnLocation();
    m_nConditionsChanged = 1;
    // Classes 256, 261 and up ask for nothing of their own.
    switch (GetActorIdClass(static_cast<uint32_t>(id))) {
    case 257:
    case 258:
    case 260:
        m_Tracker.SetMask(0, 0x207);
        m_Tracker.SetMask(1, 0x1E70F8);
        m_Tracker.FoldMasks();
        break;
    // Differs from the classes above by one bit of the first mask: 0x607 is 0x207 plus 0x400.
    case 259:
        m_Tracker.SetMask(0, 0x607);
        m_Tracker.SetMask(1, 0x1E70F8);
        m_Tracker.FoldMasks();
        break;
    default:
        break;
    }
}

int32_t CCharacterKind3::GetCursorShape()
{
    switch (m_nRelation) {
    case 2:
    case 3:
        return IsDead() ? 12 : 10;
    case 4:
        // The whole condition selects 14: type bytes 11, 13 and 51 to 99. Others, such as 12 or
        // 50, give 13.
        return m_nTypeByte == 11 || m_nTypeByte == 13 || (m_nTypeByte >= 51 && m_nTypeByte <= 99) ? 14 : 13;
    default:
        return 1;
    }
}

// The caller's array needs room for two codes; the return value tells how many were written.
int32_t CCharacterKind3::GetMenuCommands(int32_t* codes)
{
    if (!codes || GetActorWorld().GetCategory33Word() == 1)
        return 0;
    if (IsDead()) {
        codes[0] = 20;
        return 1;
    }
    switch (m_nRelation) {
    case 1:
    case 4:
        codes[0] = 21;
        codes[1] = 3;
        return 2;
    case 2:
    case 3:
        codes[0] = 1;
        codes[1] = 3;
        return 2;
    default:
        return 0;
    }
}

void CCharacterKind3::ApplyCharacterDetails(const S_RES_2_75& reply, int32_t& changed)
{
    CCharacter::ApplyCharacterDetails(reply, changed);
    if (reply.status != 1)
        return;
    if (reply.Has(1)) {
        m_nSecondTypeByte = reply.value1A;
        m_nTypeByte = reply.value1B;
    }
    // The reply carries one byte for the kind-3 value.
    if (reply.Has(17))
        m_nKind3Value = reply.value17;
}

void CCharacterKind3::RemoveFromView(int32_t& done)
{
    CCharacter::RemoveFromView(done);
    // Set after the base call, so it replaces whatever value the base left there.
    done = 1;
}

void CCharacterKind3::ApplyActionResult(const S_ACTION_COMMAND& command, int32_t a, int32_t b, int32_t c,
                                        int32_t duration)
{
    CCharacter::ApplyActionResult(command, a, b, c, duration);
    ShowSkillResult(command, a, b, c, duration, true);
}

void CCharacterKind3::SendEffect27()
{
    S_TASK_MESSAGE msg;
    if (MakeEffectCommand65(GetId(), 27, msg))
        SendTaskMessage(msg);
}
