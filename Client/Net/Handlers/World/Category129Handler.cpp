/*
 * Applies the category 129 world notices to the client's state and tells the rest of the client
 * about them. A handler finds its target through the context: any character by actor id, a player
 * character, or the own local player. It then writes the fields the notice carries, often chosen
 * by a bit mask, and fires an event, shows a text line or sends a task message where one is due. A
 * target that is not found makes its update a no-op, and the handlers return 1 either way. Entry
 * into the world takes two notices: 129/50 starts the packet recording, and 129/51 records the
 * placement and enters the world. Both do nothing while a recorded session is playing.
 */
#include "Client/Net/Handlers/World/Category129Handler.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Base/EventBus.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/Inventory.h"
#include "Client/Net/Handlers/Items/InventoryHandlers.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Base/TaskMessage.h"
#include "Client/SceneEvents/SceneEventTask.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIServices.h"
#include "Shared/UString/UStringConvert.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Codes that notice 129/1 can carry. Code 626 has the same effect as notice 129/70.
constexpr int32_t kCodeLeaveWorld = 626;
constexpr int32_t kCodeNotice625 = 625;
constexpr int32_t kCodeNotice627 = 627;
// The kText constants are ids in text table 3, read through GetText3.
constexpr int32_t kText625 = 867;
constexpr int32_t kText627 = 868;
constexpr int32_t kTextModeCleared = 1035;
constexpr int32_t kTextRankChanged = 1414;
constexpr int32_t kTextValue24Grew = 1435;
constexpr int32_t kTextCodeRose = 1336;
constexpr int32_t kTextCodeFell = 1337;
constexpr int32_t kTextCodeGrade = 1338;
constexpr int32_t kTextSubArea = 1027;
constexpr int32_t kTextCode640 = 1119;
constexpr int32_t kCodeMessageBox = 640;
constexpr uint32_t kRankNameTable = 0xD4CA5DDCu;
constexpr uint32_t kCodeNameTable = 0xD12EA0A9u;
constexpr uint32_t kGradeRangeTable = 0xDF231700u;
constexpr uint32_t kGradeNameTable = 0xC84CB53Du;
constexpr uint32_t kSubAreaNameTable = 0x68B9323Au;
constexpr size_t kCodeNamePartChars = 7;
// The map number sits above the low 20 bits of the own location word: 0x00500007 >> 20 gives map
// 5.
constexpr int kLocationMapShift = 20;
constexpr int kMessageLogKind = 14;
constexpr int kInfoKind = 1;
constexpr float kModeEventDelay = 3.0f;
constexpr int32_t kEffectWorldEntered = 11;
constexpr int32_t kEffectOnActor = 46;
// Bits 8 and 9 of the state word are compared as one field, so only the value 0x100 matches: 0x200
// and 0x300 do not.
constexpr uint32_t kCancelDeadMask = 0x300u;
constexpr uint32_t kCancelDead = 0x100u;
// Bits 16, 17 and 19 to 22; one of them is enough to cancel the action. Bit 18 is left out of the
// mask on purpose of the test, so it cancels nothing by itself.
constexpr uint32_t kCancelStates = 0x7B0000u;

void Fire(S_EVENT_ID event)
{
    g_EventBus.Fire(event, 0);
}

// The command comes first and the actor second; commands that concern no actor leave the id at 0.
void SendEffectCommandTo(int32_t command, TaskPayloadWord actorId = 0)
{
    S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, command, actorId);
    SendTaskMessage(msg);
}

// A null result covers both a missing game state and an unknown id, so a caller that gets a
// character may use context.pGameState without testing it again.
CCharacter* Character(const S_HANDLER_CONTEXT& context, int32_t actorId)
{
    return context.pGameState ? context.pGameState->FindCharacter(static_cast<uint32_t>(actorId)) : nullptr;
}

// Searches with FindActorCharacter instead of FindCharacter because the callers need fields that
// only a player character has. As with Character, a non-null result proves that the game state
// exists.
CPlayerCharacter* PlayerCharacter(const S_HANDLER_CONTEXT& context, int32_t actorId)
{
    return context.pGameState ? context.pGameState->FindActorCharacter(static_cast<uint32_t>(actorId)) : nullptr;
}

CLocalPlayer* Own(const S_HANDLER_CONTEXT& context)
{
    return context.OwnLocalPlayer();
}

