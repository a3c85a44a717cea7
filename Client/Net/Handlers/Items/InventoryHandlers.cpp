/*
 * Applies the server's answers about the own player's items to the game state's inventory. A
 * category 28 reply is matched to its pending request by serial, and the slots and amounts come
 * from the context words filed when the request went out. The change is made, and any result
 * written into the kept message, before Complete is called with the serial. A category 149 notice
 * has no pending request: it is turned into an inventory record, applied, and announced through
 * the event bus. The detail builders spread the packed wire values over the numbered places of
 * S_ITEM_DETAILS, and the trade handlers use them too.
 */
#include "Client/Net/Handlers/Items/InventoryHandlers.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Base/EventBus.h"
#include "Client/Data/TextTables.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/Inventory.h"
#include "Client/Net/Handlers/TargetsSkills/SkillUseOutcome.h"
#include "Client/Net/PendingRequests.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIServices.h"
#include "Shared/UString/UStringConvert.h"

#include <algorithm>

namespace {

// Handed to Complete in place of status 1 when the server agreed but the inventory's own change
// returned 0. A status other than 1 is passed on unchanged.
constexpr int32_t kRefused = 2000;
constexpr int kItemMessageKind = 5;

// The inventory's texts as system messages of display kind 5.
class CSystemItemMessages : public IItemMessages {
public:
    // The arguments must follow the order of the text's placeholders. TEXT_GIVEN_TO takes own
    // name, count, item name and other name; the other texts take own name, item name and count. A
    // null other name becomes an empty string before it reaches the formatter, and a missing text
    // shows nothing.
    void ShowItemMessage(int32_t textId, const wchar_t* ownName, const wchar_t* itemName, int32_t count,
                         const wchar_t* otherName) override
    {
        const wchar_t* format = GetText3(textId);
        if (!format)
            return;
        wchar_t line[UI_TEXT_CAPACITY] = {};
        if (textId == CInventory::TEXT_GIVEN_TO)
            FormatText(line, UI_TEXT_CAPACITY, format, ownName, count, itemName, otherName ? otherName : L"");
        else
            FormatText(line, UI_TEXT_CAPACITY, format, ownName, itemName, count);
        GetUIServices().ShowSystemMessage(line, kItemMessageKind);
    }
    void ShowAmountMessage(int32_t textId, const wchar_t* ownName, int32_t amount) override
    {
        const wchar_t* format = GetText3(textId);
        if (!format)
            return;
        wchar_t line[UI_TEXT_CAPACITY] = {};
        FormatText(line, UI_TEXT_CAPACITY, format, ownName, amount);
        GetUIServices().ShowSystemMessage(line, kItemMessageKind);
    }
};

// Static because InstallItemMessages hands out its address: the object has to outlive every
// message shown through it.
CSystemItemMessages s_ItemMessages;

// Null without a game state, so callers test the result before use. A non-null result also proves
// that context.pGameState is set.
CInventory* InventoryOf(const S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetInventory() : nullptr;
}

// Null when there is no pending table or the serial is not found in it. Callers then apply nothing
// from the request.
S_PENDING_REQUEST* PendingOf(const S_HANDLER_CONTEXT& context, uint16_t serial)
{
    return context.pPending ? context.pPending->Find(serial) : nullptr;
}

// Cuts a payload word to 32 bits. A payload word can also carry an address, as word 3 of the order
// request does, and such a word must not be read through here.
int32_t ContextWord(const S_PENDING_REQUEST& pending, int k)
{
    return static_cast<int32_t>(pending.msg.anParam[k]);
}

// The length comes from the record, so it is held to 0..33 before the conversion: 40 becomes 33
// and -1 becomes 0. The target takes 24 characters and a terminator, which is written again
// afterwards so that a cut text still ends.
void SetText(S_ITEM_DETAILS& details, const S_UTF8<33>& text)
{
    const int length = std::max(0, std::min<int>(text.length, 33));
    Utf8ToUtf16(details.szShortText, 25, text.text, length);
    details.szShortText[24] = 0;
}

// A reply that changes the inventory only with status 1 and its pending request: the change's
// result decides between the status and 2000.
template <class F>
int CompleteWithChange(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial, F change)
{
    S_PENDING_REQUEST* pending = PendingOf(context, serial);
    CInventory* inventory = InventoryOf(context);
    int32_t result = received.status;
    // The tests run left to right, so the change is called only with status 1, a pending record
    // and an inventory. Status 1 with a change returning 0 gives 2000, with a change returning 1
    // it stays 1, and status 2010 stays 2010 without calling the change. Status 1 without a
    // pending record also stays 1.
    if (received.status == 1 && pending && inventory && change(*inventory, *pending) == 0)
        result = kRefused;
    context.Complete(serial, result);
    return 1;
}

// Shared by the equip and unequip replies. Equip files the inventory slot as word 0, unequip files
// it as word 1, so exchanged swaps the two and ApplyMoveReply gets the inventory slot first both
// times: equip words (12, 3) and unequip words (3, 12) both call it with 12, 3.
int MoveReply(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial, bool exchanged)
{
    S_PENDING_REQUEST* pending = PendingOf(context, serial);
    CInventory* inventory = InventoryOf(context);
    if (pending && inventory) {
        // Statuses 2010 to 2013 move the item as status 1 does, yet the requester still receives
        // the original status.
        const bool moves = received.status == 1 || (received.status >= 2010 && received.status <= 2013);
        if (moves) {
            const uint32_t w0 = static_cast<uint32_t>(ContextWord(*pending, 0));
            const uint32_t w1 = static_cast<uint32_t>(ContextWord(*pending, 1));
            // Word 2 goes in as the equipment mode filed with the request and comes out as the
            // result of the move. It is read before it is overwritten, and both happen before
            // Complete.
            pending->msg.anParam[2] = exchanged ? inventory->ApplyMoveReply(w1, w0, ContextWord(*pending, 2))
                                                : inventory->ApplyMoveReply(w0, w1, ContextWord(*pending, 2));
        } else {
            // Without a move the word is cleared, or the filed equipment mode would stand where a
            // result is expected.
            pending->msg.anParam[2] = 0;
        }
    }
    context.Complete(serial, received.status);
    return 1;
}

// Builds the notice for one short-form bag item, used for single items and for each entry of a
// group. The source kind is not part of a bag item, so the caller sets it.
S_ITEM_NOTICE NoticeOf(const S_BAG_ITEM& item)
{
    S_ITEM_NOTICE notice;
    notice.nInstanceLow = item.itemKey.low;
    notice.nInstanceHigh = item.itemKey.high;
    notice.nPlace = item.index;
    notice.nPage = item.page;
    notice.nCount = item.count;
    notice.nItemId = item.itemId;
    notice.details = ShortDetailsOf(item.values, item.text);
    return notice;
}

// Zero means the inventory refused. Callers pass the inventory call itself as the argument, so the
// change is finished before listeners hear of it.
void FireResult(int32_t result, const S_EVENT_ID& success)
{
    g_EventBus.Fire(result != 0 ? success : kEventInventoryRefused, 0);
}

} // namespace

