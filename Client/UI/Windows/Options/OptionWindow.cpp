/*
 * Runs a tabbed option window whose pages edit one part of the live block g_UserOptions, while a
 * backup keeps the values a cancel returns to. Build creates tabs, buttons and pages; after that
 * they report by message, and HandleMessage turns their commands into calls. Show takes the
 * snapshot, Apply commits the pages and takes it again, and Hide copies it back and rebinds the
 * pages. So hiding without Apply undoes live changes, and hiding right after Apply copies back
 * equal values.
 */
#include "Client/UI/Windows/Options/OptionWindow.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"
#include "Client/UI/Windows/Options/OptionControls.h"
#include "Client/UI/Windows/Options/OptionListWindow.h"
#include "Client/UI/Windows/Options/OptionPage.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr int kOverlaySkin = 129;
constexpr int kBackgroundSkin = 130;
constexpr int kTabAreaSkin = 126;
// Three skins serve four tab states: Build passes the first one again as the fourth.
constexpr int kTabSkins[3] = {106, 121, 122};
constexpr int kTabCaptionList = 143;
constexpr uint32_t kTabColour = 0xFFC0C0C0u;
constexpr uint32_t kTabCheckedColour = 0xFFFFDB83u;
// The help balloon's texts (text table 3) of the two option windows.
constexpr int kGeneralHelpText = 204;
constexpr int kDisplayHelpText = 205;

// The page-0 presets: bytes 0..4 and whether row 2 is disabled.
struct S_PAGE0_PRESET {
    uint8_t abBytes[5];
};
// Indexed by preset number minus one. The presets differ in rows 0 and 1 alone: 1 and 1, 0 and 0,
// 1 and 0.
constexpr S_PAGE0_PRESET kPresets[3] = {{{1, 1, 2, 1, 1}}, {{0, 0, 2, 1, 1}}, {{1, 0, 2, 1, 1}}};

} // namespace

// The kind picks a run of the nine pages: 0 to 4, or for the other kinds 5 to 8. The backup stays
// the caller's and must outlive the window, because Show, Apply and Hide use it.
COptionWindow::COptionWindow(S_TASK_ADDRESS address, int32_t kind, S_USER_OPTIONS* backup)
    : CUIWindow(address), m_nKind(kind), m_nPageCount(kind == KIND_GENERAL ? 5 : 4),
      m_nFirstPage(kind == KIND_GENERAL ? 0 : 5), m_pBackup(backup)
{
}

COptionWindow::~COptionWindow() = default;

// Returns null when the allocation fails, which Build turns into its own failure. The buttons
// share one row: 450 plus a height of 24 ends at 474, inside the window height of 486.
CUITextButton* COptionWindow::AddButton(int textId, float x, int32_t command)
{
    CUITextButton* pButton = new (std::nothrow) CUITextButton();
    if (pButton == nullptr)
        return nullptr;
    AddChild(pButton);
    pButton->SetCaption(GetText1(textId));
    pButton->SetSize(CUIPoint(108.0f, 24.0f));
    pButton->SetPosition(CUIPoint(x, 450.0f));
    pButton->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, command);
    AddToTabOrder(pButton);
    pButton->Show();
    return pButton;
}