// A text of text table 3 without arguments, as a system line of the kind.
void ShowText3(int32_t textId, int kind)
{
    // A missing or empty text shows nothing at all, rather than a blank line in the log.
    const wchar_t* format = GetText3(textId);
    if (!format || !*format)
        return;
    wchar_t line[UI_TEXT_CAPACITY];
    FormatText(line, UI_TEXT_CAPACITY, format);
    GetUIServices().ShowSystemMessage(line, kind);
}

// A text of text table 3 formatted with the arguments, as an information line.
template <class... A>
void ShowInfo3(int32_t textId, const A&... args)
{
    const wchar_t* format = GetText3(textId);
    if (!format || !*format)
        return;
    // The arguments are only referenced while the line is formatted, so callers may pass c_str()
    // of a temporary string.
    wchar_t line[UI_TEXT_CAPACITY];
    FormatText(line, UI_TEXT_CAPACITY, format, args...);
    GetUIServices().ShowSystemMessage(line, kInfoKind);
}

// The value words of the own-character data that notices 129/47 and 129/48 replace.
template <class N>
void ApplyValueWords(CCharacter& character, const N& n, uint32_t mask)
{
    // Each field is replaced only when its mask bit is set; otherwise the old value stays,
    // whatever the notice holds there. The function is a template because the two notices are
    // separate types that share these member names.
    if (mask & (1u << 0))
        character.m_nDetailByte = static_cast<uint32_t>(n.value1);
    if (mask & (1u << 1))
        character.m_nGauge1 = n.value3;
    if (mask & (1u << 2))
        character.m_nGauge2 = n.value4;
    if (mask & (1u << 3))
        character.m_nGauge1Max = n.value5;
    if (mask & (1u << 4))
        character.m_nGauge2Max = n.value6;
    // Money exists only on the local player, so for another character bit 17 is ignored.
    if (mask & (1u << 17))
        if (CLocalPlayer* local = AsLocalPlayer(&character))
            local->m_nMoney = n.value12;
    // Only bits 0 to 4 mark the character as changed. A mask of 0x20000 updates the money and
    // leaves m_nChanged alone, while 0x20001 sets it.
    if (mask & 0x1Fu)
        character.m_nChanged = 1;
}

// The name of a code: columns 0 and 1 of its row, at most 7 characters each; empty without one.
std::wstring CodeName(int32_t code)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kCodeNameTable);
    const int32_t keys[1] = {code};
    // The single-key lookup runs only on a table with one key column, since the key array holds
    // one value. A missing table, a different key layout and a missing row all end in an invalid
    // row.
    const CTableRowRef row = table && table->GetKeyColumnCount() == 1 ? table->FindRow(keys) : CTableRowRef();
    if (!row.IsValid())
        return std::wstring();
    return row.GetText(0).substr(0, kCodeNamePartChars) + row.GetText(1).substr(0, kCodeNamePartChars);
}

// The grade whose range (columns 0 and 1) holds the value; 0 when none does.
int32_t GradeOf(int32_t value)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kGradeRangeTable);
    if (!table || table->GetKeyColumnCount() != 1)
        return 0;
    // The rows are tried in order and the first match wins. Both ends belong to the range: a row
    // from 10 to 19 holds 10 and 19, but not 20. The result is the row's key, not its index.
    for (uint32_t r = 0; r < table->GetRowCount(); ++r) {
        const CTableRowRef row{table, static_cast<int32_t>(r)};
        if (value >= row.GetInt(0) && value <= row.GetInt(1))
            return table->GetKey(r, 0);
    }
    return 0;
}

// Gives an empty string when the grade has no row, which includes grade 0 from GradeOf if the
// table does not name it.
std::wstring GradeName(int32_t grade)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kGradeNameTable);
    const int32_t keys[1] = {grade};
    const CTableRowRef row = table && table->GetKeyColumnCount() == 1 ? table->FindRow(keys) : CTableRowRef();
    return row.IsValid() ? row.GetText(0) : std::wstring();
}

