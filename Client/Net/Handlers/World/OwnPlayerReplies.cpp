// The own player's and the account's replies: the own player's full information (2/4), the
// account's character list (2/7) and the skill slot pages (2/34), decoded into the own actor, the
// listed characters and the skill book of the game state.
#include "Client/Net/Handlers/World/OwnPlayerReplies.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/Formats/DataTable.h"
#include "Client/GameState/GameStateTask.h"
#include "Shared/UString/UStringConvert.h"

#include <algorithm>

namespace {

// A received text converted to at most units - 1 UTF-16 units, terminated.
template <int N, size_t U>
void ConvertText(wchar_t (&dest)[U], const S_UTF8<N>& text)
{
    wchar_t converted[U + 1] = {};
    // The received length is held to 0..N, so neither a negative nor an oversized count reads
    // outside the text field.
    const int length = std::max(0, std::min<int>(text.length, N));
    Utf8ToUtf16(converted, static_cast<int>(U), text.text, length);
    converted[U - 1] = 0;
    // All U units are overwritten, so nothing of an earlier, longer text stays in dest.
    std::copy(converted, converted + U, dest);
}

template <int N>
void SetName(CActor& actor, const S_UTF8<N>& first, const S_UTF8<N>& second)
{
    actor.m_Name.SetFromParts(first.text, std::max(0, std::min<int>(first.length, N)), second.text,
                              std::max(0, std::min<int>(second.length, N)));
}

// The item table's column 32 for an item id; 0 without the table or the row.
uint32_t ItemIdColumn32(int32_t itemId)
{
    const CDataTable* table = g_DataTableRegistry.GetItemTable();
    if (!table)
        return 0;
    // FindRow takes the key as an array; this table is searched by the item id alone.
    const int32_t key[1] = {itemId};
    const CTableRowRef row = table->FindRow(key);
    return row.IsValid() ? static_cast<uint32_t>(row.GetInt(32)) : 0u;
}

} // namespace

