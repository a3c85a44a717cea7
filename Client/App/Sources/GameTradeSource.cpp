/*
 * Translates between the trade controller's own view types and the trade grid in the game state.
 * Slots and actors are copied out into plain records, and positions are converted to the grid's
 * word pairs on the way in. The grid holds the real trade. This object adds only copies of the
 * current and pending positions, because the controller receives pointers to them, so the methods
 * that set or remove a pair update both the grid and the copy.
 */
#include "Client/App/Sources/GameTradeSource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/App/Services/GameHudPanels.h"
#include "Client/App/Services/GameSocialLookups.h"
#include "Client/Data/UserOptions.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/TradeGrid.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

#include <algorithm>
#include <cwchar>

namespace {

CGameTradeSource s_Source;

CTradeGrid& Grid()
{
    return g_GameStateTask.GetTradeGrid();
}

// The page becomes the low word and the slot the high word. GetSlot does the reverse, and the two
// must agree or FindPosition would not match positions that GetSlot gave out.
S_TRADE_WORDS WordsOf(const S_TRADE_POSITION& position)
{
    S_TRADE_WORDS words;
    words.nLow = position.nPage;
    words.nHigh = position.nSlot;
    return words;
}

bool IsInGrid(int32_t side, int32_t slot)
{
    return side >= 0 && side < CTradeGrid::kSides && slot >= 0 && slot < CTradeGrid::kSlots;
}

bool DescribeActor(const CActor* actor, S_TRADE_PLAYER& out)
{
    // Cleared before the null test, so a failed lookup leaves a default record and not the
    // previous player's data.
    out = S_TRADE_PLAYER();
    if (actor == nullptr)
        return false;
    out.nId = actor->GetId();
    out.nKind = actor->GetKind();
    CopySocialName(out.szName, S_TRADE_PLAYER::kNameUnits + 1, actor->m_Name.text, S_CHAR_NAME::kMaxUsed);
    return true;
}

} // namespace

// False means only that side or slot lies outside the grid. An empty slot returns true with
// bHasItem false, while its count, state and position are still filled in.
bool CGameTradeSource::GetSlot(int32_t side, int32_t slot, S_TRADE_SLOT_VIEW& out)
{
    out = S_TRADE_SLOT_VIEW();
    if (!IsInGrid(side, slot))
        return false;
    const S_TRADE_SLOT& s = Grid().GetSlot(side, slot);
    out.nCount = s.nCount;
    out.nState = s.nWord;
    out.position.nPage = s.words.nLow;
    out.position.nSlot = s.words.nHigh;
    // Both an item and a non-empty word pair are needed before the item's fields are shown;
    // FindPosition asks for the same two things.
    if (!s.pItem || s.words.IsEmpty())
        return true;
    const S_ITEM_INFO& item = *s.pItem;
    out.bHasItem = true;
    out.nItemId = item.nItemId;
    out.anValues[0] = item.GetCondition();
    out.anValues[1] = item.GetMaxCondition();
    out.nPrice = CTradeGrid::GetSlotPrice(s);
    // Copies a fixed number of units without looking for a terminator, so the item's name array
    // must hold at least kNameUnits. The line after it ends the text even when the name fills all
    // of them.
    std::copy(std::begin(item.szName), std::begin(item.szName) + S_TRADE_SLOT_VIEW::kNameUnits, out.szName);
    out.szName[S_TRADE_SLOT_VIEW::kNameUnits] = L'\0';
    return true;
}

int32_t CGameTradeSource::GetDisplayOrder(int32_t side, int32_t* slots)
{
    // kSlots goes along as the array's size, so the caller must provide room for that many
    // entries.
    return Grid().BuildOrder(side, slots, CTradeGrid::kSlots);
}

// Searches side by side and slot by slot, and the first match wins. An empty pair is refused at
// once, and on false side and slot keep the values they had.
bool CGameTradeSource::FindPosition(const S_TRADE_POSITION& position, int32_t& side, int32_t& slot)
{
    const S_TRADE_WORDS words = WordsOf(position);
    if (words.IsEmpty())
        return false;
    for (int32_t s = 0; s < CTradeGrid::kSides; ++s)
        for (int32_t n = 0; n < CTradeGrid::kSlots; ++n)
            if (Grid().GetSlot(s, n).words == words && Grid().GetSlot(s, n).pItem) {
                side = s;
                slot = n;
                return true;
            }
    return false;
}

