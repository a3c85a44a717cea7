// The category-11 replies and category-138 notices of the exchange, the offered and sale lists,
// the skill slots and the trade grid. A reply acts with status 1 (the list replies close the list
// on a status that says it is gone) and completes its request with its status; a notice fires its
// trade event, (17, 1) when the state refused it.
#include "Client/Net/Handlers/Items/Category11Handler.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/TextTables.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/DeferredNotices.h"
#include "Client/Net/Handlers/Items/InventoryHandlers.h"
#include "Client/Net/PendingRequests.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIController.h"
#include "Client/UI/UIElement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The learned-skill texts of text table 3: the line for level 1 is 1179, for level 2 1180, ...
constexpr int kLearnedLevelBaseText = 1178;
// The outer text: the finished level line is inserted into it as its argument.
constexpr int kLearnedText = 475;
constexpr int kLearnedSound = 122;

// Reads a kept context word as 32 bits. Amounts that are unsigned are cast back by the caller.
int32_t Word(const S_PENDING_REQUEST& pending, int k)
{
    return static_cast<int32_t>(pending.msg.anParam[k]);
}

// Null when the context has no pending table or the serial is not found. KeptReply turns that into
// a reply that changes nothing but still completes.
S_PENDING_REQUEST* PendingOf(const S_HANDLER_CONTEXT& context, uint16_t serial)
{
    return context.pPending ? context.pPending->Find(serial) : nullptr;
}

// Null without a game state. The handlers rely on the reverse as well: once this returns a trade
// state, context.pGameState may be used without another test.
CCategory11State* TradeOf(const S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetCategory11State() : nullptr;
}

// The same contract as TradeOf, for the trade grid.
CTradeGrid* GridOf(const S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetTradeGrid() : nullptr;
}

// A trade reply: with status 1 the change runs (with the pending record, or null when none); the
// list replies close the list on a status that says it is gone; the request completes either way.
template <class F>
int TradeReply(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial, bool listReply, F change)
{
    if (CCategory11State* trade = TradeOf(context)) {
        // A status other than 1 changes nothing, except that a list reply closes the list on a
        // reset status. With 3029 a purchase reply closes the list, while an exchange reply leaves
        // it alone.
        if (received.status == 1)
            change(*trade, PendingOf(context, serial));
        else if (listReply && IsShopResetStatus(received.status))
            trade->CloseList();
    }
    // Complete comes after the change because some changes write a result into the kept message,
    // such as the slot an offer entry held before.
    context.Complete(serial, received.status);
    return 1;
}

// The same for a reply that needs its pending record.
template <class F>
int KeptReply(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial, bool listReply, F change)
{
    // Status 1 without a pending record skips the change, since its arguments live in that record.
    // The request is completed all the same. The references captured here are used only during the
    // call.
    return TradeReply(context, received, serial, listReply, [&](CCategory11State& trade, S_PENDING_REQUEST* pending) {
        if (pending)
            change(trade, *pending);
    });
}

// Also the last step of the handlers that do their own work first, so their changes are made
// before the request is completed.
int CompleteOnly(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial)
{
    context.Complete(serial, received.status);
    return 1;
}

// The item key the request kept with its pending record (copied when the request went out).
S_TRADE_WORDS KeptKey(const S_PENDING_REQUEST& pending)
{
    // The kept list begins with the key's eight bytes: 0..3 are the low half and 4..7 the high
    // half, in the machine's own byte order. memcpy reads them without asking for any alignment of
    // the list.
    S_TRADE_WORDS words;
    std::memcpy(&words.nLow, pending.anList, sizeof(uint32_t));
    std::memcpy(&words.nHigh, pending.anList + sizeof(uint32_t), sizeof(uint32_t));
    return words;
}

// A result of 0 fires the refusal event instead of the success event. The trade change is an
// argument of this call, so it has already run when the event goes out.
void Fire(int32_t result, const S_EVENT_ID& success)
{
    g_EventBus.Fire(result != 0 ? success : kEventTradeNoticeRefused, 0);
}