// Works through the actor's kinds: each cast gives null when the actor is not of that kind, and
// the block behind it is skipped. Blocks that need a character stand below the early return, so
// their order relative to it matters.
void COwnPlayerReplies::ApplyInfo(CGameStateTask& gameState, const S_RES_2_4& r)
{
    CActor* actor = gameState.PrepareOwnPlayer();
    if (!actor)
        return;

    SetName(*actor, r.nameFirst, r.nameSecond);

    CMobileActor* mobile = AsActorKinds1To17(actor);
    if (mobile) {
        const S_MILLI_POINT point = {r.x, r.y, r.z};
        // The heading is a signed byte: a direction of 200 is kept as -56.
        mobile->m_nHeading = static_cast<int8_t>(r.direction);
        mobile->m_Position = point;
        mobile->m_ServerPosition = point;
        // The player control keeps the own positions and the facing the key movement starts from.
        g_PlayerController.SetOwnPositionsAndFacing(r.x, r.y, r.z, static_cast<int8_t>(r.direction));
        mobile->m_StartPosition = point;
        // Called once the heading and all three positions hold the received values.
        mobile->SyncModel();
        mobile->m_nMoveSpeed = static_cast<uint32_t>(r.moveSpeed);
    }

    CCharacter* character = AsCharacter(actor);
    CPlayerCharacter* player = AsPlayerCharacter(actor);
    // Only kind 1 is treated as the local player. For other kinds this stays null, which switches
    // off each later block that tests it.
    CLocalPlayer* local = actor->GetKind() == 1 ? static_cast<CLocalPlayer*>(player) : nullptr;
    if (local)
        local->m_nMoney = r.money;
    if (CActiveActor* active = AsActorKindsExcept5_8_11_12(actor)) {
        // The four gauges arrive as two values followed by their two maxima, not as value and
        // maximum pairs.
        active->m_nGauge1 = r.gauges[0];
        active->m_nGauge2 = r.gauges[1];
        active->m_nGauge1Max = r.gauges[2];
        active->m_nGauge2Max = r.gauges[3];
        active->m_nConditionsChanged = 1;
    }
    if (player) {
        player->m_nClanId = r.clanId;
        player->m_nClanMark = r.clanMark;
        player->m_nShowFlagA = r.showFlagA;
        player->m_nShowFlagB = r.showFlagB;
    }
    // Stored before the character check, so the game state learns the location even when the actor
    // is not a character.
    gameState.m_nOwnLocation = static_cast<uint32_t>(r.worldStamp);
    if (!character)
        return;
    character->m_nLocationCode = static_cast<uint32_t>(r.worldStamp);
    character->m_nDetailByte = static_cast<uint32_t>(r.value1);
    character->m_Base.nSexCode = r.sex;
    // The variant is the last byte of a full 25-byte block. With 24 bytes or fewer it was not
    // received, and 0 is used.
    actor->m_nVariant = r.block25.length >= 25 ? r.block25.data[24] : 0;
    actor->m_nSecondVariant = 0;

    // The seven look bytes in record order.
    S_APPEARANCE& look = character->m_Base;
    look.nLookSource = 0;
    // The order is uneven: slot 9 gets its id and then its value, slot 8 its value and then its
    // id. The indexes follow the record and cannot be evened out.
    look.aEquipment[9].nItemId = r.lookBytes[0];
    look.aEquipment[9].nValue = r.lookBytes[1];
    look.aEquipment[8].nValue = r.lookBytes[2];
    look.aEquipment[8].nItemId = r.lookBytes[3];
    look.nLookFlag = r.lookBytes[4];
    look.nLookByteA = r.lookBytes[5];
    look.aEquipment[10].nValue = r.lookBytes[6];
    look.nShapeWeight = static_cast<uint16_t>(r.shapeWord);
    look.nBodyType = r.bodyType;
    // An active override supplies the body type and sex code for the calculation, but the result
    // is still stored in the base look. Both base fields must therefore be set before this point.
    const S_APPEARANCE& body = character->m_nOverride != 0 ? character->m_Override : look;
    look.nBodyValue = ComputeBodyValue(body.nBodyType, body.nSexCode, r.bodyWord);

    // The counts come from the record: at most 18 codes and 30 conditions, and never more than
    // the arrays that carry their parts hold.
    if (local) {
        // The codes and their bytes are parallel lists, so the shorter one decides: 20 values with
        // 12 bytes give 12 pairs.
        const int32_t codes = std::max(0, std::min({r.codeValues.count, r.codeBytes.length, kMaxCodes}));
        for (int32_t i = codes - 1; i >= 0; --i) {
            local->m_anCodeValues[i] = r.codeValues.values[i];
            local->m_anCodeBytes[i] = r.codeBytes.data[i];
        }
    }

    // The state word is in place before the status flags are applied.
    character->m_nStateWord = static_cast<uint32_t>(r.stateWord);
    character->ApplyStatusFlags(1, nullptr);

    if (player) {
        player->m_nTitleFlags = static_cast<uint16_t>(r.titleWord);
        // Room for 40 units and the terminator; a longer text is cut.
        wchar_t text41[41];
        ConvertText(text41, r.ownText);
        player->SetText(text41);
    }
    if (local) {
        // The limit is deduced from the member array, so resizing that field moves the cut with
        // it.
        ConvertText(local->m_szShortText, r.text11);
        ConvertText(local->m_szLongText, r.text41);
    }

    // Three parallel lists describe the conditions, so an entry counts only if all three have it:
    // 12 ids, 10 values and 11 bytes give 10 conditions.
    const int32_t conditions = std::max(
        0, std::min({r.conditionIds.count, r.conditionValues.count, r.conditionBytes.length, kMaxConditions}));
    if (conditions > 0) {
        uint16_t ids[kMaxConditions];
        uint16_t values[kMaxConditions];
        for (int32_t i = 0; i < conditions; ++i) {
            // Ids and values are narrowed to the 16 bits SetConditions is given here; 65537 would
            // become 1.
            ids[i] = static_cast<uint16_t>(r.conditionIds.values[i]);
            values[i] = static_cast<uint16_t>(r.conditionValues.values[i]);
        }
        character->SetConditions(actor->GetId(), nullptr, ids, r.conditionBytes.data, values,
                                 static_cast<uint32_t>(conditions), 2, 1);
    }
    // Set even when the list was empty, so having no conditions also counts as known.
    character->m_nConditionsKnown = 1;
    // The entries of its 16-bit id list, the byte after the list and the flag ids of its last bytes.
    gameState.FillOwnDialogStates(r.list, r.listCount, r.value50, r.bytes59.data, r.bytes59.length);

    if (player) {
        for (int i = 0; i < 3; ++i)
            player->m_anLevelWords[i] = static_cast<uint16_t>(r.levelWords[i]);
        player->m_nLevelByte = r.levelByte;
        // Ten units and the terminator.
        wchar_t title[11];
        ConvertText(title, r.titleText);
        player->SetTitle(title);
    }
    // The own clan: its id, and with a name also the cached name, the mark and the rank.
    gameState.GetClanManager().ApplyOwnPlayerInfo(r.clanId, r.clanName.text,
                                                  std::max(0, std::min(r.clanName.length, S_UTF8<41>::kCapacity)),
                                                  r.clanMark, r.clanRank);
    if (local) {
        const int32_t block = std::max(0, std::min<int32_t>(r.block25.length, 25));
        // Cleared first, so a short block leaves no old bytes behind: with 20 received, the
        // entries from 20 on are 0.
        std::fill(std::begin(local->m_anStatBlock), std::end(local->m_anStatBlock), uint8_t{0});
        std::copy(r.block25.data, r.block25.data + block, local->m_anStatBlock);
    }

    gameState.SetOwnIndex(r.ownIndex);
    // The item cooldowns left and the registered item slots.
    gameState.GetInventory().SetCooldowns(r.list5.values, r.list5.count);
    gameState.GetInventory().SetRegisteredSlots(r.list4.values, r.list4.count);
}