bool COptionWindow::Build()
{
    const CUIImageTable& table = g_UIImageTable;
    SetOverlaySkin(table.GetFrameSkin(kOverlaySkin));
    SetFrameSkin(table.GetFrameSkin(kBackgroundSkin));
    SetHeaderImage(table.GetImage(m_nKind == KIND_GENERAL ? 1848 : 1849));
    SetHelpText(GetText3(m_nKind == KIND_GENERAL ? kGeneralHelpText : kDisplayHelpText));
    SetSize(CUIPoint(kWidth, kHeight));

    m_pTabs = new (std::nothrow) CUIRadioGroup();
    if (m_pTabs == nullptr)
        return false;
    AddChild(m_pTabs);
    m_pTabs->SetPosition(CUIPoint(14.0f, 40.0f));
    m_pTabs->SetSize(CUIPoint(692.0f, 404.0f));
    m_pTabs->SetFrameSkin(table.GetFrameSkin(kTabAreaSkin));
    // Captions follow the page number, so the display kinds start at list entry 5. The fifth tab
    // spans 544 to 676, within the group's width of 692.
    for (int i = 0; i < m_nPageCount; ++i) {
        CUIRadioButton* pTab = m_pTabs->CreateButton(GetListText1(kTabCaptionList, m_nFirstPage + i));
        if (pTab == nullptr)
            return false;
        pTab->SetCaptionMode(UI_CAPTION_INSIDE);
        pTab->SetStateSkins(table.GetFrameSkin(kTabSkins[0]), table.GetFrameSkin(kTabSkins[1]),
                            table.GetFrameSkin(kTabSkins[2]), table.GetFrameSkin(kTabSkins[0]));
        const CColor32 normal = CColor32::FromArgb(kTabColour);
        const CColor32 checked = CColor32::FromArgb(kTabCheckedColour);
        pTab->SetStateColours(normal, normal, checked, normal);
        pTab->SetSize(CUIPoint(132.0f, 24.0f));
        pTab->SetPosition(CUIPoint(16.0f + 132.0f * float(i), 1.0f));
        pTab->Show();
    }
    m_pTabs->SetListener(this);
    m_pTabs->SetNotifyCommand(CUIRadioGroup::kNotifySelection, OPTWIN_TAB);
    m_pTabs->Show();

    m_pReset = AddButton(327, 18.0f, OPTWIN_RESET);
    m_pOk = AddButton(0, 364.0f, OPTWIN_OK);
    // HandleMessage leaves this close command to the base class; the undo itself is done in Hide.
    m_pCancel = AddButton(1, 478.0f, UI_CMD_CLOSE);
    m_pApply = AddButton(145, 592.0f, OPTWIN_APPLY);
    if (m_pReset == nullptr || m_pOk == nullptr || m_pCancel == nullptr || m_pApply == nullptr)
        return false;

    for (int i = 0; i < m_nPageCount; ++i) {
        COptionPage* pPage = new (std::nothrow) COptionPage(m_nFirstPage + i);
        if (pPage == nullptr)
            return false;
        AddChild(pPage);
        pPage->SetPosition(CUIPoint(22.0f, 70.0f));
        m_apPages[i] = pPage;
        if (!pPage->Build())
            return false;
        pPage->SetNotifyCommand(13, OPTWIN_CLOSE);
        pPage->Hide();
    }
    m_pTabs->Select(0);
    ShowPage(0);
    m_pApply->SetDisabled(true);
    if (m_nKind == KIND_GENERAL) {
        m_pList = new (std::nothrow) COptionListWindow();
        if (m_pList == nullptr)
            return false;
        AddChild(m_pList);
        if (!m_pList->Build())
            return false;
    }

    const IUIServices& s = GetUIServices();
    // On a 1920 by 1080 screen this gives x = 0.5 * (1920 - 720) = 600 and y = 162. Show centres
    // the window again on every open.
    SetPosition(CUIPoint(0.5f * (float(s.GetScreenWidth()) - kWidth), 0.15f * float(s.GetScreenHeight())));
    // This is the override, which copies the backup's part into the live options. The backup must
    // therefore hold valid values before Build is called.
    Hide();
    return true;
}

void COptionWindow::Centre()
{
    const IUIServices& s = GetUIServices();
    SetPositionAligned(CUIPoint(0.5f * float(s.GetScreenWidth()), 0.5f * float(s.GetScreenHeight())), 0.5f, 0.5f);
}

CUITextButton* COptionWindow::GetButton(int32_t command) const
{
    switch (command) {
    case OPTWIN_RESET: return m_pReset;
    case OPTWIN_OK: return m_pOk;
    case UI_CMD_CLOSE: return m_pCancel;
    case OPTWIN_APPLY: return m_pApply;
    default: return nullptr;
    }
}

