/*
 * Creates the actor class that an id calls for, casts actors back to their concrete types and
 * keeps the local player's slot, stat and code tables. CreateActorForId derives the class from the
 * id, and the cast helpers later go by the kind number alone, so the two must stay in agreement.
 * The local player's indexed accessors check their index: a read outside the range answers 0 and a
 * write there is dropped.
 */
#include "Client/Actor/ActorClasses.h"

#include "Client/Net/Messages/Category33.h"

#include "Client/Actor/ActorWorld.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"

#include <new>

CLocalPlayer::CLocalPlayer(int32_t id) : CPlayerCharacter(1, id)
{
    // The local player counts as loaded from construction, before any detail reply.
    m_Tracker.SetLoaded();
}

void CLocalPlayer::SetPartyMembership(int32_t mark)
{
    CPlayerCharacter::SetPartyMembership(mark);
    // Bits 0x4 and 0x8 are kept only while 0x2 is set. Mark 0 selects 0x4, marks 1 and 2 select
    // 0x8, and another mark leaves both as they were. Flags 0xA with mark 0 become 0x6.
    if (m_nTitleFlags & 0x2u) {
        if (mark == 0)
            m_nTitleFlags = (m_nTitleFlags | 0x4u) & ~0x8u;
        else if (mark == 1 || mark == 2)
            m_nTitleFlags = (m_nTitleFlags | 0x8u) & ~0x4u;
    } else {
        m_nTitleFlags &= ~(0x4u | 0x8u);
    }
    // Fires on every call with mark 0, even when the mark has not changed or bit 0x2 is clear.
    if (mark == 0)
        g_EventBus.Fire(kEventOwnLeadershipOn, 0);
}


void CLocalPlayer::SetSlotPage(int32_t page, const int32_t* skillIds, const uint8_t* levels)
{
    if (page < 0 || page >= kSlotPages)
        return;
    // A null array clears its half of the page, so passing null for both empties it. The current
    // page, m_nSlotPage, is not switched here.
    for (int i = 0; i < kSlotsPerPage; ++i) {
        m_anSlotSkills[page][i] = skillIds ? skillIds[i] : 0;
        m_anSlotLevels[page][i] = levels ? levels[i] : 0;
    }
}

void CLocalPlayer::SetByte7(int32_t index, uint8_t value)
{
    if (index >= 0 && index < 7)
        m_anBytes7[index] = value;
}

void CLocalPlayer::SetByte5(int32_t index, uint8_t value)
{
    if (index >= 0 && index < 5)
        m_anBytes5[index] = value;
}

int32_t CLocalPlayer::GetSlotSkillId(int32_t slot) const
{
    if (slot < 0 || slot >= kSlotsPerPage || m_nSlotPage >= kSlotPages)
        return 0;
    return m_anSlotSkills[m_nSlotPage][slot];
}

uint8_t CLocalPlayer::GetSlotSkillLevel(int32_t slot) const
{
    if (slot < 0 || slot >= kSlotsPerPage || m_nSlotPage >= kSlotPages)
        return 0;
    return m_anSlotLevels[m_nSlotPage][slot];
}

uint8_t CLocalPlayer::GetCodeByte(int32_t code) const
{
    // The map answers -1 for an unknown code, which must be caught before it is used as an index.
    const int32_t entry = MapCategoryCode(code);
    return entry < 0 ? 0 : m_anCodeBytes[entry];
}

int32_t CLocalPlayer::GetStatBonus(int32_t index) const
{
    return index >= 0 && index < 14 ? m_anStatBonuses[index] : 0;
}

void CLocalPlayer::SetStatBonus(int32_t index, int32_t value)
{
    if (index >= 0 && index < 14)
        m_anStatBonuses[index] = value;
}

uint8_t CLocalPlayer::GetCodeTableByte(int32_t code) const
{
    // Codes start at 1, so code 25 reads entry 24. This table is separate from the one GetCodeByte
    // reads through MapCategoryCode.
    return code >= 1 && code <= 25 ? m_anCodeTable[code - 1] : 0;
}

void CLocalPlayer::SetCodeTableByte(int32_t code, uint8_t value)
{
    if (code >= 1 && code <= 25)
        m_anCodeTable[code - 1] = value;
}

int32_t MapCategoryCode(int32_t code)
{
    // Three separate code ranges are packed without gaps into entries 0 to 17: 1 to 6 become 0 to
    // 5, 51 to 57 become 6 to 12, and 101 to 105 become 13 to 17. Code 103, for example, gives 15.
    if (code >= 1 && code <= 6)
        return code - 1;
    if (code >= 51 && code <= 57)
        return code - 51 + 6;
    if (code >= 101 && code <= 105)
        return code - 101 + 13;
    return -1;
}

