/*
 * Lists the score entries of the raid mission source as panels in a stack and sizes the frame and
 * the window around them. SetParts hands over the three child elements, and Fill then walks the
 * source, filters, looks up each entry's table row and fills the panels in order. Fill and
 * ShowEmpty share the job of keeping either the stack or the notice in view, and both tolerate
 * elements that were not set.
 */
#include "Client/UI/Windows/RaidMission/Category38Window.h"

#include "Client/Data/MissionTableIds.h"
#include "Client/UI/Controls/UIEntryPanel.h"
#include "Client/UI/Windows/KeyedTableRow.h"
#include "Client/UI/Windows/RaidMission/PanelSizes.h"
#include "Client/UI/Windows/RaidMission/RaidMissionSource.h"

#include <string>

namespace {

constexpr int32_t kPartOrder[] = {CUIEntryPanel::PART_NUMBER, CUIEntryPanel::PART_DESCRIPTION,
                                  CUIEntryPanel::PART_STATE};

} // namespace

CCategory38Window::CCategory38Window(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
    SetTypeCode(kTypeCode);
}

void CCategory38Window::SetParts(CUIElement* frame, CUIEntryStack* stack, CUIElement* emptyNotice)
{
    m_pFrame = frame;
    m_pStack = stack;
    m_pEmptyNotice = emptyNotice;
}

void CCategory38Window::Fill(bool showAll)
{
    const IRaidMissionSource& source = GetRaidMissionSource();
    const int32_t count = source.GetScoreEntryCount();
    if (count <= 0 || m_pStack == nullptr) {
        ShowEmpty();
        return;
    }
    // Counts listed entries apart from the source index, so skipped entries leave no gap: if
    // entries 0 and 2 pass, they fill panels 0 and 1.
    uint32_t shown = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t key = 0, kind = 0;
        if (!source.GetScoreEntry(i, key, kind))
            continue;
        if (!showAll && kind != 3 && kind != 4)
            continue;
        const CTableRowRef row = FindKeyedTableRow(kScoreTableId, key);
        if (!row.IsValid())
            continue;
        // The n-th listed entry fills panel n; a stack too short ends the fill before any layout.
        CUIEntryPanel* panel = m_pStack->GetEntry(shown);
        if (panel == nullptr)
            return;
        panel->SetIds(3, kPartOrder);
        panel->SetPanelMode(1);
        panel->SetNumber(static_cast<uint32_t>(row.GetInt(0)));
        const std::wstring text = row.GetText(1);
        panel->AppendText(text.c_str());
        if (kind == 1) {
            panel->SetState(true);
            panel->SetStyle(4);
        } else if (kind == 2) {
            panel->SetState(false);
            panel->SetStyle(5);
        } else {
            panel->SetStyle(6);
        }
        ++shown;
    }
    m_pStack->SetPosition(CUIPoint(10.0f, 10.0f));
    m_pStack->ShowFirst(shown);
    m_pStack->SetVisible(true);
    m_pStack->Layout();
    if (m_pFrame != nullptr) {
        // Sizes run from the inside out, since the window takes its size from the frame: a 200 by
        // 60 stack gives a 230 by 80 frame and a 252 by 128 window.
        m_pFrame->SetSize(GrownBy(m_pStack->GetSize(), 30.0f, 20.0f));
        SetSize(GrownBy(m_pFrame->GetSize(), 22.0f, 48.0f));
    }
    // Entries may exist and still all be filtered out; ShowEmpty then has to come after the
    // layout, as it hides the stack again and replaces the sizes just set.
    if (shown == 0) {
        ShowEmpty();
        return;
    }
    if (m_pEmptyNotice != nullptr)
        m_pEmptyNotice->SetVisible(false);
}

void CCategory38Window::ShowEmpty()
{
    if (m_pStack != nullptr)
        m_pStack->SetVisible(false);
    if (m_pFrame != nullptr) {
        m_pFrame->SetSize(CUIPoint(224.0f, 34.0f));
        SetSize(GrownBy(m_pFrame->GetSize(), 28.0f, 48.0f));
    }
    if (m_pEmptyNotice != nullptr)
        m_pEmptyNotice->SetVisible(true);
}
