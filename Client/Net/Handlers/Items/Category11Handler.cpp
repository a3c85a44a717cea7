/*
 * Applies storage replies and notices to the CItemStorage of the game state. Most replies go
 * through StorageReply with a small lambda for the change; what to change is read from the payload
 * words filed with the request, not from the reply, which adds at most the item details. Notices
 * need no request: they carry their own data and announce the outcome on the event bus. Without a
 * game state the storage steps are skipped, though replies still complete their request. Every
 * handler here returns 1.
 */
#include "Client/Net/Handlers/Items/Category11Handler.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/Inventory.h"
#include "Client/GameState/Items/ItemStorage.h"
#include "Client/Net/Handlers/DeferredNotices.h"
#include "Client/Net/Handlers/Items/InventoryHandlers.h"
#include "Client/Net/PendingRequests.h"

#include <algorithm>

namespace {

// The storage belongs to the game state; null means there is no game state, and callers then leave
// the storage step out.
CItemStorage* StorageOf(const S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetItemStorage() : nullptr;
}

// What word k means is settled where the request was filed, so the order used there and the
// lambdas below must change together.
uint32_t Word(const S_PENDING_REQUEST& pending, int k)
{
    return static_cast<uint32_t>(pending.msg.anParam[k]);
}

// A storage reply: with status 1 and its pending request the change runs; a status that says the
// storage is gone clears it; the request completes with the status either way.
template <class F>
int StorageReply(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial, F change)
{
    if (CItemStorage* storage = StorageOf(context)) {
        S_PENDING_REQUEST* pending = context.pPending ? context.pPending->Find(serial) : nullptr;
        if (received.status == 1) {
            // Without the pending request nothing says what to change, so even a reply with status
            // 1 then leaves the storage as it is.
            if (pending)
                change(*storage, *pending);
        } else if (IsStorageResetStatus(received.status)) {
            // Only the listed statuses clear: 3043 empties the storage, while 3045 leaves it
            // untouched.
            storage->Clear();
        }
    }
    // Completing comes last because the change above still reads the pending request's words.
    context.Complete(serial, received.status);
    return 1;
}

// The detail replies carry the layouts of the bag's detail replies.
S_ITEM_DETAILS StorageDetailsOf(const S_RES_11_31& reply)
{
    // The values and text are moved into a 28/12 record so that the bag's DetailsOf does the
    // conversion. The 7 copied values must match the array length of both records.
    S_RES_28_12 same;
    ConstructRecord(same, reply.serial, reply.status);
    std::copy(reply.values, reply.values + 7, same.values);
    same.text = reply.text;
    return DetailsOf(same);
}

S_ITEM_DETAILS StorageDetailsOf(const S_RES_11_32& reply)
{
    // The long form goes the same way through a 28/13 record, with 27 values.
    S_RES_28_13 same;
    ConstructRecord(same, reply.serial, reply.status);
    std::copy(reply.values, reply.values + 27, same.values);
    same.text = reply.text;
    return DetailsOf(same);
}

// A result of 0 counts as refused and fires the refusal event in place of the success event, so
// one call fires exactly one of the two.
void FireResult(int32_t result, const S_EVENT_ID& success)
{
    g_EventBus.Fire(result != 0 ? success : kEventTradeNoticeRefused, 0);
}

// Fits any notice with a storageSlot, count and itemId. The details stay at their defaults; the
// caller fills them in the short or long form.
template <class N>
S_ITEM_NOTICE StorageNoticeOf(const N& notice)
{
    S_ITEM_NOTICE item;
    item.nPlace = notice.storageSlot;
    item.nCount = notice.count;
    item.nItemId = notice.itemId;
    return item;
}

} // namespace

