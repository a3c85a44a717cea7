/*
 * Fills a window with the table rows linked to the current mission, split by kind into two lists,
 * and sizes the window around them. Fill takes the mission key from the raid mission source,
 * collects the linked ids, writes one stack panel per id, then sizes from the inside out: stack,
 * frame, window. SetParts has to run first, because without a stack Fill returns at once; a
 * missing frame only skips the sizing.
 */
#include "Client/UI/Windows/RaidMission/LinkListWindow.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/MissionTableIds.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIEntryPanel.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Windows/RaidMission/PanelSizes.h"
#include "Client/UI/Windows/RaidMission/RaidMissionSource.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t kPartOrder[] = {CUIEntryPanel::PART_TITLE, CUIEntryPanel::PART_DESCRIPTION};

// Only a one-key table can be searched by a single key.
const CDataTable* OneKeyTable(uint32_t id)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(id);
    return table != nullptr && table->GetKeyColumnCount() == 1 ? table : nullptr;
}

} // namespace

CLinkListWindow::CLinkListWindow(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
    SetTypeCode(kTypeCode);
}

void CLinkListWindow::SetParts(CUIElement* frame, CUIEntryStack* stack)
{
    m_pFrame = frame;
    m_pStack = stack;
}

void CLinkListWindow::Fill()
{
    const CDataTable* missions = OneKeyTable(kMissionTableId);
    const CDataTable* links = g_DataTableRegistry.GetTable(kLinkTable);
    const CDataTable* rows = OneKeyTable(kLinkedRowTable);
    if (missions == nullptr || links == nullptr || rows == nullptr || m_pStack == nullptr)
        return;

    // Ids are collected before any panel is written, so all of kind 1 precede kind 2 whatever
    // order the link table has.
    std::vector<int32_t> lists[2];
    const int32_t key = GetRaidMissionSource().GetMissionKey();
    // Key 0 means no mission: both lists stay empty and the window still shrinks to its empty
    // size.
    const CTableRowRef mission = key != 0 ? missions->FindRow(&key) : CTableRowRef();
    if (mission.IsValid()) {
        const int32_t link = mission.GetInt(6);
        // The whole link table is scanned because several rows may carry the same link value.
        for (uint32_t r = 0; r < links->GetRowCount(); ++r) {
            const CTableRowRef cells{links, static_cast<int32_t>(r)};
            if (cells.GetInt(0) != link)
                continue;
            int32_t id = cells.GetInt(1);
            const CTableRowRef linked = rows->FindRow(&id);
            const int32_t kind = linked.IsValid() ? linked.GetInt(0) : 0;
            if (kind == 1 || kind == 2)
                lists[kind - 1].push_back(id);
        }
    }

    const int kTitles[2] = {kFirstTitle, kSecondTitle};
    // The panel index runs on across both lists while j restarts in each: two ids of kind 1 and
    // one of kind 2 use panels 0, 1, 2 with j 0, 1, 0.
    uint32_t shown = 0;
    for (int list = 0; list < 2; ++list) {
        int j = 0;
        for (int32_t id : lists[list]) {
            const CTableRowRef linked = rows->FindRow(&id);
            if (!linked.IsValid())
                continue;
            CUIEntryPanel* panel = m_pStack->GetEntry(shown);
            if (panel == nullptr)
                return;
            panel->SetIds(2, kPartOrder);
            const wchar_t* title = j == 0 ? GetText3(kTitles[list]) : GetListText1(kTitleList, j);
            panel->SetTitle(title != nullptr ? title : L"");
            const std::wstring text = linked.GetText(list + 1);
            panel->AppendText(text.c_str());
            panel->SetStyle(3);
            ++shown;
            ++j;
        }
    }

    m_pStack->SetPosition(CUIPoint(10.0f, 10.0f));
    m_pStack->ShowFirst(shown);
    // The stack stays visible when it lists nothing (all its panels hidden).
    m_pStack->SetVisible(true);
    m_pStack->Layout();
    m_pStack->AddTitleFlags(UI_LABEL_RIGHT);
    if (m_pFrame == nullptr)
        return;
    // Needs the size that Layout has just produced. A 300 x 200 stack gives a 320 x 220 frame and
    // a 348 x 268 window; an empty one gives 224 x 34 and 252 x 82.
    m_pFrame->SetSize(shown > 0 ? GrownBy(m_pStack->GetSize(), 20.0f, 20.0f) : CUIPoint(224.0f, 34.0f));
    SetSize(GrownBy(m_pFrame->GetSize(), 28.0f, 48.0f));
}