// The learned-skill line of the slot's skill, shown as a system message; then the sound.
void ShowLearned(CSkillBook& book, int32_t slot)
{
    // The slot must lie within the skill slots; the caller checks it. An unknown skill gives no
    // text line, but the sound below is still played.
    if (const CSkillRecord* skill = book.FindSkill(book.GetSlotSkillId(slot))) {
        std::wstring name;
        skill->GetNameText(name);
        // Builds the inner line first: level 2 picks text 1180, which takes the skill's name. That
        // line then becomes the argument of text 475. A missing text is replaced by an empty
        // format, so the formatter never gets null.
        const wchar_t* levelText = GetText3(kLearnedLevelBaseText + book.GetSlotLevel(slot));
        wchar_t line[48] = {};
        FormatText(line, levelText ? levelText : L"", name.c_str());
        // The buffer is shared by the UI texts, so it is wiped as a whole: nothing of a longer
        // earlier text remains behind the new one.
        std::fill(std::begin(g_awcUIText), std::end(g_awcUIText), L'\0');
        const wchar_t* format = GetText3(kLearnedText);
        FormatText(g_awcUIText, format ? format : L"", static_cast<const wchar_t*>(line));
        CUIController::ShowInfo(g_awcUIText, 1);
    }
    PlayUISound(kLearnedSound, true);
}

// The answer the client gives by itself when a trade request cannot be shown to the player: a
// refusal (answer 0), so its reply opens nothing. A trade is never opened without the player's own
// choice, and any character may ask; party, raid, clan and friend invitations that cannot be shown
// are declined the same way.
void SendAutomaticAnswer()
{
    // A constant block: it stays valid wherever the request is handled.
    static const CRequestBlock kRefusal = CRequestBlock().AddWord(0);
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, kTradeAnswerRequest, 0, 0, 0, 1,
                           RequestBlockWord(&kRefusal));
    SendTaskMessage(request);
}

S_ITEM_DETAILS DetailsOfGridReply(const S_RES_11_47& reply)
{
    // LongDetailsOf takes a reference to exactly 29 values, hence the copy into an array of that
    // type and size. The grid reply carries all of them, so the last one is marked present.
    int32_t values[29];
    std::copy(reply.values, reply.values + 29, values);
    return LongDetailsOf(values, true, reply.text);
}

} // namespace

// The statuses that say the list is gone. They are single values, not a range: 3028 lies between
// two of them and does not close the list. TradeReply asks this only for list replies.
bool IsShopResetStatus(int32_t status)
{
    return status == 3027 || status == 3029 || status == 3039 || status == 3040;
}

// ---- Replies ----

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_1& reply)
{
    // The id comes from the request's word 0 and is used as filed. The notices below have to map
    // theirs, because they carry the server's id.
    return KeptReply(context, received, reply.serial, false, [](CCategory11State& t, S_PENDING_REQUEST& p) {
        t.SetOwnRequest(static_cast<uint32_t>(Word(p, 0)));
    });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_2& reply)
{
    // The reply acts on the answer that was sent, filed as word 0, of which only the low byte
    // counts.
    return KeptReply(context, received, reply.serial, false, [](CCategory11State& t, S_PENDING_REQUEST& p) {
        t.AnswerInvitation(static_cast<uint8_t>(Word(p, 0)));
    });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_3& reply)
{
    // The amount is unsigned. One of 3000000000 reads as -1294967296 through Word, and the cast
    // restores it.
    return KeptReply(context, received, reply.serial, false, [](CCategory11State& t, S_PENDING_REQUEST& p) {
        t.SetOwnMoney(static_cast<uint32_t>(Word(p, 0)));
    });
}

// The kept context of an offer: inventory slot, count (-1: the whole slot), offer entry; word 3
// receives the inventory slot the entry held before (-1 when it was free).
static int OfferReply(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial)
{
    // Fetched outside the lambda, which is given only the trade state. It cannot be null where it
    // is used: the change runs only after TradeOf has found a game state.
    CGameStateTask* state = context.pGameState;
    return KeptReply(context, received, serial, false, [state](CCategory11State& t, S_PENDING_REQUEST& p) {
        const int32_t slot = Word(p, 0);
        int32_t count = Word(p, 1);
        // A negative count is settled when the reply arrives, with the stack the slot holds at
        // that moment: -1 on a stack of 12 offers 12. When EditSlot returns no slot the count is
        // 0.
        if (count < 0) {
            const S_ITEM_SLOT* held = state->GetInventory().EditSlot(slot);
            count = held ? held->nCount : 0;
        }
        // The arguments are the offer entry, the inventory slot and the count, so word 2 goes
        // first. The result is stored in the kept message before TradeReply completes the request.
        p.msg.anParam[3] = t.SetOwnOfferEntry(Word(p, 2), slot, count);
    });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_4& reply)
{
    return OfferReply(context, received, reply.serial);
}