void CGameTradeSource::ClearSide(int32_t side)
{
    Grid().ClearSide(side);
}

void CGameTradeSource::SetSlotState(const S_TRADE_POSITION& position, int32_t state)
{
    Grid().SetSlotState(WordsOf(position), state);
}

// The returned pointer stays valid, but the next call overwrites what it points at.
S_TRADE_POSITION* CGameTradeSource::SetCurrentPair(const S_TRADE_POSITION& position)
{
    m_Current = position;
    Grid().SetCurrentPair(WordsOf(position));
    return &m_Current;
}

// The grid chooses the index and the copy is stored under the same one. Null means the grid
// returned an index outside the kPairs entries kept here.
S_TRADE_POSITION* CGameTradeSource::AddPendingPair(const S_TRADE_POSITION& position)
{
    const int32_t n = Grid().AddPair(WordsOf(position));
    if (n < 0 || n >= kPairs)
        return nullptr;
    m_aPending[n] = position;
    return &m_aPending[n];
}

void CGameTradeSource::RemovePendingPair(const S_TRADE_POSITION& position)
{
    Grid().RemovePair(WordsOf(position));
    // Every equal copy is reset in place and nothing moves up, so pointers handed out for other
    // pending pairs still show their own positions.
    for (S_TRADE_POSITION& pair : m_aPending)
        if (pair == position)
            pair = S_TRADE_POSITION();
}

const wchar_t* CGameTradeSource::GetSaleTitle()
{
    return Grid().GetTitle();
}

void CGameTradeSource::SetSaleTitle(const wchar_t* text)
{
    Grid().SetTitle(text != nullptr ? text : L"");
}

const wchar_t* CGameTradeSource::GetOwnConfirmedTitle()
{
    const CPlayerCharacter* own = AsPlayerCharacter(g_GameStateTask.GetPlayer());
    return own != nullptr ? own->GetTitle() : L"";
}

const wchar_t* CGameTradeSource::GetOtherTitle()
{
    const CPlayerCharacter* other = AsPlayerCharacter(g_GameStateTask.FindActor(Grid().GetOtherPartyId()));
    return other != nullptr ? other->GetTitle() : L"";
}

bool CGameTradeSource::GetOwnPlayer(S_TRADE_PLAYER& out)
{
    return DescribeActor(g_GameStateTask.GetPlayer(), out);
}

bool CGameTradeSource::GetOtherPlayer(S_TRADE_PLAYER& out)
{
    const uint32_t id = Grid().GetOtherPartyId();
    // Id 0 stands for no other party and skips the lookup, in which case out is not even cleared.
    // Callers should read out only after true; GetSelectedTarget behaves the same way.
    return id != 0 && DescribeActor(g_GameStateTask.FindActor(id), out);
}

bool CGameTradeSource::GetSelectedTarget(S_TRADE_PLAYER& out)
{
    const int32_t id = g_GameStateTask.GetTargetId(0);
    return id != 0 && DescribeActor(g_GameStateTask.FindActor(static_cast<uint32_t>(id)), out);
}

uint32_t CGameTradeSource::GetOwnFlags()
{
    const CActor* own = g_GameStateTask.GetPlayer();
    return own != nullptr ? own->m_nFlags : 0;
}

bool CGameTradeSource::IsHudPanelVisible(int32_t panelId)
{
    return CGameHudPanels::IsPanelShown(panelId);
}

std::unique_ptr<ITooltipItemRecord> CGameTradeSource::MakeTooltipRecord(int32_t side, int32_t slot)
{
    if (!IsInGrid(side, slot))
        return nullptr;
    const S_TRADE_SLOT& s = Grid().GetSlot(side, slot);
    if (!s.pItem)
        return nullptr;
    // Only the item id is passed on, so the condition and the count of this particular slot do not
    // reach the record.
    return GetTooltipSources().CreateRecord(static_cast<uint32_t>(s.pItem->nItemId));
}

int CGameTradeSource::GetTooltipCompare()
{
    return g_UserOptions.OptionBytes[CTooltipPopup::kTooltipCompareOption];
}

void InstallGameTradeSource()
{
    SetTradeControllerSource(&s_Source);
}

void RemoveGameTradeSource()
{
    SetTradeControllerSource(nullptr);
}