// A code of the own code table took a value: a changed value is stored and told with the size
// of the change, and a new grade follows it. Codes outside the table change nothing.
void ApplyCodeValue(CLocalPlayer& own, int32_t code, uint8_t value)
{
    if (code < 1 || code > 25)
        return;
    const int32_t old = own.GetCodeTableByte(code);
    // A repeated value ends here, so a notice that arrives twice does not show its lines twice.
    if (value == old)
        return;
    own.SetCodeTableByte(code, value);
    const std::wstring name = CodeName(code);
    // The size is given without a sign, since the choice of text already tells the direction: 10
    // to 12 shows the rise text with 2, and 12 to 9 the fall text with 3.
    ShowInfo3(value > old ? kTextCodeRose : kTextCodeFell, name.c_str(), value > old ? value - old : old - value);
    const int32_t grade = GradeOf(value);
    // Compares the grades of the old and new value, so a change inside one range shows only the
    // line above. The old value was read before the store, which this comparison depends on.
    if (grade != GradeOf(old))
        ShowInfo3(kTextCodeGrade, name.c_str(), GradeName(grade).c_str());
}

} // namespace

// The three codes are tested one after another and a code matches at most one of them; any other
// code does nothing and still returns 1.
int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_1& notice)
{
    // Codes 625 and 627 put a line in the message log; code 640 opens a box on the message
    // window when the UI manager holds one.
    if (notice.code == kCodeMessageBox && context.pHost && context.pHost->HasMessageWindow())
        context.pHost->ShowMessageWindowBox(GetText3(kTextCode640));
    if (notice.code == kCodeNotice625 || notice.code == kCodeNotice627)
        ShowText3(notice.code == kCodeNotice625 ? kText625 : kText627, kMessageLogKind);
    if (notice.code == kCodeLeaveWorld) {
        // The world is left before the event is fired, so listeners find the state after the
        // departure. The event is fired even without a game state.
        if (context.pGameState)
            context.pGameState->LeaveWorld();
        Fire(kEventLeftWorld);
    }
    return 1;
}

// Counterpart of a successful 2/6 reply, which clears the same state value; here the server does
// it unasked and the event tells listeners.
int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_6&)
{
    if (context.pGameState)
        context.pGameState->ClearOwnStateValue();
    Fire(kEventOwnStateValueCleared);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_29& notice)
{
    CCharacter* character = Character(context, notice.actorId);
    if (!character)
        return 1;
    const uint32_t word = notice.stateWord;
    // The running action is cancelled before the new flags are applied. The test looks at the new
    // word alone, so a repeated notice with the same state cancels again.
    if ((word & kCancelDeadMask) == kCancelDead || (word & kCancelStates) != 0)
        character->CancelAction();
    character->ApplyStatusFlags(0, &word);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_33& notice)
{
    CCharacter* character = Character(context, notice.actorId);
    if (!character)
        return 1;
    // The same field as bit 0 of notices 129/47 and 129/48, but here it also starts an effect on
    // the actor.
    character->m_nDetailByte = static_cast<uint32_t>(notice.value);
    character->m_nChanged = 1;
    SendEffectCommandTo(kEffectOnActor, notice.actorId);
    // The effect command goes out for every character found; the event only for one of kind 1.
    if (character->GetKind() == 1)
        Fire(kEventOwnDetailChanged);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_35& notice)
{
    CLocalPlayer* own = Own(context);
    if (!own)
        return 1;
    // The controller is reset for any mode value, also for one the switch does not know.
    g_PlayerController.Reset();
    // Modes 1 and 3 give the flags 1, 0; mode 2 gives 1, 1; mode 5 gives 0, 0. Mode 4 sets only
    // the first flag and keeps the second as an earlier mode left it.
    switch (notice.mode) {
    case 1:
    case 3: own->m_anModeFlags[0] = 1; own->m_anModeFlags[1] = 0; break;
    case 2: own->m_anModeFlags[0] = 1; own->m_anModeFlags[1] = 1; break;
    case 4: own->m_anModeFlags[0] = 1; break;
    case 5: own->m_anModeFlags[0] = 0; own->m_anModeFlags[1] = 0; break;
    default: break;
    }
    // Mode 5 clears both flags yet still counts as active; notice 129/74 is what sets
    // m_nModeActive back to 0.
    if (notice.mode >= 1 && notice.mode <= 5)
        own->m_nModeActive = 1;
    // Mode 4 is told at once, and the other modes from 1 to 5 by a different event after a delay
    // of 3 seconds. An unknown mode fires neither.
    if (notice.mode == 4)
        Fire(kEventOwnModeStarted);
    else if (notice.mode >= 1 && notice.mode <= 5)
        g_SceneEventTask.ScheduleEventFire(kModeEventDelay, kEventOwnModeDelayed);
    own->m_nModeValue = notice.value;
    // The amount is read as unsigned before it becomes a float: a signed -1 turns into about 4.29
    // billion, not -1.0.
    own->m_fModeAmount = static_cast<float>(static_cast<uint32_t>(notice.amount));
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_37& notice)
{
    CPlayerCharacter* player = PlayerCharacter(context, notice.actorId);
    if (!player)
        return 1;
    // The flags are stored for every player found; the conditions below only decide whether the
    // panel hears of it. A panel id of 0 means that no actor is shown, and bit 0x10 in the new
    // flags keeps the event back.
    player->m_nTitleFlags = notice.flagsWord;
    // Only the actor the actor panel shows tells the panel.
    if (context.pGameState && context.pGameState->m_nActorPanelId != 0 &&
        player->GetId() == context.pGameState->m_nActorPanelId && !(notice.flagsWord & 0x10u))
        Fire(kEventOwnTitleChanged);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_47& notice)
{
    if (CCharacter* character = Character(context, notice.actorId))
        ApplyValueWords(*character, notice, notice.mask);
    return 1;
}