// Handled exactly as 11/4: the same three context words and the same result in word 3.
int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_5& reply)
{
    return OfferReply(context, received, reply.serial);
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_6& reply)
{
    // Word 0 names the entry. The value RemoveOwnOfferEntry returns goes back to the requester in
    // word 1.
    return KeptReply(context, received, reply.serial, false, [](CCategory11State& t, S_PENDING_REQUEST& p) {
        p.msg.anParam[1] = t.RemoveOwnOfferEntry(Word(p, 0));
    });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_7& reply)
{
    // Locking, unlocking, cancelling and confirming concern the exchange as a whole. They need no
    // context words and therefore act on status 1 even when no pending record is found.
    return TradeReply(context, received, reply.serial, false, [](CCategory11State& t, S_PENDING_REQUEST*) { t.SetOwnLocked(); });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_8& reply)
{
    return TradeReply(context, received, reply.serial, false, [](CCategory11State& t, S_PENDING_REQUEST*) { t.Unlock(); });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_9& reply)
{
    return TradeReply(context, received, reply.serial, false,
                      [](CCategory11State& t, S_PENDING_REQUEST*) { t.CancelExchange(); });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_10& reply)
{
    return TradeReply(context, received, reply.serial, false, [](CCategory11State& t, S_PENDING_REQUEST*) { t.ConfirmOwn(); });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_12& reply)
{
    // The first of the list replies: the true makes a reset status close the list. Replies 11/12
    // to 11/21 all pass it, the exchange replies above do not.
    return TradeReply(context, received, reply.serial, true,
                      [](CCategory11State& t, S_PENDING_REQUEST*) { t.ClearPurchaseList(); });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_14& reply)
{
    // Only the low 16 bits of word 1 are used, read as signed, so 65537 would count as 1.
    return KeptReply(context, received, reply.serial, true, [](CCategory11State& t, S_PENDING_REQUEST& p) {
        t.AddPurchase(Word(p, 0), static_cast<int16_t>(Word(p, 1) & 0xFFFF));
    });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_15& reply)
{
    // Unlike the adding reply, the removal passes word 1 on at its full 32 bits.
    return KeptReply(context, received, reply.serial, true, [](CCategory11State& t, S_PENDING_REQUEST& p) {
        t.RemovePurchase(Word(p, 0), Word(p, 1));
    });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_16& reply)
{
    // Needs no pending record: the bought items are those the trade state has gathered in its
    // purchase list.
    return TradeReply(context, received, reply.serial, true,
                      [](CCategory11State& t, S_PENDING_REQUEST*) { t.BuyPurchaseList(); });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_17& reply)
{
    return TradeReply(context, received, reply.serial, true,
                      [](CCategory11State& t, S_PENDING_REQUEST*) { t.ClearPurchaseList(); });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_18& reply)
{
    // The kept count is the requested one as signed; the entry listed goes back to the requester.
    // The request sent its absolute value, and the sale takes that many: a negative count would
    // raise the inventory's stack instead of lowering it (and its return lower it), so the sale
    // entry takes the absolute value too.
    const int32_t price = reply.value1;
    // The price is the one the server sent with this reply; slot and count come from the kept
    // request. The price is captured by value.
    return KeptReply(context, received, reply.serial, true, [price](CCategory11State& t, S_PENDING_REQUEST& p) {
        // Kept counts of 5 and -5 both list 5 items. Word 2 receives the listed entry before the
        // request completes.
        p.msg.anParam[2] = t.AddSaleEntry(price, Word(p, 0), std::abs(Word(p, 1)));
    });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_19& reply)
{
    // Word 0 names the sale entry, and word 1 receives what RemoveSaleEntry returns.
    return KeptReply(context, received, reply.serial, true, [](CCategory11State& t, S_PENDING_REQUEST& p) {
        p.msg.anParam[1] = t.RemoveSaleEntry(Word(p, 0));
    });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_20& reply)
{
    return TradeReply(context, received, reply.serial, true,
                      [](CCategory11State& t, S_PENDING_REQUEST*) { t.SettleSaleList(); });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_21& reply)
{
    // The list closes on status 1 and on the four reset statuses. With another status it stays
    // open.
    return TradeReply(context, received, reply.serial, true, [](CCategory11State& t, S_PENDING_REQUEST*) { t.CloseList(); });
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_40& reply)
{
    if (context.pGameState && received.status == 1) {
        if (S_PENDING_REQUEST* pending = PendingOf(context, reply.serial)) {
            CSkillBook& book = context.pGameState->GetSkillBook();
            const int32_t slot = Word(*pending, 1);
            const uint8_t flag = static_cast<uint8_t>(Word(*pending, 2));
            // The slot is consumed first and ShowLearned reads its skill and level afterwards, so
            // it depends on ConsumeSlot leaving both readable in the book.
            book.ConsumeSlot(slot, flag != 0);
            // The range test guards the slot look-ups in ShowLearned. ConsumeSlot above gets the
            // slot as it was filed, without this test. A flag of 0 consumes the slot without text
            // or sound.
            if (flag != 0 && slot >= 0 && slot < kSkillSlotCount)
                ShowLearned(book, slot);
        }
    }
    return CompleteOnly(context, received, reply.serial);
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_41& reply)
{
    // The whole book is cleared, so no context word is needed and a missing pending record does
    // not prevent it.
    if (context.pGameState && received.status == 1)
        context.pGameState->GetSkillBook().Clear();
    return CompleteOnly(context, received, reply.serial);
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_42& reply)
{
    // Nothing in the game state changes on this reply. The same holds for 11/43, 11/44, 11/48 and
    // 11/49.
    return CompleteOnly(context, received, reply.serial);
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_43& reply)
{
    return CompleteOnly(context, received, reply.serial);
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_44& reply)
{
    return CompleteOnly(context, received, reply.serial);
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_45& reply)
{
    CTradeGrid* grid = GridOf(context);
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    // The grid item is found by the key kept with the request, and word 1 is the value that went
    // with it.
    if (grid && pending && received.status == 1)
        grid->ApplyPriceReply(KeptKey(*pending), Word(*pending, 1));
    return CompleteOnly(context, received, reply.serial);
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_46& reply)
{
    CTradeGrid* grid = GridOf(context);
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    if (grid && pending && received.status == 1) {
        S_TRADE_GRID_ITEM items[kTradeGridEntries];
        // The count is held to the size of both arrays: -1 becomes 0, and a count above
        // kTradeGridEntries is cut to it. Entries past the count are not filled, so the grid must
        // go by the count it is given.
        const int32_t count = std::max(0, std::min(reply.count, kTradeGridEntries));
        for (int32_t i = 0; i < count; ++i) {
            const S_TRADE_GRID_ENTRY& e = reply.entries[i];
            items[i].words = {e.itemKey.low, e.itemKey.high};
            items[i].nItemId = static_cast<uint16_t>(e.itemId);
            items[i].nCount = e.count;
            items[i].nPrice = e.price;
        }
        // Word 0 is the character whose side was asked for. It is mapped here, as the ids in the
        // notices are. A grid was found, so the game state is there.
        grid->ApplySideReply(context.pGameState->MapId(static_cast<uint32_t>(Word(*pending, 0))), reply.title.text, items,
                             count);
    }
    return CompleteOnly(context, received, reply.serial);
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_47& reply)
{
    CTradeGrid* grid = GridOf(context);
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    // The reply is tied to its grid item only by the key kept with the request, so without a
    // pending record the details are dropped.
    if (grid && pending && received.status == 1)
        grid->ApplyDetailsReply(KeptKey(*pending), DetailsOfGridReply(reply));
    return CompleteOnly(context, received, reply.serial);
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_48& reply)
{
    return CompleteOnly(context, received, reply.serial);
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_49& reply)
{
    return CompleteOnly(context, received, reply.serial);
}

