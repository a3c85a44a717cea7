/*
 * Builds the tooltip body for an item that carries a skill: a frame with header labels and, below
 * them, a panel holding a caption and a skill card. Create() makes these controls once and has to
 * come first; the bodies then refill, show or hide the same ones for each item. Given an item
 * record, the texts come from the data tables, the skill id and level from the record, and the
 * tooltip mode option picks the body. A running y passed down the header decides the frame's
 * height.
 */
#include "Client/UI/Windows/Tooltip/SkillTooltipWindow.h"

#include "Client/Base/TaskAddresses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/TextTables.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/Tooltip/ItemTooltipLocal.h"
#include "Client/UI/Windows/Popups/PopupGameSource.h"
#include "Client/UI/Windows/Popups/SkillInfoCard.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kFrameSkin = 160;
constexpr uint32_t kFrameStyleSet = 0x20;
constexpr uint32_t kFrameStyleCleared = 0x2;

float Height(const CUIElement* e)
{
    return e != nullptr ? e->GetSize().GetPixelY() : 0.0f;
}

float Width(const CUIElement* e)
{
    return e != nullptr ? e->GetSize().GetPixelX() : 0.0f;
}

} // namespace

// The strings are not in code order: code 3 gives kStrings[1], which is 6. The 0 returned for
// other codes makes FillHeader() hide the line.
int CSkillTooltipWindow::GetRestrictionString(int32_t code)
{
    static const int kStrings[6] = {2, 6, 4, 3, 7, 8};
    return code >= 2 && code <= 7 ? kStrings[code - 2] : 0;
}

CSkillTooltipWindow::CSkillTooltipWindow() = default;

CSkillTooltipWindow::~CSkillTooltipWindow() = default;

CUIElement* CSkillTooltipWindow::GetFrame()
{
    return m_pFrame;
}

CUIElement* CSkillTooltipWindow::GetTitleLabel()
{
    return m_pTitle;
}

// The labels take the item tooltip's colours (itemtip), as its header lines do.
CUILabel* CSkillTooltipWindow::AddLabel(const CColor32& colour)
{
    // Needs m_pFrame, so Create() calls this only once the frame exists. A failed allocation
    // leaves null in the label's member, which is why FillHeader() tests each label before using
    // it.
    auto* label = new (std::nothrow) CUILabel();
    if (label == nullptr)
        return nullptr;
    m_pFrame->AddChild(label);
    label->SetTextSize(m_fFontSize);
    label->SetTextColour(colour);
    return label;
}

int CSkillTooltipWindow::Create(const wchar_t* title, int32_t windowId, float fontSize)
{
    RemoveStyle(kFrameStyleCleared);
    m_fFontSize = fontSize;
    m_pFrame = new (std::nothrow) CUIWindow(kTaskClassPanel, windowId);
    if (m_pFrame == nullptr)
        return 0;
    AddChild(m_pFrame);
    // The frame window draws skin 160 as its overlay, as the item tooltip's frame does.
    m_pFrame->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kFrameSkin));
    m_pFrame->AddStyle(kFrameStyleSet);
    m_pFrame->RemoveStyle(kFrameStyleCleared);
    m_pFrame->SetPosition(CUIPoint(0, 0));
    m_pFrame->Show();
    m_pTitle = AddLabel(itemtip::kLightBlue);
    if (m_pTitle != nullptr) {
        m_pTitle->SetTextSize(14.0f);
        m_pTitle->SetText(title);
        m_pTitle->SetPosition(CUIPoint(8, -16));
    }
    m_pSubtitle = AddLabel(itemtip::kGreen);
    m_pName = AddLabel(itemtip::kWhite);
    m_pCategory = AddLabel(itemtip::kWhite);
    m_pRestriction = AddLabel(itemtip::kBlue);
    m_pSkillPanel = new (std::nothrow) CUIControl();
    if (m_pSkillPanel != nullptr) {
        m_pFrame->AddChild(m_pSkillPanel);
        m_pSkillPanel->RemoveStyle(kFrameStyleCleared);
        m_pSkillPanel->SetSize(CUIPoint(0, 0));
        m_pSkillPanel->Show();
        m_pSkillCaption = new (std::nothrow) CUILabel();
        if (m_pSkillCaption != nullptr) {
            m_pSkillPanel->AddChild(m_pSkillCaption);
            m_pSkillCaption->SetTextSize(m_fFontSize);
            m_pSkillCaption->SetTextColour(itemtip::kCyan);
            m_pSkillCaption->SetText(GetText3(kSkillCaptionText));
            m_pSkillCaption->FitToText();
            m_pSkillCaption->SetPosition(CUIPoint(8, 0));
        }
        m_pCard = new (std::nothrow) CSkillInfoCard();
        if (m_pCard != nullptr) {
            m_pSkillPanel->AddChild(m_pCard);
            if (m_pCard->Build() == 0) {
                // A card that cannot be built is dropped: the window shows the header alone.
                m_pSkillPanel->RemoveChild(m_pCard);
                // The member has to become null after the card is detached and destroyed, because
                // BuildDetailedBody() tests it to decide whether there is a card to fill.
                m_pCard->Destroy();
                m_pCard = nullptr;
            } else {
                // A reset copy of the card's own skin replaces both its overlay and its frame
                // skin, so the card does not keep its own frame inside the tooltip's.
                S_UI_FRAME_SKIN empty = m_pCard->GetFrameSkin();
                empty.Reset();
                m_pCard->SetOverlaySkin(empty);
                m_pCard->SetFrameSkin(empty);
                const float captionY = m_pSkillCaption != nullptr ? m_pSkillCaption->GetPosition().GetPixelY() : 0.0f;
                m_pCard->SetPosition(CUIPoint(0, captionY + 14 - 6));
            }
        }
    }
    return 1;
}