bool IsStorageResetStatus(int32_t status)
{
    return status == 3043 || status == 3044 || status == 3048 || status == 3049;
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_23& reply)
{
    return StorageReply(context, received, reply.serial, [](CItemStorage& s, S_PENDING_REQUEST& p) {
        // The cast restores the sign that Word drops: a filed -5 is read as 4294967291 and becomes
        // -5 again.
        s.ApplyDeposit(static_cast<int32_t>(Word(p, 0)));
    });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_24& reply)
{
    return StorageReply(context, received, reply.serial, [](CItemStorage& s, S_PENDING_REQUEST& p) {
        s.ApplyWithdraw(static_cast<int32_t>(Word(p, 0)));
    });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_26& reply)
{
    return StorageReply(context, received, reply.serial, [](CItemStorage& s, S_PENDING_REQUEST& p) {
        s.ApplyPut(Word(p, 0), Word(p, 1), static_cast<int32_t>(Word(p, 2)));
    });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_27& reply)
{
    return StorageReply(context, received, reply.serial,
                        [](CItemStorage& s, S_PENDING_REQUEST& p) { s.ApplyPutAll(Word(p, 0)); });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_28& reply)
{
    return StorageReply(context, received, reply.serial, [](CItemStorage& s, S_PENDING_REQUEST& p) {
        s.ApplyTake(Word(p, 0), Word(p, 1), static_cast<int32_t>(Word(p, 2)));
    });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_29& reply)
{
    return StorageReply(context, received, reply.serial,
                        [](CItemStorage& s, S_PENDING_REQUEST& p) { s.ApplyTakeAll(Word(p, 0)); });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_30& reply)
{
    return StorageReply(context, received, reply.serial, [](CItemStorage& s, S_PENDING_REQUEST& p) {
        s.SplitOrMerge(Word(p, 0), Word(p, 1), static_cast<int32_t>(Word(p, 2)));
    });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_31& reply)
{
    // Capturing the reply by reference is fine because StorageReply runs the lambda before it
    // returns and does not keep it.
    return StorageReply(context, received, reply.serial, [&reply](CItemStorage& s, S_PENDING_REQUEST& p) {
        // The last argument tells the two forms apart: 0 goes with the short details, 1 with the
        // long ones, here as in the notices 138/36 and 138/37.
        s.ApplyItemDetails(StorageDetailsOf(reply), Word(p, 0), 0);
    });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_32& reply)
{
    return StorageReply(context, received, reply.serial, [&reply](CItemStorage& s, S_PENDING_REQUEST& p) {
        s.ApplyItemDetails(StorageDetailsOf(reply), Word(p, 0), 1);
    });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_33& reply)
{
    // The close needs no pending request: the storage is closed either way.
    if (CItemStorage* storage = StorageOf(context))
        if (received.status == 1 || IsStorageResetStatus(received.status))
            storage->Clear();
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_34& reply)
{
    // The order applied is the copy kept when the request went out, not the requester's buffer.
    if (CItemStorage* storage = StorageOf(context)) {
        S_PENDING_REQUEST* pending = context.pPending ? context.pPending->Find(reply.serial) : nullptr;
        // Only status 1 with its pending request acts here, and no status clears the storage.
        // Words 0 and 1 of the request accompany the kept list.
        if (received.status == 1 && pending)
            storage->ApplySwapList(pending->anList, static_cast<int32_t>(Word(*pending, 0)),
                                   static_cast<int32_t>(Word(*pending, 1)));
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_138_22& notice)
{
    CItemStorage* storage = StorageOf(context);
    // This check also covers the use of context.pGameState below, since StorageOf gives a storage
    // only when there is a game state.
    if (!storage)
        return 1;
    // A notice that is held back returns before anything is applied or fired.
    if (HoldBack(context.pGameState->GetFeatureStates().m_NoticeQueue, received, notice))
        return 1;
    S_ITEM_LIST_ENTRY entries[kStoredItemCapacity];
    // The clamp keeps the loop inside entries: a count of -3 becomes 0, and one above the capacity
    // is cut to it.
    const int32_t count = std::max(0, std::min(notice.count, kStoredItemCapacity));
    for (int32_t i = 0; i < count; ++i) {
        const S_STORED_ITEM& from = notice.entries[i];
        S_ITEM_LIST_ENTRY& e = entries[i];
        e.nInstanceLow = from.itemKey.low;
        e.nInstanceHigh = from.itemKey.high;
        e.nCount = from.count;
        e.nSlot = from.storageSlot;
        e.nItemId = from.itemId;
        // The notice has its values as seven separate fields; gathering them in order lets value1
        // land in anValues[0] and value7 in anValues[6].
        const int32_t values[7] = {from.value1, from.value2, from.value3, from.value4,
                                   from.value5, from.value6, from.value7};
        std::copy(values, values + 7, e.anValues);
    }
    S_ITEM_LIST list;
    list.nCount = count;
    // The list only points at the local array, so it is valid for the duration of this call.
    list.pEntries = entries;
    // An empty list is applied too; which event fires depends on what ApplyList returns, not on
    // the count.
    FireResult(storage->ApplyList(notice.value1, static_cast<uint32_t>(notice.money), list), kEventStorageOpened);
    return 1;
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_33&)
{
    if (CItemStorage* storage = StorageOf(context)) {
        // Cleared before the event fires, so a listener that looks at the storage finds it already
        // empty. Without a storage no event is fired.
        storage->Clear();
        g_EventBus.Fire(kEventStorageClosed, 0);
    }
    return 1;
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_36& notice)
{
    if (CItemStorage* storage = StorageOf(context)) {
        S_ITEM_NOTICE item = StorageNoticeOf(notice);
        item.details = ShortDetailsOf(notice.values, notice.text);
        FireResult(storage->ApplyItemNotice(item, 0), kEventStorageItemShort);
    }
    return 1;
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_37& notice)
{
    if (CItemStorage* storage = StorageOf(context)) {
        S_ITEM_NOTICE item = StorageNoticeOf(notice);
        item.details = LongDetailsOf(notice.values, true, notice.text);
        FireResult(storage->ApplyItemNotice(item, 1), kEventStorageItemLong);
    }
    return 1;
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_38& notice)
{
    // The slot comes from the notice itself, so no pending request is looked up; a result of 0
    // from RemoveSlot fires the refusal event.
    if (CItemStorage* storage = StorageOf(context))
        FireResult(storage->RemoveSlot(static_cast<uint32_t>(notice.storageSlot)), kEventStorageSlotEmptied);
    return 1;
}
