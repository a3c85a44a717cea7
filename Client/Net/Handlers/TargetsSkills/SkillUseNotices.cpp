/*
 * Tells the own local player by a system line that a code's flag went on or off, then passes the
 * notice to the category handler and returns its result.
 */
#include "Client/Net/Handlers/TargetsSkills/SkillUseNotices.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIController.h"

#include <string>

namespace {

// The text of the flag with the code's name from its data row; nothing without the row.
void ShowCodeFlagText(int32_t code, uint8_t flag)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kCodeTextTableId);
    // A missing table yields an empty row reference, so the one validity check below covers both a
    // missing table and an unknown code.
    const CTableRowRef row = table ? table->FindRow(&code) : CTableRowRef{};
    if (!row.IsValid())
        return;
    const std::wstring name = row.GetText(0);
    const wchar_t* format = GetText3(flag != 0 ? kCodeFlagOnText : kCodeFlagOffText);
    FormatText(g_awcUIText, format ? format : L"", name.c_str());
    CUIController::ShowInfo(g_awcUIText, 1);
}

} // namespace

int CSkillUseNotices::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_150_65& notice)
{
    if (!context.pGameState)
        return 0;
    if (context.OwnLocalPlayer())
        ShowCodeFlagText(notice.code, notice.flag);
    // Runs whether or not a line was shown.
    return CCategory150Handler::Handle(*context.pGameState, notice);
}
