/*
 * Turns the received entries into a two-column list with headers and one or two buttons, sized by
 * the texts it shows. Fill picks the table row for the list kind, loads the rows into m_Source
 * while measuring them, then builds title, prompt, headers, list and buttons downwards, each
 * placed from the one above. A chosen row and the OK button both reach HandleMessage as the same
 * command, which reads the entry's value from the source in force and hands it to the hub.
 */
#include "Client/UI/Windows/InfoPopup/InfoListPopup.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupSource.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupText.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

// The values follow the order of S_LIST_KIND. The last row, kind 3, has two columns, title text
// 1046, header texts 1047 and 1048, 8 visible rows, minimum widths 4 and 10, two buttons, the name
// in column 1 and the value in column 0.
constexpr CInfoListPopup::S_LIST_KIND kListKinds[4] = {
    {2, 829, {830, 1008}, 4, {10, 2}, 2, 0, 1},
    {2, 829, {830, 1008}, 8, {10, 2}, 1, 0, 1},
    {2, 829, {830, 1008}, 8, {10, 2}, 2, 0, 1},
    {2, 1046, {1047, 1048}, 8, {4, 10}, 2, 1, 0},
};
// The data source's column settings, the same for every list kind.
constexpr int32_t kColumnKinds[2] = {0, 0};
constexpr int32_t kColumnCapacities[2] = {256, 256};

constexpr uint32_t kOrderTableId = 0xC36D023Fu;
constexpr int32_t kCodeMask = 0xFF00;
constexpr int32_t kKeyMask = 0xFF;
constexpr int kListSkin = 127;
constexpr int kHoverSkin = 78;
constexpr int kSelectionSkin = 79;
constexpr int kListBackgroundSkin = 128;
constexpr int kOkText = 0;
constexpr int kRowChosenNotify = 2;
constexpr int kRowAgainNotify = 16;

} // namespace

const CInfoListPopup::S_LIST_KIND* CInfoListPopup::FindListKind(int32_t listKind)
{
    return listKind >= 0 && listKind < 4 ? &kListKinds[listKind] : nullptr;
}

// Kinds 1 and 2 grade the value: 299 gives text 1011, 300 to 399 text 1010 and 400 text 1009. Kind
// 3 uses the value as a key into the order table, and a missing table or row gives an empty text.
// Kind 0 has no value text, so its second column is empty under its header.
std::wstring CInfoListPopup::ValueText(int32_t listKind, int32_t value)
{
    switch (listKind) {
    case 1:
    case 2:
        return GetText3(value > 399 ? 1009 : (value < 300 ? 1011 : 1010));
    case 3: {
        const CDataTable* table = g_DataTableRegistry.GetTable(kOrderTableId);
        if (table == nullptr)
            return L"";
        const int32_t key[1] = {value};
        const CTableRowRef row = table->FindRow(key);
        return row.IsValid() ? row.GetText(0) : L"";
    }
    default:
        return L"";
    }
}

