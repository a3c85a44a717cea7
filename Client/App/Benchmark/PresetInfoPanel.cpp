/*
 * Holds the benchmark's preset records and shows one of them as a table of labels and values.
 * Build makes both controls of each row and fixes the width of the label column; ShowPreset then
 * fills the value column from a record, fits the panel around it and shows it. Both walk the same
 * row table, which decides the class of the value control and where its value comes from. Build
 * has to run first, because ShowPreset relies on its controls and its column width.
 */
#include "Client/App/Benchmark/PresetInfoPanel.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Windows/Options/DisplayModeOption.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kBackgroundSkin = 160;
constexpr int kResolutionText = 325;
constexpr float kEdge = 8.0f;
constexpr float kRowGap = 5.0f;

// 1024 x 768 is the option block's defaults.
const S_BENCHMARK_PRESET kPresets[PRESET_COUNT] = {
    {1024, 768, L"1024 x 768", {0, 0, 50, 50, 0, 50, 1, 1, 0, 0, 0}},
    {1280, 1024, L"1280 x 1024", {2, 1, 50, 50, 0, 50, 2, 2, 1, 2, 1}},
    {800, 600, L"800 x 600", {0, 0, 50, 10, 0, 10, 0, 0, 0, 0, 0}},
};

// The rows: label text, and how the value shows (a list text of table 1 by the option's value,
// a number, or the resolution).
enum ERowKind { ROW_RESOLUTION, ROW_LIST, ROW_NUMBER };
struct S_ROW {
    int nLabel;
    ERowKind eKind;
    int nList;
    int nOption;
};
// An option number less 167 is the index into abOptions, so a row's option must stay within 167 to
// 177. Option 171, which presets do not write, has no row.
const S_ROW kRows[CPresetInfoPanel::kRowCount] = {
    {174, ROW_RESOLUTION, 0, 0},  {177, ROW_LIST, 152, 167},  {178, ROW_LIST, 151, 168}, {182, ROW_NUMBER, 0, 170},
    {199, ROW_NUMBER, 0, 172},    {184, ROW_LIST, 306, 173},  {185, ROW_LIST, 156, 174}, {186, ROW_LIST, 151, 175},
    {187, ROW_LIST, 425, 176},    {188, ROW_LIST, 151, 177},
};

} // namespace

const S_BENCHMARK_PRESET& GetBenchmarkPreset(int preset)
{
    // An index outside 0 to 2 falls back to the 1024 preset, so the reference returned is valid
    // for any argument.
    return kPresets[preset < 0 || preset >= PRESET_COUNT ? PRESET_1024 : preset];
}

CPresetInfoPanel::CPresetInfoPanel() : CUIWindow(kTaskPresetInfo) {}

bool CPresetInfoPanel::Build()
{
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kBackgroundSkin));
    SetPosition(CUIPoint(390.0f, 0.0f));
    RemoveStyle(UI_STYLE_MOUSE_TARGET);
    float y = kEdge;
    float widest = 0.0f;
    for (int i = 0; i < kRowCount; ++i) {
        CUILabel* label = new (std::nothrow) CUILabel();
        if (label == nullptr)
            return false;
        AddChild(label);
        label->SetText(GetText1(kRows[i].nLabel));
        label->FitToText();
        label->SetPosition(CUIPoint(5.0f, y));
        y += label->GetSize().GetPixelY() + kRowGap;
        widest = std::max(widest, label->GetSize().GetPixelX());
        m_apLabels[i] = label;

        // The class must follow the row kind, because ShowPreset casts the control of a number row
        // to CUINumberLabel without a check.
        CUILabel* value = kRows[i].eKind == ROW_NUMBER ? new (std::nothrow) CUINumberLabel()
                                                       : new (std::nothrow) CUILabel();
        if (value == nullptr)
            return false;
        AddChild(value);
        m_apValues[i] = value;
    }
    // Labels start at 5 and values 10 to the right of the widest label: a widest label of 100 puts
    // the values at 115.
    m_fLabelWidth = widest + 5.0f + 10.0f;
    SetSize(CUIPoint(m_fLabelWidth + kEdge, y - kRowGap + kEdge));
    return true;
}

void CPresetInfoPanel::ShowPreset(int preset)
{
    const S_BENCHMARK_PRESET& p = GetBenchmarkPreset(preset);
    float y = kEdge;
    float widest = 0.0f;
    for (int i = 0; i < kRowCount; ++i) {
        CUILabel* value = m_apValues[i];
        if (value == nullptr)
            continue;
        const S_ROW& row = kRows[i];
        // Option 172 gives index 5. The resolution row has option 0 and so a negative index, which
        // its case does not use.
        const int option = row.nOption - kFirstPresetOption;
        switch (row.eKind) {
        case ROW_RESOLUTION:
            value->SetText(FormatOptionText(GetText1(kResolutionText), p.pszSize).c_str());
            break;
        case ROW_LIST:
            value->SetText(GetListText1(row.nList, p.abOptions[option]));
            break;
        case ROW_NUMBER:
            static_cast<CUINumberLabel*>(value)->SetValue(static_cast<int32_t>(p.abOptions[option]));
            break;
        }
        value->FitToText();
        value->SetPosition(CUIPoint(m_fLabelWidth, y));
        y += value->GetSize().GetPixelY() + kRowGap;
        widest = std::max(widest, value->GetSize().GetPixelX());
    }
    // The width follows the preset shown, while the height never drops below what the panel
    // already has.
    SetSize(CUIPoint(m_fLabelWidth + widest + kEdge, std::max(GetSize().GetPixelY(), y - kRowGap + kEdge)));
    Show();
}