void CSkillTooltipWindow::Draw()
{
    // As the item tooltip's window: the control's own frame skin when it has one; the frame
    // window draws its skin itself.
    const S_UI_FRAME_SKIN& skin = GetOverlaySkin();
    if (skin.IsValid())
        DrawFrameSkin(skin, CUIPoint(0.0f, 0.0f), GetSize(), CColor32(255, 255, 255, 255));
}

void CSkillTooltipWindow::ShowSkillPart(bool shown)
{
    if (m_pSkillPanel != nullptr)
        m_pSkillPanel->SetVisible(shown);
    if (m_pSkillCaption != nullptr)
        m_pSkillCaption->SetVisible(shown);
}

float CSkillTooltipWindow::FillHeader(const S_SKILL_ITEM& item, float& w, float y)
{
    // The item tooltip's header without its flag line: the subtitle on its own line, the name
    // with the category beside it, then the restriction line when the item has one.
    float x = kMargin;
    // y is captured by reference, so each call places its label at the y reached so far. The text
    // is fitted here because the label's width and height are read right after the call.
    auto place = [&](CUILabel* label, const wchar_t* text, float at) {
        label->SetText(text);
        label->FitToText();
        label->SetPosition(CUIPoint(at, y));
        label->Show();
    };
    if (m_pSubtitle != nullptr) {
        wchar_t subtitle[kSubtitleUnits + 1];
        itemtip::CopyCut(subtitle, kSubtitleUnits + 1, item.pszSubtitle);
        place(m_pSubtitle, subtitle, x);
        w = std::max(w, Width(m_pSubtitle));
        y += Height(m_pSubtitle) + 2;
    }
    float nameHeight = 0.0f;
    if (m_pName != nullptr) {
        wchar_t name[kShortTextUnits + 1];
        itemtip::CopyCut(name, kShortTextUnits + 1, item.pszName);
        place(m_pName, name, m_pSubtitle != nullptr ? m_pSubtitle->GetPosition().GetPixelX() : x);
        w = std::max(w, Width(m_pName));
        // x now marks where the category starts: a name 100 wide gives 8 + 100 + 14 = 122. Without
        // a name label the category starts at the margin.
        x += Width(m_pName) + 14;
        nameHeight = Height(m_pName);
    }
    if (m_pCategory != nullptr) {
        wchar_t categoryName[kShortTextUnits + 1];
        itemtip::CopyCut(categoryName, kShortTextUnits + 1, item.pszCategory);
        wchar_t category[UI_TEXT_CAPACITY];
        FormatText(category, GetText3(kCategoryText), static_cast<const wchar_t*>(categoryName));
        place(m_pCategory, category, x);
        w = std::max(w, x + Width(m_pCategory));
    }
    x = kMargin;
    // Only the name's height moves y, as the category shares its line. With labels 14 high and y
    // starting at 8, the subtitle leads to 8 + 14 + 2 = 24 and this line to 24 + 14 + 4 = 42.
    y += nameHeight + 4;
    if (m_pRestriction != nullptr) {
        const int restriction = GetRestrictionString(item.nRestriction);
        if (restriction != 0) {
            place(m_pRestriction, GetListText3(kRestrictionList, restriction), x);
            w = std::max(w, Width(m_pRestriction));
            y += Height(m_pRestriction) + 4;
        } else {
            // The label is reused, so the restriction of an earlier item has to be hidden here.
            m_pRestriction->Hide();
        }
    }
    return y;
}

void CSkillTooltipWindow::BuildBody(const ITooltipItemRecord& record)
{
    // These strings own the text that item points into, so they have to live until the BuildBody()
    // call below has returned.
    std::wstring texts[3];
    S_SKILL_ITEM item = ReadSkillItem(record.GetItemId(), texts);
    // The skill and its level are the record's (columns 7 and 8), which the server's details may
    // have changed from the item table's: the popup checked the same skill before building.
    item.nSkillId = record.GetSkillId();
    item.nSkillLevel = static_cast<uint8_t>(record.GetColumn(kSkillLevelColumn));
    BuildBody(item);
}

void CSkillTooltipWindow::BuildBody(const S_SKILL_ITEM& item)
{
    // Mode 0 and values above 3 build nothing and leave the window as it was;
    // CTooltipPopup::ShowTooltip() already returns on mode 0.
    switch (g_UserOptions.OptionBytes[CTooltipPopup::kTooltipModeOption]) {
    case 1: BuildNameOnly(item); break;
    case 2: BuildBasicBody(item); break;
    case 3: BuildDetailedBody(item); break;
    default: break;
    }
}