int CCategory11Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_51& reply)
{
    CTradeGrid* grid = GridOf(context);
    // No context word is read, but the pending record must exist: a reply whose request is no
    // longer kept leaves the title as it is.
    if (grid && received.status == 1 && PendingOf(context, reply.serial))
        grid->ApplyTitleReply();
    return CompleteOnly(context, received, reply.serial);
}

// ---- Notices ----

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_1& notice)
{
    CCategory11State* trade = TradeOf(context);
    if (!trade)
        return 1;
    // Notices carry the server's character ids. MapId turns them into the ids the trade state and
    // FindActor work with.
    const uint32_t requester = context.pGameState->MapId(static_cast<uint32_t>(notice.characterId));
    // The invitation is recorded before either branch, so it is already in place when the player
    // or the automatic refusal answers it.
    trade->SetInvitation(requester);
    CActor* actor = context.pGameState->FindActor(requester);
    const CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    // The player is asked only when there is a message window and the requester is a character at
    // hand with a name to show. If one of these is missing, for instance because the actor is not
    // loaded or its name is still empty, the refusal is sent instead.
    if (context.Host().HasMessageWindow() && character && character->m_Name.text[0] != 0)
        g_EventBus.Fire(kEventTradeAsked, 0);
    else
        SendAutomaticAnswer();
    return 1;
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_2& notice)
{
    // Without a game state no event goes out, not even the refusal. An answer the trade state
    // turns down fires the refusal event.
    if (CCategory11State* trade = TradeOf(context))
        Fire(trade->SetAnswer(context.pGameState->MapId(static_cast<uint32_t>(notice.characterId)), notice.result),
             kEventTradeAnswered);
    return 1;
}