bool CInfoListPopup::Fill(IInfoPopupSource& source)
{
    m_nListKind = source.GetListKind();
    const S_LIST_KIND* kind = FindListKind(m_nListKind);
    if (kind == nullptr)
        return false;
    BeginLayout();
    const std::wstring prompt = CopyPromptText(source.GetPromptText());
    // A negative count is taken as an empty list; the popup is still built, with its headers and
    // buttons.
    const int count = std::max(0, source.GetListCount());

    // The rows first: their texts decide the column widths.
    m_Source.Setup(m_nListKind, kColumnKinds, kColumnCapacities);
    int widths[2] = {0, 0};
    for (int i = 0; i < count; ++i) {
        const std::wstring name = CopyPromptText(source.GetListText(i));
        // Kind 3 reads each entry twice with different masks: 0xFF for the key that finds the
        // value text, and 0xFF00 for the value stored with the row.
        const int32_t key = source.GetListValue(i, m_nListKind == 3 ? kKeyMask : 0);
        const std::wstring value = ValueText(m_nListKind, key);
        widths[kind->nNameColumn] = std::max(widths[kind->nNameColumn], TextWidth(name.c_str()));
        if (kind->nColumns == 2)
            widths[kind->nValueColumn] = std::max(widths[kind->nValueColumn], TextWidth(value.c_str()));
        const wchar_t* cells[2] = {};
        cells[kind->nNameColumn] = name.c_str();
        cells[kind->nValueColumn] = kind->nColumns == 2 ? value.c_str() : L"";
        m_Source.AddRow(cells[0], cells[1], m_nListKind == 3 ? source.GetListValue(i, kCodeMask) : 0);
    }
    for (int i = 0; i < 2; ++i) {
        // The header text and the table's minimum widen the column too: minimums of 10 and 2 mean
        // at least 140 and 28 pixels, even without entries.
        widths[i] = std::max(widths[i], TextWidth(GetText3(kind->anHeaderTexts[i])));
        widths[i] = std::max(widths[i], kind->anMinimumWidths[i] * 14);
        m_anWidths[i] = widths[i];
    }
    // Columns of 140 and 28 give 14 + 140 + 28 + 32 = 214.
    const int listW = std::max(kind->nColumns - 1, 0) * 14 + widths[0] + widths[1] + 32;
    // A row takes 22 plus a gap of 2, and the margins take 6 above and 6 below: 4 rows give 108, 8
    // rows give 204.
    const float listH = float(kind->nVisibleRows * 24 + 12);
    // The 28 is the 14 left free on each side of the list, which is later made width - 28 wide.
    const int width = std::max(60 + PromptBlock(prompt.c_str()), 28 + Round14(listW));

    if (!AddTitleBar(GetText3(kind->nTitleText), width, 12.0f, 14.0f))
        return false;
    if (!AddPromptView(prompt.c_str(), width, 14.0f, 42.0f, false))
        return false;
    const float viewBottom = PromptBottom();
    float headerX = 22.0f;
    for (int i = 0; i < kind->nColumns; ++i) {
        CUILabel* header =
            AddTextLabel(GetText3(kind->anHeaderTexts[i]), headerX, viewBottom + 6.0f, float(widths[i]), true);
        if (header == nullptr)
            return false;
        header->Show();
        // The step of width + 14 is the same as for the list's columns below; both must change
        // together or the headers drift off their columns.
        headerX += float(widths[i] + 14);
    }

    CUIListView* list = new (std::nothrow) CUIListView();
    if (list == nullptr)
        return false;
    AddChild(list);
    if (!list->Create())
        return false;
    m_pList = list;
    list->AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET);
    list->SetControlStateBits(UI_LIST_BACKGROUND | UI_LIST_SEPARATORS, true);
    list->SetMargins(6.0f, 6.0f, 6.0f, 6.0f);
    list->SetRowInsetLeft(6.0f);
    list->SetRowInsetRight(24.0f);
    list->SetRowHeight(22.0f);
    list->SetRowGap(2.0f);
    list->SetTextSize(kTextSize);
    list->SetDataSource(&m_Source);
    list->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kListSkin));
    list->SetHoverFrame(g_UIImageTable.GetFrameSkin(kHoverSkin));
    list->SetSelectionFrame(g_UIImageTable.GetFrameSkin(kSelectionSkin));
    list->SetFrameSkin(g_UIImageTable.GetFrameSkin(kListBackgroundSkin));
    // Both row notices send the command of the OK button, so one branch in HandleMessage serves
    // all three.
    list->SetNotifyCommand(kRowChosenNotify, kCommandChosen);
    list->SetNotifyCommand(kRowAgainNotify, kCommandChosen);
    list->SetListener(this);
    float xs[2], ws[2];
    float x = 0.0f;
    for (int i = 0; i < 2; ++i) {
        xs[i] = x;
        ws[i] = float(14 + widths[i]);
        x += ws[i];
    }
    list->SetColumns(kind->nColumns, xs, ws, 8.0f);
    list->SetSize(CUIPoint(float(width - 28), listH));
    list->SetPosition(CUIPoint(14.0f, viewBottom + 26.0f));
    AddToTabOrder(list);
    list->Show();

    const float buttonY = viewBottom + 26.0f + listH + 6.0f;
    // Only kind 1 has a single button; it switches the notice queue off, while the other kinds
    // switch it on. The queue is set only when its state differs.
    if (kind->nButtons == 1) {
        m_pOk = AddButton(GetText1(kOkText), float((width - 96) / 2), buttonY, kCommandChosen, this);
        if (m_pOk == nullptr)
            return false;
        if (source.IsNoticeQueueActive())
            source.SetNoticeQueueActive(false);
    } else {
        // The two buttons are centred as a block of 196: at a width of 420 OK starts at 112 and
        // Cancel at 212.
        const float okX = float((width - 196) / 2);
        m_pOk = AddButton(GetText1(kOkText), okX, buttonY, kCommandChosen, this);
        m_pCancel = AddCancelButton(okX + 100.0f, buttonY);
        if (m_pOk == nullptr || m_pCancel == nullptr)
            return false;
        if (!source.IsNoticeQueueActive())
            source.SetNoticeQueueActive(true);
    }
    FinishLayout(width, buttonY + 24.0f + 14.0f);
    return true;
}

// The list view keeps a plain pointer to the member source: it is taken back first.
void CInfoListPopup::Reset()
{
    if (m_pList != nullptr)
        m_pList->SetDataSource(nullptr);
    m_pList = nullptr;
    m_pOk = nullptr;
    m_pCancel = nullptr;
}

void CInfoListPopup::PrintRects() const
{
    if (m_pList != nullptr) {
        // No more rows are printed than the list shows at once: 10 entries of kind 0 give 4 rows.
        const int rows = std::min<int>(m_pList->GetItemCount(), FindListKind(m_nListKind)->nVisibleRows);
        for (int r = 0; r < rows; ++r)
            PrintMenuRectPart(("info-prompt-row-" + std::to_string(r)).c_str(), m_pList, 6.0f, m_pList->RowTop(r),
                              m_pList->GetClientSize().GetPixelX(), m_pList->GetRowHeight());
    }
    if (m_pOk != nullptr)
        PrintMenuRect("info-prompt-ok", m_pOk);
    if (m_pCancel != nullptr)
        PrintMenuRect("info-prompt-cancel", m_pCancel);
}

int CInfoListPopup::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == kCommandChosen) {
        // The answer is the received entry's value of the chosen row (rows stand in entry
        // order); the source's row value only picks the row's colour.
        const int32_t row = m_pList != nullptr ? m_pList->GetSelectedRow() : -1;
        // Without a list or a selected row the hub gets 0, and the message still counts as
        // handled. The row number is used as the entry index, so the source must still hold the
        // entries that Fill read.
        HandToHub(msg, row >= 0 ? GetInfoPopupSource().GetListValue(row, kCodeMask) : 0);
        return 1;
    }
    return CInfoPopupContent::HandleMessage(msg);
}