void InstallItemMessages()
{
    SetItemMessages(&s_ItemMessages);
}

S_ITEM_DETAILS ShortDetailsOf(const int32_t (&values)[9], const S_UTF8<33>& text)
{
    // The place of each packed value in anValues: value 0 goes to 7, value 3 to 37, value 8 to 43.
    // The order is that of the wire record and must not be sorted or extended on its own.
    static const int kNumbers[9] = {7, 9, 10, 37, 38, 39, 40, 41, 43};
    S_ITEM_DETAILS details;
    for (int i = 0; i < 9; ++i)
        details.anValues[kNumbers[i]] = values[i];
    SetText(details, text);
    return details;
}

S_ITEM_DETAILS LongDetailsOf(const int32_t (&values)[29], bool hasValue29, const S_UTF8<33>& text)
{
    // ShortDetailsOf accepts an array of exactly nine, so the first nine values are copied out.
    // The rest follow in runs: 9..13 go to places 15..19, 14..27 to 22..35, and 28 to 42.
    int32_t shortValues[9];
    std::copy(values, values + 9, shortValues);
    S_ITEM_DETAILS details = ShortDetailsOf(shortValues, text);
    for (int i = 0; i < 5; ++i)
        details.anValues[15 + i] = values[9 + i];
    for (int i = 0; i < 14; ++i)
        details.anValues[22 + i] = values[14 + i];
    // With hasValue29 false the last element is not read, though the array must still have 29
    // elements.
    if (hasValue29)
        details.anValues[42] = values[28];
    return details;
}

// This reply carries five values where a bag item has nine: places 38 to 41 are not in it.
// bLookVariantOnly marks the details as this reduced form.
S_ITEM_DETAILS DetailsOf(const S_RES_28_12& reply)
{
    static const int kNumbers[5] = {7, 9, 10, 37, 43};
    S_ITEM_DETAILS details;
    for (int i = 0; i < 5; ++i)
        details.anValues[kNumbers[i]] = reply.values[i];
    details.bLookVariantOnly = true;
    SetText(details, reply.text);
    return details;
}

