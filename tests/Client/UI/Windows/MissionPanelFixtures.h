#pragma once
// Windows of the mission panels as an owner would build them: a frame (a colour box), an entry
// stack of a given number of panels with all seven parts, and an empty notice (a label); a
// band-gauge panel with its name label, gauge and number label; a fake of the own player's
// counters; and data tables loaded into the registry as one master table.
#include "Client/UI/Controls/UIColorBox.h"
#include "Client/UI/Controls/UIEntryPanel.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Windows/CodeLevel/BandGaugePanel.h"
#include "Client/UI/Windows/CodeLevel/CodeLevelSource.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Tables by id (one key column each), written into a master table the registry loads.
using TableRows = std::vector<std::pair<uint32_t, std::vector<tools::DataRow>>>;
inline bool LoadTablesAsMaster(const TableRows& specs)
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::string error;
    for (const auto& spec : specs) {
        tools::DataTableSpec table;
        table.rows = spec.second;
        tables.emplace_back(spec.first, std::vector<uint8_t>());
        if (!tools::WriteDataTable(table, tables.back().second, error))
            return false;
    }
    std::vector<uint8_t> master;
    return tools::WriteMasterTable(tables, master, error) && g_DataTableRegistry.LoadMasterImage(master) == 1;
}

// The own player (present unless told) with the counters the test sets; nothing else.
class CFakeCounterSource : public ICodeLevelSource {
public:
    bool HasPlayer() override { return player; }
    int32_t GetCurrentCode() override { return 0; }
    int32_t GetFirstGroupCode() override { return 0; }
    int32_t GetCodeValue(int32_t) override { return 0; }
    int32_t GetCodeProgress(int32_t) override { return 0; }
    bool IsCodeAvailable(int32_t) override { return false; }
    bool GetEquipmentValues(int32_t, int32_t& cur, int32_t& max) override
    {
        cur = max = 0;
        return false;
    }
    int32_t GetChangedInventorySlot() override { return 0; }
    int32_t GetCounter(int32_t n) override { return counters.count(n) ? counters[n] : 0; }

    bool player = true;
    std::map<int32_t, int32_t> counters;
};

struct S_MISSION_WINDOW_PARTS {
    CUIColorBox* pFrame = nullptr;
    CUIEntryStack* pStack = nullptr;
    CUILabel* pNotice = nullptr;
    std::vector<CUIEntryPanel*> panels;
    std::vector<CUINumberLabel*> numbers;
    std::vector<CUITextView*> texts;
};

// Children of `window`; the panels array lives in `parts`, which must outlive the window's use.
inline void BuildMissionWindowParts(CUIElement& window, uint32_t panelCount, S_MISSION_WINDOW_PARTS& parts)
{
    parts.pFrame = new CUIColorBox();
    window.AddChild(parts.pFrame);
    parts.pFrame->SetPosition(CUIPoint(11.0f, 24.0f));
    parts.pFrame->SetColour(CColor32::FromArgb(0xFF203040u));
    parts.pStack = new CUIEntryStack();
    parts.pFrame->AddChild(parts.pStack);
    parts.pStack->SetMargin(CUIPoint(2.0f, 2.0f));
    auto part = [](CUIElement* owner, CUIControl* c, float w, float h) {
        owner->AddChild(c);
        c->SetSize(CUIPoint(w, h));
        return c;
    };
    for (uint32_t i = 0; i < panelCount; ++i) {
        auto* panel = new CUIEntryPanel();
        parts.pStack->AddChild(panel);
        auto* lead0 = part(panel, new CUIControl(), 10, 16);
        auto* lead1 = part(panel, new CUIControl(), 10, 16);
        auto* title = static_cast<CUILabel*>(part(panel, new CUILabel(), 60, 16));
        auto* text = static_cast<CUITextView*>(part(panel, new CUITextView(), 120, 16));
        // One whole line of text.
        text->SetClientHeightLines(1);
        auto* state = static_cast<CUILabel*>(part(panel, new CUILabel(), 40, 16));
        auto* progress = static_cast<CUINumberLabel*>(part(panel, new CUINumberLabel(), 30, 16));
        auto* number = static_cast<CUINumberLabel*>(part(panel, new CUINumberLabel(), 30, 16));
        panel->SetParts(lead0, lead1, title, text, state, progress, number);
        panel->SetVerticalAlignment(1);
        parts.panels.push_back(panel);
        parts.numbers.push_back(number);
        parts.texts.push_back(text);
    }
    parts.pStack->SetPanels(parts.panels.data(), panelCount);
    parts.pNotice = new CUILabel();
    window.AddChild(parts.pNotice);
    parts.pNotice->SetPosition(CUIPoint(20.0f, 32.0f));
    parts.pNotice->SetSize(CUIPoint(180.0f, 16.0f));
    parts.pNotice->SetText(L"Nothing to show");
    parts.pNotice->SetVisible(false);
}

struct S_BAND_GAUGE_PARTS {
    CUILabel* pName = nullptr;
    CUIGauge* pGauge = nullptr;
    CUINumberLabel* pNumber = nullptr;
};

// A panel of 200 x 40 pixels: the name over the gauge, the number to the gauge's right.
inline CBandGaugePanel* BuildBandGaugePanel(CUIElement& parent, S_BAND_GAUGE_PARTS& parts)
{
    auto* panel = new CBandGaugePanel();
    parent.AddChild(panel);
    panel->SetSize(CUIPoint(200.0f, 40.0f));
    parts.pName = new CUILabel();
    panel->AddChild(parts.pName);
    parts.pName->SetSize(CUIPoint(120.0f, 16.0f));
    parts.pGauge = new CUIGauge();
    panel->AddChild(parts.pGauge);
    parts.pGauge->SetPosition(CUIPoint(0.0f, 20.0f));
    parts.pGauge->SetSize(CUIPoint(120.0f, 12.0f));
    parts.pNumber = new CUINumberLabel();
    panel->AddChild(parts.pNumber);
    parts.pNumber->SetPosition(CUIPoint(126.0f, 18.0f));
    parts.pNumber->SetSize(CUIPoint(70.0f, 16.0f));
    panel->SetParts(parts.pName, parts.pGauge, parts.pNumber);
    return panel;
}
