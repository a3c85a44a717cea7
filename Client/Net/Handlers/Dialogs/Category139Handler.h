#pragma once
// The notices of category 139: server prompts, the marker board and a few single values. Each
// first asks the game state's deferred notice queue whether it must wait behind an open prompt;
// a notice that goes on fills the category-12 state, its list or the small states and fires its
// event of group 19 (event 1 when it could not be applied).
#include "Client/Base/EventIds.h"
#include "Client/GameState/Dialogs/Category12Entry.h"
#include "Client/GameState/Dialogs/Category12List.h"
#include "Client/Net/Handlers/DeferredNotices.h"
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category139.h"

class CGameStateTask;

// Texts of text table 3 shown with an entry's name as an information line.
constexpr int kEntryAddedText = 1450;
constexpr int kEntryDetailedText = 1451;
constexpr int kEntryFinishedText = 1452;
constexpr int kEntryRemovedText = 1453;

// An entry's details and the board's rows as the category-12 state takes them; the rows' count
// is returned (at most the board's 64).
S_CATEGORY12_DETAIL ToCategory12Detail(const S_MARKER_DETAIL& detail, bool withPairs);
int ToCategory12Rows(const S_MARKER_BOARD& board, S_CATEGORY12_ROW (&rows)[kMarkerBoardCapacity]);

// Shows a text of text table 3 formatted with a name as an information line.
void ShowEntryText(int textId, const wchar_t* name);
// The entry of the id leaves the board with text 1453; false when no entry had the id.
bool DropCategory12Entry(CGameStateTask& gameState, int32_t id);

struct CCategory139Handler
{
    template <class R>
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, R& notice)
    {
        if (!context.pGameState)
            return 1;
        CGameStateTask& gameState = *context.pGameState;
        if (HoldBack(NoticeQueue(gameState), received, notice))
            return 1;
        Finish(Apply(gameState, notice), EventOf(received.id));
        return 1;
    }

    // Each returns false when the notice could not be applied.
    static bool Apply(CGameStateTask& g, const S_NTF_139_1& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_2& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_3& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_9& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_10& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_11& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_12& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_13& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_14& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_15& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_16& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_17& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_18& n);
    template <uint8_t I>
    static bool Apply(CGameStateTask& g, const S_NTF_139_POINT<I>& n);
    template <uint8_t I>
    static bool Apply(CGameStateTask& g, const S_NTF_139_AREA<I>& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_27& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_28& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_29& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_30& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_31& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_32& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_33& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_34& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_35& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_36& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_37& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_38& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_39& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_40& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_42& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_43& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_44& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_45& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_46& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_49& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_51& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_52& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_53& n);
    static bool Apply(CGameStateTask& g, const S_NTF_139_54& n);

private:
    static CDeferredNoticeQueue& NoticeQueue(CGameStateTask& gameState);
    // The success event of a notice id; the notices that fire their own (16, 17, 39) have none.
    static const S_EVENT_ID* EventOf(int id);
    static void Finish(bool applied, const S_EVENT_ID* event);
};
