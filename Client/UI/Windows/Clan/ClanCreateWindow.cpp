/*
 * Builds the small dialog that founds a clan and fills its emblem list from the data tables. Build
 * creates the controls and leaves the window hidden; Bind then enters the window and its found
 * button in the binding registry, so it has to run after Build. FillEmblems is what shows the
 * window, once the player's badge class yields an emblem. Both buttons send their clicks to clan
 * controller bindings, and the getters give the chosen emblem key and the typed name.
 */
#include "Client/UI/Windows/Clan/ClanCreateWindow.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Clan/ClanController.h"
#include "Client/UI/Windows/Clan/ClanEmblemText.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusController.h"

#include <new>
#include <string>

namespace {

constexpr int32_t kTitleText = 1479;
constexpr int32_t kFoundText = 1480;
constexpr int32_t kCancelText = 1481;
constexpr int kOverlaySkin = 129;
constexpr int kFrameSkin = 130;
// Badge class 1 founds no clan.
constexpr int32_t kNoClanBadge = 1;

const wchar_t* Text3(int32_t id)
{
    const wchar_t* text = GetText3(id);
    return text ? text : L"";
}

CUITextButton* AddButton(CUIWindow& owner, int32_t caption, float x, float y)
{
    auto* button = new (std::nothrow) CUITextButton();
    if (button == nullptr)
        return nullptr;
    owner.AddChild(button);
    button->SetCaption(Text3(caption));
    button->SetPosition(CUIPoint(x, y));
    button->SetSize(CUIPoint(70.0f, 22.0f));
    button->Show();
    return button;
}

} // namespace

CClanCreateWindow::CClanCreateWindow(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
    SetTypeCode(kTypeCode);
}

void CClanCreateWindow::Build()
{
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kOverlaySkin));
    SetFrameSkin(g_UIImageTable.GetFrameSkin(kFrameSkin));
    SetTitle(Text3(kTitleText));
    SetSize(CUIPoint(200.0f, 124.0f));
    m_pEmblems = new (std::nothrow) CUIComboBox();
    if (m_pEmblems != nullptr) {
        AddChild(m_pEmblems);
        m_pEmblems->Create();
        m_pEmblems->SetPosition(CUIPoint(10.0f, 32.0f));
        m_pEmblems->SetSize(CUIPoint(180.0f, 20.0f));
        m_pEmblems->Show();
    }
    m_pName = new (std::nothrow) CUIEditBox();
    if (m_pName != nullptr) {
        AddChild(m_pName);
        m_pName->Create(kNameUnits);
        m_pName->SetPosition(CUIPoint(10.0f, 60.0f));
        m_pName->SetSize(CUIPoint(180.0f, 20.0f));
        m_pName->Show();
    }
    // Two 70-wide buttons in a 200-wide window: the first spans 24 to 94, the second 106 to 176,
    // leaving 24 at either side and 12 between.
    m_pFound = AddButton(*this, kFoundText, 24.0f, 92.0f);
    m_pCancel = AddButton(*this, kCancelText, 106.0f, 92.0f);
    // The window's class code and id fill the first two values passed with a click; the other
    // seven are zero.
    const int32_t self[9] = {GetClassCode(), GetId()};
    if (m_pFound != nullptr)
        m_pFound->SetNotifyBinding(UI_BUTTON_NOTIFY_CLICK, CClanController::Binding(CClanController::B_FOUND), self);
    if (m_pCancel != nullptr)
        m_pCancel->SetNotifyBinding(UI_BUTTON_NOTIFY_CLICK, CClanController::Binding(CClanController::B_WITHDRAW), self);
    Hide();
}

void CClanCreateWindow::Bind()
{
    // The flag keeps a repeated call from inserting the same controls twice.
    if (m_nBound != 0)
        return;
    m_nBound = 1;
    // Into the registry only, as the clan window does.
    CUIBindingRegistry& registry = g_UIControllerManager.GetRegistry();
    registry.Insert(CClanController::Binding(CClanController::B_FOUND), this);
    registry.Insert(CClanController::Binding(CClanController::B_WITHDRAW), this);
    if (m_pFound != nullptr)
        registry.Insert(CClanController::Binding(CClanController::B_FOUND), m_pFound);
}

void CClanCreateWindow::Unbind()
{
    // OnDestroy and the destructor both come here, so the second call finds the flag cleared and
    // does nothing.
    if (m_nBound == 0)
        return;
    m_nBound = 0;
    CUIBindingRegistry& registry = g_UIControllerManager.GetRegistry();
    registry.RemoveControl(this);
    registry.RemoveControl(m_pFound);
}

CClanCreateWindow::~CClanCreateWindow()
{
    Unbind();
}

void CClanCreateWindow::OnDestroy()
{
    Unbind();
    CUIWindow::OnDestroy();
}

void CClanCreateWindow::FillEmblems()
{
    auto* status =
        dynamic_cast<CPlayerStatusController*>(g_UIControllerManager.GetController(CPlayerStatusController::kId));
    // These early exits come before any clearing, so without a player or a usable badge class the
    // old list, the typed name and the window's visibility stay as they were.
    if (status == nullptr || status->GetPlayerId() == 0)
        return;
    const int32_t badge = status->GetPlayerByte48();
    if (badge == kNoClanBadge || m_pEmblems == nullptr)
        return;
    m_pEmblems->Clear();
    if (m_pName != nullptr)
        m_pName->Clear();
    int added = 0;
    const CDataTable* choices = g_DataTableRegistry.GetTable(kClanEmblemChoiceTable);
    if (choices != nullptr && choices->GetKeyColumnCount() == 1) {
        for (uint32_t row = 0; row < choices->GetRowCount(); ++row) {
            const CTableRowRef ref{choices, static_cast<int32_t>(row)};
            // Column 1 of a choice row is the badge class it belongs to; its key is the emblem's
            // key in the emblem text table.
            if (ref.GetInt(1) != badge)
                continue;
            const int32_t key = choices->GetKey(row, 0);
            std::wstring text;
            if (!GetClanEmblemText(key, text))
                continue;
            // The emblem key becomes the entry id, which GetSelectedEmblem later returns.
            m_pEmblems->AddItem(text.c_str(), key);
            ++added;
        }
    }
    // The list opens to just the rows added: with five matching rows of which one has no emblem
    // text, it shows four.
    m_pEmblems->SetVisibleRows(added);
    if (added > 0)
        Show();
}

int32_t CClanCreateWindow::GetSelectedEmblem() const
{
    return m_pEmblems != nullptr ? m_pEmblems->GetSelectedEntryId() : 0;
}

const wchar_t* CClanCreateWindow::GetName() const
{
    return m_pName != nullptr ? m_pName->GetEditText() : L"";
}
