/*
 * Shows a notice made of caption/value rows and item icons, read from the value words and items of
 * a source. Fill formats the lines first, since their pixel width helps decide the window width,
 * then creates the rows hidden and fills those in use from the top without gaps. Item slots and
 * the OK button are placed below whatever ended up visible. OK reports straight to the hub, while
 * hovering a slot comes back to the popup, which opens the item tooltip.
 */
#include "Client/UI/Windows/InfoPopup/InfoValuesPopup.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/InfoPopup/InfoItemTooltip.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupSource.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupText.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"

#include <algorithm>
#include <cwchar>
#include <new>

namespace {

constexpr uint32_t kCodeNameTableId = 0x9E766DBEu;
constexpr uint32_t kJoinedNameTableId = 0xD12EA0A9u;
constexpr int kTitleText = 1088;
constexpr int kItemsText = 1076;
constexpr int kValueText = 1281;
constexpr int kNamedValueText = 1282;
constexpr int kSecondValueText = 1412;
constexpr int kOkText = 272;
constexpr int kSeparatorSkin = 90;
constexpr int kSlotCentreImage = 1855;
constexpr int kCaptions[CInfoValuesPopup::kLines] = {0, 1072, 1073, 1074, 1075, 0, 1177, 0};
// Formatting happens in a roomy buffer; only then is the 32-character rule applied.
constexpr size_t kFormatRoom = 256;
constexpr int kJoinedPart = 7;

// The capacity includes the terminator: 31 characters are kept, 32 give an empty text. Nothing is
// cut short, so a partial number cannot appear.
std::wstring Kept(const wchar_t* formatted)
{
    const size_t n = std::wcslen(formatted);
    return n >= size_t(CInfoValuesPopup::kLineCapacity) ? std::wstring() : std::wstring(formatted, n);
}

// The found flag tells a missing table or row from a row whose text is empty.
std::wstring RowText(const CDataTable* table, int32_t key, int col, bool* found)
{
    *found = false;
    if (table == nullptr)
        return L"";
    const int32_t k[1] = {key};
    const CTableRowRef row = table->FindRow(k);
    if (!row.IsValid())
        return L"";
    *found = true;
    return row.GetText(col);
}

CUIFrameImage* AddSeparator(CUIElement* parent, float x, float y, float w)
{
    CUIFrameImage* line = new (std::nothrow) CUIFrameImage();
    if (line == nullptr)
        return nullptr;
    parent->AddChild(line);
    line->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kSeparatorSkin));
    line->SetSize(CUIPoint(w, 2.0f));
    line->SetPosition(CUIPoint(x, y));
    return line;
}

} // namespace

int CInfoValuesPopup::CaptionOf(int line)
{
    return line >= 0 && line < kLines ? kCaptions[line] : 0;
}

// A line stays empty if its value word is 0, its name lookup fails or its text is too long. An
// empty line therefore does not mean a zero value, and Fill tests the value words instead.
void CInfoValuesPopup::MakeLines(IInfoPopupSource& source, std::wstring (&lines)[kLines])
{
    wchar_t buffer[kFormatRoom];
    for (int k = 0; k < kLines; ++k) {
        lines[k].clear();
        const int32_t value = source.GetValueWord(k);
        if (value == 0)
            continue;
        buffer[0] = 0;
        if (k == 1) {
            bool found = false;
            const std::wstring name =
                RowText(g_DataTableRegistry.GetTable(kCodeNameTableId), source.GetValueWord(0), 0, &found);
            if (!found)
                continue;
            FormatText(buffer, kFormatRoom, GetText3(kNamedValueText), value, name.c_str());
        } else if (k == 2) {
            FormatText(buffer, kFormatRoom, GetText3(kSecondValueText), value);
        } else if (k == 6) {
            const int32_t key = source.GetValueWord(5);
            if (key < 1 || key > 24)
                continue;
            bool found = false;
            const CDataTable* table = g_DataTableRegistry.GetTable(kJoinedNameTableId);
            const std::wstring first = RowText(table, key, 0, &found);
            if (!found)
                continue;
            const std::wstring second = RowText(table, key, 1, &found);
            // Names of 10 and 4 characters give 7 + 4 = 11, so the joined name has at most 14.
            const std::wstring joined = first.substr(0, kJoinedPart) + second.substr(0, kJoinedPart);
            g_awcUIText[0] = 0;
            FormatText(buffer, kFormatRoom, GetText3(kNamedValueText), value, joined.c_str());
        } else {
            FormatText(buffer, kFormatRoom, GetText3(kValueText), value);
        }
        lines[k] = Kept(buffer);
    }
}