// The index counts within this window: 0 in a display window is page 5. An index out of range
// leaves the shown page as it is.
void COptionWindow::ShowPage(int index)
{
    if (index < 0 || index >= m_nPageCount)
        return;
    m_nShownPage = index;
    for (int i = 0; i < m_nPageCount; ++i)
        if (m_apPages[i] != nullptr) {
            if (i == index)
                m_apPages[i]->Show();
            else
                m_apPages[i]->Hide();
        }
}

// Bytes 0..164 for the general window; 165..304 (and, in the world, the display-mode fields)
// for the other.
void COptionWindow::SavePart()
{
    // Without a backup nothing is kept, and Hide then leaves live changes in force.
    if (m_pBackup == nullptr)
        return;
    if (m_nKind == KIND_GENERAL) {
        // Each window copies just its own part, so a cancel in the general window leaves the
        // display values alone, even when both use one backup.
        std::memcpy(m_pBackup->OptionBytes, g_UserOptions.OptionBytes, kOptionTableASize);
        return;
    }
    std::memcpy(m_pBackup->OptionBytes + kOptionTableASize, g_UserOptions.OptionBytes + kOptionTableASize,
                kOptionTableBSize);
    // KIND_GRAPHICS leaves these fields out, so its cancel cannot change the display mode.
    if (m_nKind == KIND_DISPLAY) {
        m_pBackup->DisplayHeight = g_UserOptions.DisplayHeight;
        m_pBackup->DisplayWidth = g_UserOptions.DisplayWidth;
        m_pBackup->DisplayFormat = g_UserOptions.DisplayFormat;
        m_pBackup->FullScreen = g_UserOptions.FullScreen;
    }
}

// Mirror of SavePart: a field added to one must be added to the other, or a cancel will not bring
// it back.
void COptionWindow::RestorePart()
{
    if (m_pBackup == nullptr)
        return;
    if (m_nKind == KIND_GENERAL) {
        std::memcpy(g_UserOptions.OptionBytes, m_pBackup->OptionBytes, kOptionTableASize);
        return;
    }
    std::memcpy(g_UserOptions.OptionBytes + kOptionTableASize, m_pBackup->OptionBytes + kOptionTableASize,
                kOptionTableBSize);
    if (m_nKind == KIND_DISPLAY) {
        g_UserOptions.DisplayHeight = m_pBackup->DisplayHeight;
        g_UserOptions.DisplayWidth = m_pBackup->DisplayWidth;
        g_UserOptions.DisplayFormat = m_pBackup->DisplayFormat;
        g_UserOptions.FullScreen = m_pBackup->FullScreen;
    }
}

// Calling this while the window is open makes the current live values, committed or not, the new
// return point.
void COptionWindow::Show()
{
    // The part is taken on every open, so Cancel returns to what was in force at this open even
    // when a preset changed the block since the last Apply.
    SavePart();
    CUIWindow::Show();
    Centre();
    if (m_pApply != nullptr)
        m_pApply->SetDisabled(true);
    const std::string name = "options" + std::to_string(GetId());
    PrintMenuRect(name.c_str(), this);
    for (int i = 0; m_pTabs != nullptr && i < m_pTabs->GetMemberCount(); ++i)
        PrintMenuRect((name + "-tab").c_str(), i, m_pTabs->GetMember(i));
    PrintMenuRect((name + "-reset").c_str(), m_pReset);
    PrintMenuRect((name + "-ok").c_str(), m_pOk);
    PrintMenuRect((name + "-cancel").c_str(), m_pCancel);
    PrintMenuRect((name + "-apply").c_str(), m_pApply);
}

// Commits all pages, because edits on tabs that are now hidden count too.
void COptionWindow::Apply()
{
    for (int i = 0; i < m_nPageCount; ++i)
        if (m_apPages[i] != nullptr)
            m_apPages[i]->Commit();
    if (m_pApply != nullptr)
        m_pApply->SetDisabled(true);
    // Must follow the commits: an earlier snapshot would let the next Hide bring the old values
    // back.
    SavePart();
}