// Rebuilds the list from nothing: the old characters are cleared before the item table is checked,
// so without the table the list ends up empty rather than out of date.
void COwnPlayerReplies::ApplyCharacterList(CGameStateTask& gameState, const S_RES_2_7& r)
{
    gameState.ClearListedCharacters();
    if (!g_DataTableRegistry.GetItemTable())
        return;
    const int32_t count = std::max(0, std::min<int32_t>(r.count, S_RES_2_7::kMaxEntries));
    // Bounded twice: by the entries the record can hold and by the slots the game state has.
    for (int32_t i = 0; i < std::min(count, CGameStateTask::kListedSlots); ++i) {
        const S_CHARACTER_LIST_ENTRY& e = r.entries[i];
        // The entry's own slot number picks the place, not its position in the record. An entry
        // that yields no character is skipped and the rest go on.
        CActor* actor = gameState.SetListedCharacter(e.slot, static_cast<uint32_t>(e.characterId), e.value);
        CCharacter* character = actor ? AsCharacter(actor) : nullptr;
        if (!character)
            continue;
        S_APPEARANCE& look = character->m_Base;
        // Here the sex code leads the look bytes, so the equipment bytes sit one index later than
        // in ApplyInfo. There is no look flag among them; it is set to 1 below.
        look.nSexCode = e.lookBytes[0];
        look.aEquipment[9].nItemId = e.lookBytes[1];
        look.aEquipment[9].nValue = e.lookBytes[2];
        look.aEquipment[8].nValue = e.lookBytes[3];
        look.aEquipment[8].nItemId = e.lookBytes[4];
        look.nLookByteA = e.lookBytes[5];
        look.aEquipment[10].nValue = e.lookBytes[6];
        look.nBodyType = e.lookBytes[7];
        look.nLookByteB = e.lookBytes[8];
        look.nShapeWeight = static_cast<uint16_t>(e.shapeWord);
        // Taken from the base look alone, after its type and sex code are set; ApplyInfo's
        // override plays no part here.
        look.nBodyValue = ComputeBodyValue(look.nBodyType, look.nSexCode, e.bodyWord);
        look.nLookSource = 0;
        look.nLookFlag = 1;
        character->m_nDetailByte = static_cast<uint32_t>(e.detailValue);
        character->m_nLocationCode = static_cast<uint32_t>(e.locationCode);
        character->m_nConditionsChanged = 1;
        SetName(*character, e.nameFirst, e.nameSecond);
        // Maps the record's equipment order to look slots: entry 0 goes to slot 2, entry 4 to slot
        // 0. Slots 8 to 10 are not in the map, so the values set above survive the loop.
        static const int kEquipSlots[8] = {2, 3, 4, 5, 0, 1, 6, 7};
        for (int k = 0; k < 8; ++k)
            look.aEquipment[kEquipSlots[k]].nItemId = ItemIdColumn32(e.equipment[k]);
    }
}