void CSkillTooltipWindow::BuildNameOnly(const S_SKILL_ITEM& item)
{
    if (m_pFrame == nullptr || m_pName == nullptr)
        return;
    std::wstring name = item.pszName != nullptr ? item.pszName : L"";
    // A name of more than 1023 units is dropped whole instead of being cut.
    if (name.size() > size_t(kMaxNameChars))
        name.clear();
    m_pName->SetText(name.c_str());
    m_pName->FitToText();
    m_pName->SetPosition(CUIPoint(8, 8));
    m_pName->Show();
    for (CUIElement* e : {static_cast<CUIElement*>(m_pTitle), static_cast<CUIElement*>(m_pSubtitle),
                          static_cast<CUIElement*>(m_pRestriction), static_cast<CUIElement*>(m_pCategory)})
        if (e != nullptr)
            e->Hide();
    ShowSkillPart(false);
    // Leaves 8 on each side: a name of 100 by 14 gives a frame of 116 by 30.
    m_pFrame->SetSize(CUIPoint(m_pName->GetSize().GetPixelX() + 16, Height(m_pName) + 16));
}

void CSkillTooltipWindow::BuildBasicBody(const S_SKILL_ITEM& item)
{
    if (m_pFrame == nullptr)
        return;
    float w = 0.0f;
    const float y = FillHeader(item, w, kMargin);
    ShowSkillPart(false);
    // The width is fixed at 286 whatever the lines measure; only the height follows the header, so
    // a returned y of 42 gives 46.
    m_pFrame->SetSize(CUIPoint(kWidth, y + 4));
}

void CSkillTooltipWindow::BuildDetailedBody(const S_SKILL_ITEM& item)
{
    // Without a book, a record for the skill or a frame, the method returns before it changes any
    // control. The frame then keeps its size, which is zero when ShowTooltip() has just reset it.
    const CSkillBook* book = GetPopupGameSource().GetSkillBook();
    const CSkillRecord* record = book != nullptr ? book->FindSkill(item.nSkillId) : nullptr;
    if (record == nullptr || m_pFrame == nullptr)
        return;
    float width = 0.0f;
    float y = FillHeader(item, width, kMargin);
    if (m_pSkillPanel != nullptr) {
        m_pSkillPanel->SetPosition(CUIPoint(0, y));
        ShowSkillPart(true);
        width = std::max(width, 8.0f + m_pSkillPanel->GetSize().GetPixelX());
        float cardHeight = 0.0f;
        // The card adds to the panel's height only when ShowSkillDetails() reports success;
        // otherwise the caption alone counts.
        if (m_pCard != nullptr && m_pCard->ShowSkillDetails(record, item.nSkillLevel) != 0) {
            m_pCard->Show();
            cardHeight = Height(m_pCard);
        }
        m_pSkillPanel->SetSize(CUIPoint(std::max(width, CSkillInfoCard::kWidth), Height(m_pSkillCaption) + cardHeight));
        y += Height(m_pSkillPanel);
    }
    m_pFrame->SetSize(CUIPoint(kWidth, y + 4));
}

// The returned item points into texts, which the caller owns: its pointers hold only while those
// strings live and stay unchanged.
S_SKILL_ITEM ReadSkillItem(uint32_t itemId, std::wstring (&texts)[3])
{
    S_SKILL_ITEM item;
    const int32_t key[1] = {static_cast<int32_t>(itemId)};
    const CDataTable* items = g_DataTableRegistry.GetItemTable();
    // The key has one element, so a table is searched only when it has exactly one key column;
    // otherwise an empty row reference is used. The lookups below follow the same rule.
    const CTableRowRef row = items != nullptr && items->GetKeyColumnCount() == 1 ? items->FindRow(key) : CTableRowRef();
    item.nRestriction = row.GetByte(4);
    const CDataTable* textTable = g_DataTableRegistry.GetItemTextTable();
    const CTableRowRef text =
        textTable != nullptr && textTable->GetKeyColumnCount() == 1 ? textTable->FindRow(key) : CTableRowRef();
    texts[0] = text.GetText(0);
    texts[1] = text.GetText(2);
    const int32_t kindKey[1] = {row.GetInt(1)};
    const CDataTable* kinds = g_DataTableRegistry.GetItemKindNameTable();
    // Column 1 of the item's row is the key here. Testing row.IsValid() keeps an item that was not
    // found from being given the name of some kind.
    const CTableRowRef kind =
        kinds != nullptr && kinds->GetKeyColumnCount() == 1 && row.IsValid() ? kinds->FindRow(kindKey) : CTableRowRef();
    texts[2] = kind.GetText(0);
    // Taken after the last assignment to texts, since assigning to a string can move its buffer.
    item.pszName = texts[0].c_str();
    item.pszSubtitle = texts[1].c_str();
    item.pszCategory = texts[2].c_str();
    return item;
}
