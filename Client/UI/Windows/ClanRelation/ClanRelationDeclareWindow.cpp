/*
 * Builds and reads the form for declaring a relation: a name box, three combo boxes and a confirm
 * button. Build creates the controls and must run before Open, which resets the form and shows it.
 * The controller then reads the name and the three choices through the getters. A control that
 * could not be allocated stays null, and the later methods test for that.
 */
#include "Client/UI/Windows/ClanRelation/ClanRelationDeclareWindow.h"

#include "Client/Data/MissionTableIds.h"
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Windows/KeyedTableRow.h"

#include <new>

namespace {

constexpr int32_t kStep = 5;
constexpr int32_t kLowest = 4;
constexpr int32_t kSecondFirst = 40;

CUIComboBox* AddCombo(CUIWindow& owner, float y)
{
    auto* combo = new (std::nothrow) CUIComboBox();
    if (combo == nullptr)
        return nullptr;
    owner.AddChild(combo);
    combo->Create();
    combo->SetPosition(CUIPoint(8.0f, y));
    combo->SetSize(CUIPoint(120.0f, 20.0f));
    combo->Show();
    return combo;
}

// n, n - 5, n - 10, ... while above 4, each as its decimal text with the value as entry id.
void FillDownFrom(CUIComboBox& combo, int32_t first)
{
    combo.Clear();
    // Starting from 40 this gives 40, 35, ... 5, eight entries; from 12 it gives 12 and 7. A start
    // of 4 or less leaves the box empty.
    for (int32_t n = first; n > kLowest; n -= kStep) {
        wchar_t text[16] = {};
        FormatText(text, L"%d", n);
        combo.AddItem(text, n);
    }
}

} // namespace

CClanRelationDeclareWindow::CClanRelationDeclareWindow(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
    SetTypeCode(kTypeCode);
}

void CClanRelationDeclareWindow::Build()
{
    SetSize(CUIPoint(200.0f, 150.0f));
    m_pName = new (std::nothrow) CUIEditBox();
    if (m_pName != nullptr) {
        AddChild(m_pName);
        m_pName->Create(kNameUnits);
        m_pName->SetPosition(CUIPoint(8.0f, 8.0f));
        m_pName->SetSize(CUIPoint(150.0f, 20.0f));
        m_pName->Show();
    }
    m_pCountA = AddCombo(*this, 34.0f);
    m_pRelation = AddCombo(*this, 60.0f);
    m_pCountB = AddCombo(*this, 86.0f);
    m_pConfirm = new (std::nothrow) CUITextButton();
    if (m_pConfirm != nullptr) {
        AddChild(m_pConfirm);
        m_pConfirm->SetPosition(CUIPoint(8.0f, 116.0f));
        m_pConfirm->SetSize(CUIPoint(70.0f, 22.0f));
        m_pConfirm->Show();
    }
}

void CClanRelationDeclareWindow::Open()
{
    if (m_pCountA != nullptr && m_pRelation != nullptr) {
        m_pCountA->Clear();
        // The selected relation's table row sets the highest count on offer. The list was cleared
        // first, so without a valid row it stays empty and no counts from an earlier opening
        // remain.
        const CTableRowRef row = FindKeyedTableRow(kMissionTableId, m_pRelation->GetSelectedEntryId());
        if (row.IsValid())
            FillDownFrom(*m_pCountA, row.GetInt(kRelationColumn));
    }
    if (m_pCountB != nullptr)
        FillDownFrom(*m_pCountB, kSecondFirst);
    if (m_pConfirm != nullptr)
        m_pConfirm->SetDisabled(true);
    if (m_pName != nullptr)
        m_pName->Clear();
    Show();
}

const wchar_t* CClanRelationDeclareWindow::GetEnteredName() const
{
    return m_pName != nullptr ? m_pName->GetEditText() : nullptr;
}

int32_t CClanRelationDeclareWindow::GetChoiceValue(int n) const
{
    const CUIComboBox* combos[] = {m_pCountA, m_pRelation, m_pCountB};
    // Choices 0, 1 and 2 are the first count, the relation and the second count. An index out of
    // range, a missing box or no selection all read as 0.
    if (n < 0 || n > 2 || combos[n] == nullptr || combos[n]->GetSelectedIndex() < 0)
        return 0;
    return combos[n]->GetSelectedEntryId();
}