// Stores the slot pages first, because the countdowns further down name only a slot and find their
// skill through those pages.
void COwnPlayerReplies::ApplySkillSlots(CGameStateTask& gameState, const S_RES_2_34& r)
{
    CActor* own = gameState.GetPlayer();
    CLocalPlayer* local = own ? AsLocalPlayer(own) : nullptr;
    if (!local)
        return;
    CSkillBook& book = gameState.GetSkillBook();
    local->m_nSlotPage = static_cast<uint8_t>(r.page);
    for (int32_t page = 0; page < CLocalPlayer::kSlotPages; ++page) {
        // Both arrays start at zero, so slots the record does not fill are stored as id 0 and
        // level 0, replacing what the page held.
        int32_t ids[CLocalPlayer::kSlotsPerPage] = {};
        uint8_t levels[CLocalPlayer::kSlotsPerPage] = {};
        // Ids and levels are bounded separately; an id without a matching level gets level 0.
        const int32_t n = std::max(0, std::min(r.pageSkills[page].count, CLocalPlayer::kSlotsPerPage));
        std::copy(r.pageSkills[page].values, r.pageSkills[page].values + n, ids);
        const int32_t m = std::max(0, std::min(r.pageLevels[page].length, CLocalPlayer::kSlotsPerPage));
        std::copy(r.pageLevels[page].data, r.pageLevels[page].data + m, levels);
        local->SetSlotPage(page, ids, levels);
    }
    // A zero or negative length runs no pass, and entries past the received length keep their
    // values.
    for (int32_t i = 0; i < std::min(r.bytes7.length, 7); ++i)
        local->SetByte7(i, r.bytes7.data[i]);
    for (int32_t i = 0; i < std::min(r.bytes5.length, 5); ++i)
        local->SetByte5(i, r.bytes5.data[i]);
    const int32_t values = std::max(0, std::min(r.slotValues.count, 10));
    for (int32_t slot = 0; slot < values; ++slot) {
        // The value's index is a slot number; the slot's id and level, read back from the local
        // player, lead to the entry that gets the countdown. Slots whose skill is not in the book
        // are passed over.
        CSkillRecord* skill = book.FindSkill(static_cast<uint32_t>(local->GetSlotSkillId(slot)));
        if (!skill)
            continue;
        S_SKILL_LEVEL_ENTRY& entry = skill->GetLevelEntry(local->GetSlotSkillLevel(slot));
        // The received value becomes the countdown, and the start and shared fields are reset so
        // that nothing of an earlier countdown remains in them.
        entry.fCountdown = static_cast<float>(r.slotValues.values[slot]);
        entry.fStart = 0.0f;
        entry.nShared = 0;
    }
    // Marks name skill and level directly, without the slots. They only set nUsed; an entry that
    // is not listed keeps its mark.
    const int32_t marks = std::max(0, std::min(r.markCount, S_RES_2_34::kMaxMarks));
    for (int32_t i = 0; i < marks; ++i)
        if (CSkillRecord* skill = book.FindSkill(static_cast<uint32_t>(r.marks[i].skillId)))
            skill->GetLevelEntry(r.marks[i].level).nUsed = 1;
}