// The long form without places 38 to 41, so 25 values instead of 29: 0..4 go to the listed places,
// 5..9 to 15..19, 10..23 to 22..35 and 24 to 42.
S_ITEM_DETAILS DetailsOf(const S_RES_28_13& reply)
{
    static const int kNumbers[5] = {7, 9, 10, 37, 43};
    S_ITEM_DETAILS details;
    for (int i = 0; i < 5; ++i)
        details.anValues[kNumbers[i]] = reply.values[i];
    for (int i = 0; i < 5; ++i)
        details.anValues[15 + i] = reply.values[5 + i];
    for (int i = 0; i < 14; ++i)
        details.anValues[22 + i] = reply.values[10 + i];
    details.anValues[42] = reply.values[24];
    details.bLookVariantOnly = true;
    SetText(details, reply.text);
    return details;
}

int CCategory28Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_1& reply)
{
    return MoveReply(context, received, reply.serial, false);
}

int CCategory28Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_2& reply)
{
    return MoveReply(context, received, reply.serial, true);
}

int CCategory28Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_3& reply)
{
    // The lambda returns 1 whatever the inventory does, so a use that the server accepted is never
    // reported as 2000.
    return CompleteWithChange(context, received, reply.serial, [](CInventory& inventory, S_PENDING_REQUEST& p) {
        inventory.ApplyUseReply(static_cast<uint32_t>(ContextWord(p, 0)), ContextWord(p, 1));
        return 1;
    });
}

int CCategory28Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_4& reply)
{
    // Words 0 and 1 are the two slots of the move and word 2 the third request word. A result of 0
    // from SplitOrMerge reaches the requester as 2000.
    return CompleteWithChange(context, received, reply.serial, [](CInventory& inventory, S_PENDING_REQUEST& p) {
        return inventory.SplitOrMerge(static_cast<uint32_t>(ContextWord(p, 0)), static_cast<uint32_t>(ContextWord(p, 1)),
                                      ContextWord(p, 2));
    });
}

// An item used on a target acts as its skill: taken, the skill runs for its own cast time;
// refused, its cast is undone (out of range the player walks on toward the target) and no item
// skill is left behind.
int CCategory28Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_5& reply)
{
    const S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    CLocalPlayer* player = context.OwnLocalPlayer();
    if (pending && player) {
        // Skill and level were read from the item when the request went out, so this does not
        // depend on what the slot holds now. Id 0 means the item had no skill to start.
        const int32_t skillId = ContextWord(*pending, 2);
        const uint8_t level = static_cast<uint8_t>(ContextWord(*pending, 3) & 0xFF);
        if (received.status == 1) {
            ApplySkillUse(*player, skillId, level, ContextWord(*pending, 1), -1, 0, APPLY_OWN_CAST_TIME);
        } else {
            // The router starts a cast only for a skill id other than 0, so the second argument
            // says whether there is a cast to undo.
            RefuseSkillUse(*player, skillId, skillId != 0, received.status == kSkillUseOutOfRange);
            // The router set the pending use when it sent the request. Only a refusal clears it
            // here.
            if (CInventory* inventory = InventoryOf(context))
                inventory->SetPendingUse(0);
        }
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory28Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_9& reply)
{
    return CompleteWithChange(context, received, reply.serial, [](CInventory& inventory, S_PENDING_REQUEST& p) {
        return inventory.SetRegisteredSlot(static_cast<uint32_t>(ContextWord(p, 0)), static_cast<uint32_t>(ContextWord(p, 1)));
    });
}

int CCategory28Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_10& reply)
{
    return CompleteWithChange(context, received, reply.serial, [](CInventory& inventory, S_PENDING_REQUEST& p) {
        return inventory.ClearRegisteredSlot(static_cast<uint32_t>(ContextWord(p, 0)));
    });
}

int CCategory28Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_11& reply)
{
    return CompleteWithChange(context, received, reply.serial, [](CInventory& inventory, S_PENDING_REQUEST& p) {
        return inventory.SwapRegisteredSlots(static_cast<uint32_t>(ContextWord(p, 0)),
                                             static_cast<uint32_t>(ContextWord(p, 1)));
    });
}

int CCategory28Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_12& reply)
{
    const S_ITEM_DETAILS details = DetailsOf(reply);
    // The lambda may hold the details by reference because it runs inside this call. The last
    // argument tells the forms apart: 0 for these short details, 1 for the long ones of 28/13.
    return CompleteWithChange(context, received, reply.serial, [&](CInventory& inventory, S_PENDING_REQUEST& p) {
        return inventory.ApplyItemDetails(details, static_cast<uint32_t>(ContextWord(p, 0)), 0);
    });
}

int CCategory28Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_13& reply)
{
    const S_ITEM_DETAILS details = DetailsOf(reply);
    return CompleteWithChange(context, received, reply.serial, [&](CInventory& inventory, S_PENDING_REQUEST& p) {
        return inventory.ApplyItemDetails(details, static_cast<uint32_t>(ContextWord(p, 0)), 1);
    });
}