// Always about the own player, so unlike 129/47 the notice is not looked up by actor id. Some mask
// bits serve twice: bit 3 sets both m_nGauge1Max and bonus 1, and bit 4 both m_nGauge2Max and
// bonus 0.
int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_48& notice)
{
    CLocalPlayer* own = Own(context);
    if (!own)
        return 1;
    const uint32_t mask = notice.mask;
    ApplyValueWords(*own, notice, mask);
    // Each mask bit with the stat word and the bonus entry it carries (bit 22's pair only when
    // the record held it).
    static constexpr struct {
        // Stats are numbered from 1 but stored from index 0, while bonus numbers are used as they
        // are. Bit 10 thus writes stat 2 to m_anStatWords[1] and sets bonus 3. The order of the
        // rows does not matter, as no two share a target.
        int bit;
        int stat;    // 1..14
        int bonus;   // 2..13
    } kPairs[] = {{9, 1, 2},  {10, 2, 3},  {8, 4, 4},   {12, 8, 5},  {13, 10, 6}, {14, 7, 7},  {15, 9, 8},
                  {18, 12, 10}, {19, 13, 11}, {11, 6, 12}, {16, 14, 13}, {22, 11, 9}};
    for (const auto& pair : kPairs) {
        if (!(mask & (1u << pair.bit)) || (pair.bit == 22 && !notice.tailRead))
            continue;
        own->m_anStatWords[pair.stat - 1] = notice.stat[pair.stat];
        own->SetStatBonus(pair.bonus, notice.bonus[pair.bonus]);
    }
    // Stats 3 and 5 have no bonus, and bonuses 0 and 1 have no stat, so these four stand outside
    // the table. With them every stat from 1 to 14 and every bonus from 0 to 13 is covered.
    if (mask & (1u << 7))
        own->m_anStatWords[2] = notice.stat[3];
    if (mask & (1u << 23))
        own->m_anStatWords[4] = notice.stat[5];
    if (mask & (1u << 4))
        own->SetStatBonus(0, notice.bonus0);
    if (mask & (1u << 3))
        own->SetStatBonus(1, notice.bonus1);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT&, const S_RECEIVED&, S_NTF_129_50&)
{
    // Starting a recording during playback would record the replay itself, so the notice is
    // dropped whole, including the effect command.
    if (IsPacketPlaying())
        return 1;
    StartPacketRecording();
    SendEffectCommandTo(kEffectWorldEntered);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_51& notice)
{
    // During a replay the packet player applies the recorded placement itself.
    if (IsPacketPlaying() || !context.pGameState)
        return 1;
    uint8_t block[24];
    // Copies the first 24 bytes of the notice as they lie in memory. The layout of S_NTF_129_51
    // therefore decides what the recording holds, and a reordered field would change it.
    std::memcpy(block, &notice, sizeof block);
    RecordBlockKind6(block);
    // The placement is recorded before it is applied, and the event follows last so that listeners
    // find the player in its new place.
    context.pGameState->EnterWorld(static_cast<uint32_t>(notice.worldStamp), {notice.x, notice.y, notice.z},
                                   notice.direction);
    Fire(kEventOwnPlayerPlaced);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_54& notice)
{
    CCharacter* character = Character(context, notice.actorId);
    if (!character)
        return 1;
    // The relation is stored before the controller is called, because the controller gets only the
    // character and has to read the new relation from it.
    character->m_nRelation = notice.relationCode;
    g_PlayerController.OnActorRelationChanged(*character);
    // Only a character of this class has the extra value; for others the notice's value is
    // dropped.
    if (CCharacterKind3* kind3 = AsCharacterKind3(character))
        kind3->m_nKind3Value = notice.value;
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_57& notice)
{
    CLocalPlayer* own = Own(context);
    if (own) {
        const uint32_t mask = notice.mask;
        if (mask & (1u << 0))
            own->m_nShowFlagA = notice.value40;
        if (mask & (1u << 2))
            own->m_anLevelWords[0] = static_cast<uint16_t>(notice.value23);
        if (mask & (1u << 3)) {
            // The old word is read as signed 16 bits to match the subtraction below: a stored
            // 0xFFFF counts as -1, so a new value of 2 is told as a growth of 3.
            const int32_t old = static_cast<int16_t>(own->m_anLevelWords[1]);
            own->m_anLevelWords[1] = static_cast<uint16_t>(notice.value24);
            // Fired whenever bit 3 is set, even if the value is the same; the text line appears
            // only for a growth.
            Fire(kEventOwnValue24Changed);
            if (notice.value24 > old)
                ShowInfo3(kTextValue24Grew, notice.value24 - old);
        }
        if (mask & (1u << 4))
            own->m_anLevelWords[2] = static_cast<uint16_t>(notice.value25);
        // An unchanged rank is skipped, so a repeated notice shows no line. A rank without a row
        // in the table is still stored, just not announced.
        if ((mask & (1u << 1)) && notice.value42 != own->m_nShowFlagB) {
            own->m_nShowFlagB = notice.value42;
            const CDataTable* table = g_DataTableRegistry.GetTable(kRankNameTable);
            const int32_t keys[1] = {notice.value42};
            const CTableRowRef row = table && table->GetKeyColumnCount() == 1 ? table->FindRow(keys) : CTableRowRef();
            if (row.IsValid())
                ShowInfo3(kTextRankChanged, row.GetText(0).c_str());
        }
        if (mask & (1u << 6))
            ApplyCodeValue(*own, notice.code, notice.codeValue);
    }
    // Fired even when there is no own player or the mask is empty, so listeners must not take it
    // as proof of a change.
    Fire(kEventOwnValuesChanged);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_58& notice)
{
    // Actor id 0 stands for no player: only the clearing event is fired, and the stored texts and
    // equipment are left alone.
    if (notice.actorId == 0) {
        Fire(kEventPlayerTextCleared);
        return 1;
    }
    if (CPlayerCharacter* player = PlayerCharacter(context, notice.actorId)) {
        player->m_anLookBytes[0] = notice.look3;
        player->m_anLookBytes[1] = notice.look4;
        player->m_nShowFlagB = notice.value42;
        wchar_t text[S_UTF8<161>::kCapacity + 1] = {};
        Utf8ToUtf16(text, 41, notice.text3.text, notice.text3.length);
        player->SetText(text);
        player->m_Base.nSexCode = notice.sex;
    }
    // This part does not depend on the player being found above, so the chat text and equipment
    // are taken even for an actor the client does not know.
    if (CGameStateTask* gameState = context.pGameState) {
        gameState->m_anChatBytes[0] = notice.valueB;
        gameState->m_anChatBytes[1] = notice.valueC;
        Utf8ToUtf16(gameState->m_szChatText, 10, notice.text2.text, notice.text2.length);
        // The entries as the inventory takes them (it ignores them while a replay runs); the
        // count never exceeds the entries the record holds.
        const int32_t count = std::max(0, std::min(notice.equipCount, S_NTF_129_58::kMaxEquip));
        CInventory::S_INSPECTED_ENTRY entries[S_NTF_129_58::kMaxEquip];
        for (int32_t i = 0; i < count; ++i) {
            const S_INSPECT_EQUIP_ENTRY& e = notice.equip[i];
            // The block starts at zero, so places the record does not fill stay 0. Index 26 is
            // written after the copy because value30 arrives outside itemValues and has to win
            // there.
            int32_t values[29] = {};
            std::copy(std::begin(e.itemValues), std::end(e.itemValues), values);
            values[26] = e.value30;
            entries[i].nSlot = e.slot;
            entries[i].nItemId = e.itemId;
            entries[i].nCount = e.count;
            entries[i].details = LongDetailsOf(values, false, e.name);
        }
        gameState->GetInventory().LoadInspectedEquipment(static_cast<uint32_t>(notice.actorId), notice.value2,
                                                       notice.value3, entries, count);
    }
    Fire(kEventPlayerTextChanged);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_59& notice)
{
    // The third value of the notice is not used.
    if (context.pGameState)
        context.pGameState->GetFeatureStates().m_Category12List.SetPointC(notice.markerValue, notice.x, notice.z);
    Fire(kEventOwnNotice59);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_60& notice)
{
    if (context.pGameState)
        context.pGameState->m_nEnvironmentValue = notice.value;
    Fire(kEventEnvironmentValue);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_61& notice)
{
    // The notice names the actor by its index, which is turned into an id before it is stored. The
    // cast to 16 bits comes first so that a negative index is not sign-extended: -1 becomes 65535,
    // not 4294967295.
    if (CLocalPlayer* own = Own(context))
        own->m_nLinkedActorId =
            context.pGameState->GetIdFromIndex(static_cast<uint32_t>(static_cast<uint16_t>(notice.actorIndex)));
    Fire(kEventOwnLinkChanged);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_64& notice)
{
    // The name arrives in two parts, each with its own length, and SetFromParts receives both in
    // one call.
    if (CCharacter* character = Character(context, notice.actorId))
        character->m_Name.SetFromParts(notice.nameFirst.text, notice.nameFirst.length, notice.nameSecond.text,
                                       notice.nameSecond.length);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT&, const S_RECEIVED&, S_NTF_129_65&)
{
    S_TASK_MESSAGE msg(kTaskGameState, TASK_KIND_DATA, 0, 95001);
    SendTaskMessage(msg);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_66& notice)
{
    CPlayerCharacter* player = PlayerCharacter(context, notice.actorId);
    if (!player)
        return 1;
    player->m_nClanId = notice.clanId;
    player->m_nClanMark = notice.clanValue;
    player->m_nChanged = 1;
    // An unknown clan's information is asked for.
    if (notice.clanId != 0)
        context.pGameState->GetClanManager().RequestClanName(notice.clanId);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_67&)
{
    // The name of the sub-area the own player stands in, keyed by its map and sub-area number.
    CLocalPlayer* own = Own(context);
    const CDataTable* table = g_DataTableRegistry.GetTable(kSubAreaNameTable);
    if (!own || !table || table->GetKeyColumnCount() != 2)
        return 1;
    // The key order is map first, then sub-area, and has to match the table's two key columns.
    const int32_t keys[2] = {static_cast<int32_t>(context.pGameState->m_nOwnLocation >> kLocationMapShift),
                             own->GetSubArea()};
    const CTableRowRef row = table->FindRow(keys);
    if (row.IsValid())
        ShowInfo3(kTextSubArea, row.GetText(0).c_str());
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_70&)
{
    if (context.pGameState)
        context.pGameState->LeaveWorld();
    Fire(kEventLeftWorld);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT&, const S_RECEIVED&, S_NTF_129_71& notice)
{
    wchar_t text[258] = {};
    Utf8ToUtf16(text, 257, notice.text.text, notice.text.length);
    // The payload holds a pointer to the local buffer, so the receiver has to read or copy the
    // text before SendTaskMessage returns.
    S_TASK_MESSAGE msg(kTaskGameState, TASK_KIND_DATA, 0, 96001, reinterpret_cast<TaskPayloadWord>(text));
    SendTaskMessage(msg);
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_74& notice)
{
    CCharacter* character = Character(context, notice.actorId);
    if (!character)
        return 1;
    // The mode fields exist only on the local player. Another character skips this block and is
    // only revived.
    if (CLocalPlayer* own = AsLocalPlayer(character)) {
        // Undoes what notice 129/35 set up, along with the link that notice 129/61 stored.
        own->m_fModeAmount = 0.0f;
        own->m_nModeActive = 0;
        own->m_anModeFlags[1] = 0;
        own->m_nLinkedActorId = 0;
        ShowText3(kTextModeCleared, kInfoKind);
    }
    // The reset state word comes with the revive fade of the character's motions.
    character->Revive();
    return 1;
}

int CCategory129Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_129_76& notice)
{
    // The notice is passed on whole; the player itself picks the fields of the override.
    if (CLocalPlayer* own = Own(context))
        own->SetAppearanceOverride(notice);
    return 1;
}