// The block is restored before the pages bind, so that Bind works on the returned values and not
// on the abandoned ones.
void COptionWindow::Hide()
{
    RestorePart();
    for (int i = 0; i < m_nPageCount; ++i)
        if (m_apPages[i] != nullptr)
            m_apPages[i]->Bind();
    if (m_pApply != nullptr)
        m_pApply->SetDisabled(true);
    CUIWindow::Hide();
}

// Resets the controls without committing; Apply or OK is still needed to keep the result.
void COptionWindow::ResetAll()
{
    for (int i = 0; i < m_nPageCount; ++i)
        if (m_apPages[i] != nullptr)
            m_apPages[i]->ResetControls();
}

// Puts page 0 on a preset, numbered from 1. The cast is unchecked, so rows 0 to 4 of that page
// must stay choice rows; a row without a control is skipped.
void COptionWindow::ApplyPage0Preset(int preset)
{
    if (m_nKind != KIND_GENERAL || preset < 1 || preset > 3 || m_apPages[0] == nullptr)
        return;
    COptionPage* pPage = m_apPages[0];
    const S_PAGE0_PRESET& p = kPresets[preset - 1];
    for (int row = 0; row < 5; ++row)
        if (COptionRadioGroup* pGroup = static_cast<COptionRadioGroup*>(pPage->GetRowControl(row)))
            pGroup->Select(p.abBytes[row]);
    // Done after the five selections, so that the row states are worked out from the complete
    // preset.
    pPage->UpdateRowStates();
}

int COptionWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIWindow::HandleMessage(msg);
    switch (msg.nSubId) {
    case OPTWIN_TAB:
        ShowPage(static_cast<int>(msg.anParam[0]));
        return 1;
    case OPTWIN_APPLY:
        Apply();
        return 1;
    case OPTWIN_RESET:
        ResetAll();
        return 1;
    case OPTWIN_OK:
        // Apply comes first: it renews the backup, so a restore while closing returns the new
        // values.
        Apply();
        RequestClose();
        return 1;
    case OPTWIN_CLOSE:
        RequestClose();
        return 1;
    case OPTWIN_REBIND:
        // The display modes may have been rebuilt: the drop-downs read their items again.
        for (int i = 0; i < m_nPageCount; ++i)
            if (COptionPage* pPage = m_apPages[i]) {
                // The walk ends at the first row without a control. Items are reloaded before
                // Bind, so that binding meets the new list.
                for (int r = 0; IOptionControl* pControl = pPage->GetRowControl(r); ++r)
                    if (COptionComboBox* pCombo = dynamic_cast<COptionComboBox*>(pControl))
                        pCombo->ReloadItems();
                pPage->Bind();
            }
        return 1;
    case OPTWIN_CHANGED:
        if (m_pApply != nullptr && m_pApply->IsDisabled())
            m_pApply->SetDisabled(false);
        return 1;
    case OPTPAGE_PRESET1:
    case OPTPAGE_PRESET2:
    case OPTPAGE_PRESET3: {
        // The preset commands lie two apart. The third gives n = 4 / 2 = 2, hence text 422 and the
        // confirm command 0x6001C + 4, which is OPTWIN_PRESET3.
        const int n = (msg.nSubId - OPTPAGE_PRESET1) / 2;
        ShowConfirmBox(GetText1(420 + n), OPTWIN_PRESET1 + 2 * n, -1);
        return 1;
    }
    case OPTWIN_PRESET1:
    case OPTWIN_PRESET2:
    case OPTWIN_PRESET3:
        ApplyPage0Preset(1 + (msg.nSubId - OPTWIN_PRESET1) / 2);
        return 1;
    case OPTWIN_LIST:
        if (m_pList != nullptr)
            m_pList->Open();
        return 1;
    case OPTWIN_LIST_CLOSE:
        if (m_pList != nullptr && m_pList->IsVisible())
            m_pList->RequestClose();
        return 1;
    default:
        return CUIWindow::HandleMessage(msg);
    }
}