int CCategory28Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_16& reply)
{
    context.Complete(reply.serial, received.status);
    return 1;
}

// Words 1 and 2 are the bounds of the reordered range, and the kept list has one byte for each
// position between them: bounds 10 and 18 go with 8 bytes. The status is passed on as received,
// with no 2000 for a refused change.
int CCategory28Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_17& reply)
{
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    CInventory* inventory = InventoryOf(context);
    // The order that went out, kept with the request: the requester's buffer may hold another by now.
    if (received.status == 1 && pending && inventory)
        inventory->ApplySwapList(pending->anList, ContextWord(*pending, 1), ContextWord(*pending, 2));
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory28Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_18& reply)
{
    context.Complete(reply.serial, received.status);
    return 1;
}

// The two values go into words 0 and 1 of the kept message whatever the status is, so they must be
// written before Complete. Without a pending record there is nowhere to put them, and Complete is
// not called.
int CCategory28Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_19& reply)
{
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    if (!pending)
        return 1;
    pending->msg.anParam[0] = reply.value1;
    pending->msg.anParam[1] = reply.value2;
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory149Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_149_1& notice)
{
    CInventory* inventory = InventoryOf(context);
    if (!inventory)
        return 1;
    S_EQUIPMENT_CHANGE change;
    change.nCharacterId = static_cast<uint32_t>(notice.actorId);
    change.nItemId = notice.itemId;
    change.nVariant = notice.value1;
    change.nRemove = notice.removeFlag;
    change.nSlot = notice.equipmentSlot;
    // The inventory gets the character id as the server sent it; only the comparison with the own
    // player uses the mapped id. An accepted change on another character fires no event here.
    if (inventory->ApplyEquipmentChange(change) == 0)
        g_EventBus.Fire(kEventInventoryRefused, 0);
    else if (context.pGameState->MapId(change.nCharacterId) == context.pGameState->GetOwnPlayerId())
        g_EventBus.Fire(kEventOwnEquipmentChanged, 0);
    return 1;
}

int CCategory149Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_149_6& notice)
{
    CInventory* inventory = InventoryOf(context);
    if (!inventory)
        return 1;
    S_ITEM_NOTICE item = NoticeOf(notice.item);
    item.nSourceKind = notice.value10;
    FireResult(inventory->ApplyItemNotice(item, 0), kEventItemReceived);
    return 1;
}

int CCategory149Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_149_7& notice)
{
    CInventory* inventory = InventoryOf(context);
    if (!inventory)
        return 1;
    S_ITEM_NOTICE item;
    item.nInstanceLow = notice.itemKey.low;
    item.nInstanceHigh = notice.itemKey.high;
    item.nPlace = notice.index;
    item.nPage = notice.page;
    item.nCount = notice.count;
    item.nItemId = notice.itemId;
    // This notice carries all 29 values, so value 28 is present. The long form goes with the 1
    // passed to ApplyItemNotice; notice 149/6 passes 0.
    item.details = LongDetailsOf(notice.values, true, notice.text);
    item.nSourceKind = notice.value30;
    FireResult(inventory->ApplyItemNotice(item, 1), kEventItemDetailed);
    return 1;
}

int CCategory149Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_149_8& notice)
{
    CInventory* inventory = InventoryOf(context);
    if (!inventory)
        return 1;
    S_ITEM_REMOVAL removal;
    removal.nPlace = notice.index;
    removal.nPage = notice.page;
    removal.nCount = notice.count;
    removal.nReason = notice.kind;
    FireResult(inventory->ApplyRemoveNotice(removal), kEventItemRemoved);
    return 1;
}

int CCategory149Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_149_14& notice)
{
    CInventory* inventory = InventoryOf(context);
    if (!inventory)
        return 1;
    S_ITEM_GROUP_NOTICE group;
    // The decode refuses a count outside 0..8, so the count is one the entries hold.
    group.nCount = std::max(0, std::min(notice.count, S_NTF_149_14::kMaxItems));
    // Only the first nCount entries are filled. The group is applied in one call and fires one
    // event, not one for each item.
    for (int32_t i = 0; i < group.nCount; ++i)
        group.aEntries[i] = NoticeOf(notice.items[i]);
    group.nSourceKind = notice.value1;
    FireResult(inventory->ApplyItemGroup(group), kEventItemGroupReceived);
    return 1;
}

int CCategory149Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_149_15& notice)
{
    CInventory* inventory = InventoryOf(context);
    if (!inventory)
        return 1;
    // The page comes before the index here, the other way round from the (index, page) order of
    // the requests.
    FireResult(inventory->SetItemCondition(notice.page, notice.index, notice.value1, notice.value2),
               kEventItemCondition);
    return 1;
}