bool CInfoValuesPopup::Fill(IInfoPopupSource& source)
{
    // Checked before the layout begins, so a missing table fails the popup with no control
    // created.
    if (g_DataTableRegistry.GetTable(kCodeNameTableId) == nullptr ||
        g_DataTableRegistry.GetTable(kJoinedNameTableId) == nullptr)
        return false;
    BeginLayout();
    const std::wstring prompt = CopyPromptText(source.GetPromptText());
    // The count indexes m_apSlots further down; the clamp keeps it within the array and turns a
    // negative count into no items.
    const int n = std::clamp<int>(source.GetItemCount(), 0, kMaxItems);
    std::wstring lines[kLines];
    MakeLines(source, lines);
    int widest = 0;
    for (const std::wstring& line : lines)
        widest = std::max(widest, TextWidth(line.c_str()));
    // Slots are 42 wide in steps of 44, with no gap after the last: six take 6 * 44 - 2 = 262.
    const int slots = n > 0 ? n * 44 - 2 : 0;
    // The 140 is the value column's left edge at 126 plus a margin of 14. Six slots ask for 262 +
    // 140 = 402.
    const int width = WindowWidth(std::max({228, 60 + PromptBlock(prompt.c_str()), std::max(widest, slots) + 140}));
    const float rowW = float(width - 28);

    if (!AddTitleBar(GetText3(kTitleText), width, 12.0f, 14.0f))
        return false;
    if (!AddPromptView(prompt.c_str(), width, 14.0f, 42.0f, false))
        return false;
    const float viewBottom = PromptBottom();
    CUIFrameImage* separators[kLines] = {};
    // Controls are made for all eight positions, hidden, because the next loop decides how many
    // are used. Index k is a position on screen here, not a value word.
    for (int k = 0; k < kLines; ++k) {
        const float y = viewBottom + 8.0f + 24.0f * float(k);
        m_apCaptions[k] = AddTextLabel(L"", 14.0f, y, rowW, true);
        m_apValues[k] = AddTextLabel(L"", 126.0f, y, rowW, false);
        separators[k] = AddSeparator(this, 12.0f, y + 14.0f + 3.0f, float(width - 24));
        if (m_apCaptions[k] == nullptr || m_apValues[k] == nullptr || separators[k] == nullptr)
            return false;
        m_apCaptions[k]->Hide();
        m_apValues[k]->Hide();
        separators[k]->Hide();
    }
    m_nShownRows = 0;
    for (int line = 0; line < kLines; ++line) {
        // The value word decides, not the text, so a line that was too long still shows its
        // caption. If only words 2 and 6 are set, captions 1073 and 1177 take rows 0 and 1.
        if (kCaptions[line] == 0 || source.GetValueWord(line) == 0)
            continue;
        const int k = m_nShownRows++;
        m_apCaptions[k]->SetText(GetText3(kCaptions[line]));
        m_apValues[k]->SetText(lines[line].c_str());
        m_apCaptions[k]->Show();
        m_apValues[k]->Show();
        separators[k]->Show();
    }

    float y;
    if (n > 0) {
        // The slots take the place of the next row. With the view ending at 100, two rows stand at
        // 108 and 132 and the slots at 156.
        y = m_nShownRows > 0 ? m_apCaptions[m_nShownRows - 1]->GetPosition().GetPixelY() + 24.0f : viewBottom + 8.0f;
        const CDataTable* items = g_DataTableRegistry.GetItemTable();
        if (items == nullptr)
            return false;
        CUILabel* caption = AddTextLabel(GetText3(kItemsText), 14.0f, y, rowW, true);
        if (caption == nullptr)
            return false;
        caption->Show();
        m_nSlots = 0;
        for (int m = 0; m < n; ++m) {
            CUIIconSlot* slot = new (std::nothrow) CUIIconSlot();
            if (slot == nullptr)
                return false;
            AddChild(slot);
            if (!slot->Create())
                return false;
            // Counted after Create succeeds, so GetSlot and PrintRects reach finished slots only.
            m_apSlots[m_nSlots++] = slot;
            const int32_t itemId = source.GetItemId(m);
            slot->SetCentreImage(kSlotCentreImage);
            slot->SetSize(CUIPoint(42.0f, 42.0f));
            slot->SetPosition(CUIPoint(126.0f + 44.0f * float(m), y));
            // Slot index and item id travel with the notice; HandleMessage reads them back as
            // words 0 and 1.
            slot->SetNotifyCommand(UI_SLOT_NOTIFY_POPUP, kCommandItemHover, m, itemId);
            slot->SetListener(this);
            if (auto* button = dynamic_cast<CUIIconButton*>(slot->GetButton())) {
                button->SetPosition(CUIPoint(1.0f, 1.0f));
                button->SetSize(CUIPoint(40.0f, 40.0f));
                button->ClearItemIcon();
                const int32_t key[1] = {itemId};
                // Id 0 or an unknown item leaves the icon cleared, but the slot is still shown and
                // keeps its place.
                const CTableRowRef row = itemId != 0 ? items->FindRow(key) : CTableRowRef();
                // Items with 0 in column 2 pass -1 as the amount, and the source is not asked for
                // one.
                if (row.IsValid())
                    button->SetItemIcon(row.GetInt(0), row.GetInt(2) != 0 ? source.GetItemAmount(m) : -1, 0, 0, false);
            }
            slot->Show();
        }
        y += 44.0f;
        CUIFrameImage* line = AddSeparator(this, 12.0f, y, float(width - 24));
        if (line == nullptr)
            return false;
        line->Show();
    } else {
        y = m_nShownRows > 0 ? separators[m_nShownRows - 1]->GetPosition().GetPixelY() + 2.0f : viewBottom;
    }

    // The listener is the hub, which is why HandleMessage has no case for this command.
    m_pOk = AddButton(GetText1(kOkText), float((width - 96) / 2), y + 6.0f, kCommandOk, Hub());
    if (m_pOk == nullptr)
        return false;
    FinishLayout(width, y + 6.0f + 24.0f + 14.0f);
    return true;
}

void CInfoValuesPopup::OnDestroy()
{
    // Zero counts make GetSlot return null and PrintRects skip the slots, before the base class
    // does its part.
    m_pOk = nullptr;
    m_nSlots = 0;
    m_nShownRows = 0;
    CInfoPopupContent::OnDestroy();
}

void CInfoValuesPopup::PrintRects() const
{
    for (int m = 0; m < m_nSlots; ++m)
        PrintMenuRect("info-prompt-slot", m, m_apSlots[m]);
    if (m_pOk != nullptr)
        PrintMenuRect("info-prompt-ok", m_pOk);
}

int CInfoValuesPopup::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == kCommandItemHover) {
        ShowInfoItemTooltip(static_cast<int32_t>(msg.anParam[0]), static_cast<int32_t>(msg.anParam[1]));
        return 1;
    }
    return CInfoPopupContent::HandleMessage(msg);
}