void CActorKind13_15::ClearRiders()
{
    for (int32_t& rider : m_anRiders)
        rider = 0;
}

bool IsCharacterId(int32_t id)
{
    // The mask skips bit 30, so 0x80000005 and 0xC0000005 both pass while 0x90000005 does not.
    // CreateActorForId uses the same test for kind 3.
    return id >= 0 || (static_cast<uint32_t>(id) & 0xB0000000u) == 0x80000000u;
}

bool IsActorKind13_15Id(int32_t id)
{
    const uint32_t cls = GetActorIdClass(static_cast<uint32_t>(id));
    return cls >= 324 && cls <= 326;
}

CActor* CreateActorForId(uint32_t id)
{
    const int32_t sid = static_cast<int32_t>(id);
    if ((id & 0xB0000000u) == 0x80000000u)
        return new (std::nothrow) CCharacterKind3(sid);
    if (sid >= 0) {
        // The world must already know the own player's id at this point, or the own actor is built
        // as an ordinary player character.
        if (id == GetActorWorld().OwnPlayerId())
            return new (std::nothrow) CLocalPlayer(sid);
        return new (std::nothrow) CPlayerCharacter(sid);
    }
    // Only ids that are neither players nor kind 3 get here. Kinds do not follow the order of the
    // id classes: 322 gives kind 10 and 323 gives kind 9. Null means an unknown class or, through
    // nothrow, no memory, so callers must check the result.
    switch (GetActorIdClass(id)) {
    case 330: return new (std::nothrow) CActorKind4(sid);
    case 332: return new (std::nothrow) CActorKind5(sid);
    case 331: return new (std::nothrow) CActorKind6(sid);
    case 333: return new (std::nothrow) CActorKind7(sid);
    case 321: return new (std::nothrow) CActorKind8_18(8, sid);
    case 323: return new (std::nothrow) CActorKind9_10(9, sid);
    case 322: return new (std::nothrow) CActorKind9_10(10, sid);
    case 320:
    case 327:
    case 328: return new (std::nothrow) CActorKind11_17(11, sid);
    case 329: return new (std::nothrow) CActorKind12(sid);
    case 324: return new (std::nothrow) CActorKind13_15(13, sid);
    case 325: return new (std::nothrow) CActorKind13_15(14, sid);
    case 326: return new (std::nothrow) CActorKind13_15(15, sid);
    case 336: return new (std::nothrow) CActorKind16(sid);
    case 334: return new (std::nothrow) CActorKind11_17(17, sid);
    case 337: return new (std::nothrow) CActorKind8_18(18, sid);
    default: return nullptr;
    }
}

namespace {
template <class T>
T* CastIf(CActor* actor, bool accepted)
{
    // static_cast verifies nothing at run time; the kind test behind `accepted` is the whole
    // check. The helpers read the kind first, so the actor must not be null.
    return accepted ? static_cast<T*>(actor) : nullptr;
}
} // namespace

CLocalPlayer* AsLocalPlayer(CActor* a)
{
    return CastIf<CLocalPlayer>(a, a->GetKind() == 1);
}

CPlayerCharacter* AsPlayerCharacter(CActor* a)
{
    // Kind 1 passes as well, because CLocalPlayer derives from CPlayerCharacter.
    return CastIf<CPlayerCharacter>(a, a->GetKind() == 1 || a->GetKind() == 2);
}

CCharacterKind3* AsCharacterKind3(CActor* a)
{
    return CastIf<CCharacterKind3>(a, a->GetKind() == 3);
}

CActorKind4* AsActorKind4(CActor* a)
{
    return CastIf<CActorKind4>(a, a->GetKind() == 4);
}

CActorKind12* AsActorKind12(CActor* a)
{
    return CastIf<CActorKind12>(a, a->GetKind() == 12);
}

CActorKind13_15* AsActorKind13_15(CActor* a)
{
    return CastIf<CActorKind13_15>(a, a->GetKind() >= 13 && a->GetKind() <= 15);
}

CObjectActor* AsObjectActor(CActor* a)
{
    const int32_t k = a->GetKind();
    // Kind 16 lies inside the range but is refused; kinds 13 to 15 are accepted here and by
    // AsActorKind13_15.
    return CastIf<CObjectActor>(a, k >= 4 && k <= 18 && k != 16);
}
