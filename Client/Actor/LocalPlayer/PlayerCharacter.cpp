/*
 * Extends CCharacter with what a player's character needs: the cursor and menu offered on it, its
 * clan and title, its condition motions, and how long it stays known. Most overrides run the base
 * version and then adjust its result, so the order around that call matters. The party membership
 * field ties several of them together: it keeps the object alive in RemoveFromView and Leave, and
 * makes SetIndex ask for details again. The clan id and title flags taken from a detail reply
 * later steer the menu.
 */
#include "Client/Actor/ActorClasses.h"

#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/MobileActor/ActionMotions.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Net/Messages/Category2.h"
#include "Shared/UString/UStringConvert.h"

#include <algorithm>

namespace {
constexpr uint32_t kConditionSkillTableId = 0xCCCDE191u;
} // namespace

CPlayerCharacter::CPlayerCharacter(int32_t kind, int32_t id) : CCharacter(kind, id)
{
    m_Tracker.SetMask(0, 0x105);
    m_Tracker.SetMask(1, 0x3CFEF8);
    m_Tracker.FoldMasks();
}

int32_t CPlayerCharacter::GetCursorShape()
{
    // Shape 10 needs everything at once: the world's flag set, a hostile living target, and an own
    // player who is found and whose movement mode is not 2. Any miss gives shape 1.
    IActorWorld& world = GetActorWorld();
    if (world.GetCategory30Flag() == 0 || !IsHostile() || IsDead())
        return 1;
    CActor* own = world.FindWorldActor(static_cast<int32_t>(world.OwnPlayerId()));
    const CMobileActor* player = own ? AsActorKinds1To17(own) : nullptr;
    return player && player->m_nMovementMode != 2 ? 10 : 1;
}

int32_t CPlayerCharacter::GetMenuCommands(int32_t* codes, int32_t capacity)
{
    if (!codes || capacity <= 0)
        return 0;
    IActorWorld& world = GetActorWorld();
    const bool f = world.GetCategory33Word() == 1;
    // A zero code means no entry: add drops it, so without title flag 0x10 the code 23 vanishes
    // from the lists and leaves no gap.
    const int32_t t = (m_nTitleFlags & 0x10u) ? 23 : 0;
    const int32_t partyMode = world.GetPartyMode();
    const bool leader = partyMode != 0 && world.IsOwnPlayerGroupLeader();
    const bool member = partyMode != 0 && !leader;
    // The longest case is relation 1 outside a party with f false and the title flag set: eight
    // codes, plus code 8 below, makes nine of the twelve places. Recount this when adding codes,
    // as add does not check the bound.
    int32_t list[12];
    int32_t n = 0;
    auto add = [&](std::initializer_list<int32_t> items) {
        for (int32_t code : items)
            if (code != 0)
                list[n++] = code;
    };
    const int32_t relation = m_nRelation;
    if (relation == 1) {
        if (leader)
            f ? add({7, 5, 9}) : add({4, t, 3, 7, 5, 6, 9});
        else if (member)
            f ? add({5, 9}) : add({4, t, 3, 5, 6, 9});
        else
            f ? add({7, 5, 6, 9, 10}) : add({4, t, 3, 7, 5, 6, 9, 10});
    } else if (relation == 3) {
        // With f true this relation offers nothing, and relations not named in this chain also end
        // with an empty list.
        if (!f)
            add({1, 3});
    } else if (relation >= 4 && relation <= 6) {
        f ? add({5, 9}) : add({4, t, 3, 5, 6, 9});
    }
    // Code 8 (clan invitation): a character without a clan, of the own player's variant, while
    // the own clan has room for another member.
    if (relation == 1 || (relation >= 4 && relation <= 6)) {
        const CActor* own = world.FindWorldActor(static_cast<int32_t>(world.OwnPlayerId()));
        if (own && world.CheckClanListRoom() == 1 && m_nClanId == 0 && own->m_nVariant == m_nVariant)
            list[n++] = 8;
    }
    // A short buffer loses the tail of the list, so code 8, appended last, is the first to go. The
    // return value counts what was written, not what was available.
    const int32_t written = std::min(n, capacity);
    std::copy(list, list + written, codes);
    return written;
}