// The notices that name the partner and change one thing.
template <class F>
static int PartnerNotice(S_HANDLER_CONTEXT& context, int32_t characterId, const S_EVENT_ID& success, F change)
{
    // The mapped partner id goes to the change, whose result picks the event: 0 fires the refusal,
    // another value the given success event. The change runs first, as an argument of Fire.
    if (CCategory11State* trade = TradeOf(context))
        Fire(change(*trade, context.pGameState->MapId(static_cast<uint32_t>(characterId))), success);
    return 1;
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_3& notice)
{
    // Cast before it is captured, so that amounts above 2147483647 arrive as unsigned.
    const uint32_t amount = static_cast<uint32_t>(notice.value1);
    return PartnerNotice(context, notice.characterId, kEventTradePartnerMoney,
                         [amount](CCategory11State& t, uint32_t id) { return t.SetPartnerMoney(id, amount); });
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_4& notice)
{
    S_PARTNER_ITEM item;
    item.nSlot = notice.offerSlot;
    item.nCount = notice.count;
    item.nItemId = notice.itemId;
    item.details = ShortDetailsOf(notice.values, notice.text);
    // The record is complete except for the partner's id, which is known only inside, once
    // PartnerNotice has mapped it. Capturing the item by reference works because the lambda runs
    // during this call. The 0 marks short details.
    return PartnerNotice(context, notice.partnerId, kEventTradePartnerItemShort, [&item](CCategory11State& t, uint32_t id) {
        item.nPartnerId = id;
        return t.SetPartnerItem(item, 0);
    });
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_5& notice)
{
    S_PARTNER_ITEM item;
    item.nSlot = notice.offerSlot;
    item.nCount = notice.count;
    item.nItemId = notice.itemId;
    // The same steps as in 138/4, with all 29 values and a 1 to mark the long details. Builder and
    // flag must agree, or the trade state would be told the wrong form.
    item.details = LongDetailsOf(notice.values, true, notice.text);
    return PartnerNotice(context, notice.partnerId, kEventTradePartnerItemLong, [&item](CCategory11State& t, uint32_t id) {
        item.nPartnerId = id;
        return t.SetPartnerItem(item, 1);
    });
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_6& notice)
{
    const int32_t slot = notice.value1;
    // The slot is one of the partner's offer, not of the own inventory, so it goes together with
    // the partner's id.
    return PartnerNotice(context, notice.characterId, kEventTradePartnerItemRemoved,
                         [slot](CCategory11State& t, uint32_t id) { return t.RemovePartnerItem(id, slot); });
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_7& notice)
{
    return PartnerNotice(context, notice.characterId, kEventTradePartnerLocked,
                         [](CCategory11State& t, uint32_t id) { return t.SetPartnerLocked(id); });
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_8& notice)
{
    return PartnerNotice(context, notice.characterId, kEventTradePartnerUnlocked,
                         [](CCategory11State& t, uint32_t id) { return t.SetPartnerUnlocked(id); });
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_9& notice)
{
    // The cancel of the other side. The own cancel comes in as reply 11/9 and calls CancelExchange
    // instead.
    return PartnerNotice(context, notice.characterId, kEventTradeCancelled,
                         [](CCategory11State& t, uint32_t id) { return t.OtherSideCancelled(id); });
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_10& notice)
{
    return PartnerNotice(context, notice.characterId, kEventTradePartnerConfirmed,
                         [](CCategory11State& t, uint32_t id) { return t.SetPartnerConfirmed(id); });
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_138_11& notice)
{
    CCategory11State* trade = TradeOf(context);
    if (!trade)
        return 1;
    // Asked before anything is changed: when HoldBack returns true, the handler leaves at once,
    // with no list set and no event fired.
    if (HoldBack(context.pGameState->GetFeatureStates().m_NoticeQueue, received, notice))
        return 1;
    S_OFFERED_LIST list;
    list.nOwnerId = context.pGameState->MapId(static_cast<uint32_t>(notice.ownerId));
    // Each array holds only the positions it carried; the rest stay empty.
    std::copy(notice.itemIds.values, notice.itemIds.values + std::max(0, std::min(notice.itemIds.count, 40)), list.anItemIds);
    // The four arrays run in parallel, so position i describes the same offer in each. Their
    // counts are separate and each is held to 0..40: with three item ids and two counts, the third
    // offer keeps its empty count.
    std::copy(notice.counts.values, notice.counts.values + std::max(0, std::min(notice.counts.count, 40)), list.anCounts);
    std::copy(notice.totalPrices.values,
              notice.totalPrices.values + std::max(0, std::min(notice.totalPrices.count, 40)), list.anTotalPrices);
    std::copy(notice.values.values, notice.values.values + std::max(0, std::min(notice.values.count, 40)), list.anLooks);
    // Set before the event, so that listeners find the new list in place.
    trade->SetOfferedList(list);
    g_EventBus.Fire(kEventOfferedListArrived, 0);
    return 1;
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_21&)
{
    if (CCategory11State* trade = TradeOf(context)) {
        // The event follows even if no list was open, since the result of closing is not looked
        // at.
        trade->CloseList();
        g_EventBus.Fire(kEventOfferedListClosed, 0);
    }
    return 1;
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_138_39& notice)
{
    // Tested first because the notice queue is reached through the game state. The held-back check
    // then comes before the book is touched.
    if (!context.pGameState)
        return 1;
    if (HoldBack(context.pGameState->GetFeatureStates().m_NoticeQueue, received, notice))
        return 1;
    S_SKILL_LIST_RECORD record = {};
    record.nValue = static_cast<uint32_t>(notice.value1);
    // The number of slots is that of the first list, the skill ids, held to 0..kSkillSlotCount.
    record.nCount = static_cast<uint32_t>(std::max(0, std::min(notice.list1.count, kSkillSlotCount)));
    for (int i = 0; i < kSkillSlotCount; ++i) {
        // The loop runs over all slots and tests each list against its own count, so a short list
        // is filled up with 0 and a long one is cut at the last slot. With a negative count no
        // element is read.
        record.anSkillIds[i] = i < notice.list1.count ? static_cast<uint32_t>(notice.list1.values[i]) : 0;
        record.anValues[i] = i < notice.list2.count ? static_cast<uint32_t>(notice.list2.values[i]) : 0;
        record.anEntries[i] = i < notice.list3.count ? static_cast<uint32_t>(notice.list3.values[i]) : 0;
    }
    // The record is a local of this handler, so the book must take what it needs during the call
    // and not keep the pointer.
    context.pGameState->GetSkillBook().SetSlots(&record);
    g_EventBus.Fire(kEventSkillBookArrived, 0);
    return 1;
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_41&)
{
    if (context.pGameState) {
        // Cleared before the event, so that listeners already read the empty book.
        context.pGameState->GetSkillBook().Clear();
        g_EventBus.Fire(kEventSkillBookChanged, 0);
    }
    return 1;
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_48&)
{
    // Only the event goes out. The sale list itself is not changed by this notice.
    if (context.pGameState)
        g_EventBus.Fire(kEventTradeSaleEnded, 0);
    return 1;
}

int CCategory138Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_138_51& notice)
{
    if (CTradeGrid* grid = GridOf(context)) {
        // The first argument is cut to its low 16 bits. The event follows in any case, because no
        // result of the grid is asked for.
        grid->ApplyTitleNotice(static_cast<uint16_t>(notice.value1), notice.title.text);
        g_EventBus.Fire(kEventTradeGridTitle, 0);
    }
    return 1;
}