void CPlayerCharacter::ApplyCharacterDetails(const S_RES_2_75& reply, int32_t& changed)
{
    // The base takes its share of the reply first; a status other than 1 then leaves the clan and
    // title fields as they were.
    CCharacter::ApplyCharacterDetails(reply, changed);
    if (reply.status != 1)
        return;
    if (reply.Has(11)) {
        changed = 1;
        m_nClanId = reply.clanId;
        // The mark is kept here; the details handler puts an unknown clan's name into the clan cache.
        m_nClanMark = reply.clanId != 0 ? reply.clanValue : 0;
    }
    if (reply.Has(15)) {
        m_nTitleFlags = reply.flagsWord;
        // The title text is replaced only when the reply carries bit 0x10; otherwise just the
        // flags change and the old text stays.
        if (reply.flagsWord & 0x10u) {
            wchar_t converted[64] = {};
            // The length comes with the reply, so it is held between 0 and the field's capacity
            // before it bounds the conversion.
            const int length = std::max(0, std::min(reply.flagsText.length, S_UTF8<41>::kCapacity));
            Utf8ToUtf16(converted, 64, reply.flagsText.text, length);
            std::fill(std::begin(m_szTitle), std::end(m_szTitle), L'\0');
            // Ten units are copied whatever the length: the zeroed buffer pads a short title, and
            // a longer one is cut to ten before the terminator at index 10.
            std::copy(converted, converted + 10, m_szTitle);
            m_szTitle[10] = 0;
        }
    }
}

void CPlayerCharacter::RemoveFromView(int32_t& done)
{
    // Read before the base call so that a party member's count of known conditions survives
    // whatever the base does to it.
    const int32_t known = m_nConditionsKnown;
    CCharacter::RemoveFromView(done);
    if (m_nPartyMembership == 0) {
        done = 1;
        return;
    }
    // Overrides the base's answer: a member is not done with when it goes out of view.
    done = 0;
    m_nConditionsKnown = known;
}

void CPlayerCharacter::SetIndex(uint16_t index)
{
    CCharacter::SetIndex(index);
    m_nLocationCode = GetActorWorld().OwnLocation();
    if (m_nPartyMembership == 1 || m_nPartyMembership == 2)
        RequestDetails(0x802FC);
}

void CPlayerCharacter::Leave(int32_t& deleteIt)
{
    CCharacter::Leave(deleteIt);
    deleteIt = 0;
    // Only party and raid members stay known; in a raid a character without the mark is still
    // kept while it stands in the raid grid.
    if (m_nPartyMembership == 0 && !GetActorWorld().IsInRaidGrid(GetId())) {
        deleteIt = 1;
        return;
    }
    // These two values are carried across Reset for a character that stays known; the rest of what
    // Reset clears is given up.
    const uint32_t location = m_nLocationCode;
    const uint32_t detailByte = m_nDetailByte;
    Reset();
    m_nLocationCode = location;
    m_nDetailByte = detailByte;
}

void CPlayerCharacter::SetConditions(int32_t sourceId, const int32_t* slots, const uint16_t* skillIds,
                                     const uint8_t* levels, const uint16_t* values, uint32_t count, int32_t type,
                                     int32_t add)
{
    // A condition of the special ranges shows on a loaded player at once: its motion on an add,
    // the rest motion when it goes.
    const CDataTable* skills = g_DataTableRegistry.GetTable(kConditionSkillTableId);
    // Only the first skill id of the batch decides about a motion. The table must have a single
    // key column because FindRow is handed one int32_t, which is also why the 16-bit id is widened
    // first.
    if (AreDetailsLoaded() && skills && skills->GetKeyColumnCount() == 1 && count > 0 && skillIds &&
        IsSpecialActionId(skillIds[0])) {
        IActionController* controller = GetActionController();
        if (add) {
            const int32_t skillId = skillIds[0];
            const CTableRowRef row = skills->FindRow(&skillId);
            const int32_t index = row.IsValid() ? row.GetInt(4) : 0;
            if (index != 0 && controller) {
                const S_ACTION_MOTION motion = GetActionMotion(index);
                controller->Play(motion.nGroup, motion.nId, 2, 0);
            }
        } else if (controller) {
            controller->PlayRest(2, 0);
        }
    }
    // Runs for every call, whether or not a motion was played above.
    CCharacter::SetConditions(sourceId, slots, skillIds, levels, values, count, type, add);
}

void CPlayerCharacter::SetClassCode(int32_t code)
{
    // Codes outside 0 to 6 are ignored and do not raise the change mark.
    if (code < 0 || code > 6)
        return;
    m_nClassCode = code;
    m_nChanged = 1;
}

namespace {
template <size_t N>
void CopyBounded(wchar_t (&dest)[N], const wchar_t* text)
{
    // Stops at N - 1 characters, so the fill below writes at least one terminator: with N = 4,
    // "abcde" becomes "abc" and a zero. A null text gives an empty string, and filling the whole
    // tail leaves nothing of a longer earlier text.
    size_t n = 0;
    while (text && n + 1 < N && text[n] != 0) {
        dest[n] = text[n];
        ++n;
    }
    std::fill(dest + n, dest + N, L'\0');
}
} // namespace

void CPlayerCharacter::SetTitle(const wchar_t* text)
{
    CopyBounded(m_szTitle, text);
}

void CPlayerCharacter::SetText(const wchar_t* text)
{
    CopyBounded(m_szText, text);
}
