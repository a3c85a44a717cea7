#include "Client/UI/Windows/TargetAction/RecipeProgressPanel.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Windows/TargetAction/TargetActionSource.h"

#include <new>
#include <string>

namespace {

constexpr int kTextCount = 906;     // text table 3: the count still to make
constexpr int kTextStop = 1;        // text table 1: "Cancel"
constexpr uint32_t kGaugeColour = 0xFF3FA34Du;

template <class T>
T* AddPart(CUIElement& owner)
{
    T* part = new (std::nothrow) T();
    if (part != nullptr)
        owner.AddChild(part);
    return part;
}

} // namespace

CRecipeProgressPanel::CRecipeProgressPanel(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
}

void CRecipeProgressPanel::Build()
{
    SetSize(CUIPoint(270.0f, 74.0f));
    m_pIcon = AddPart<CUIIconButton>(*this);
    if (m_pIcon != nullptr) {
        m_pIcon->SetPosition(CUIPoint(10.0f, 8.0f));
        m_pIcon->SetSize(CUIPoint(40.0f, 40.0f));
        m_pIcon->Show();
    }
    m_pName = AddPart<CUILabel>(*this);
    if (m_pName != nullptr) {
        m_pName->SetPosition(CUIPoint(60.0f, 8.0f));
        m_pName->SetSize(CUIPoint(120.0f, 18.0f));
        m_pName->Show();
    }
    m_pCount = AddPart<CUILabel>(*this);
    if (m_pCount != nullptr) {
        m_pCount->SetPosition(CUIPoint(60.0f, 28.0f));
        m_pCount->SetSize(CUIPoint(120.0f, 18.0f));
        m_pCount->Show();
    }
    m_pGauge = AddPart<CUIGauge>(*this);
    if (m_pGauge != nullptr) {
        m_pGauge->SetSizeAndLayout(CUIPoint(250.0f, 12.0f));
        m_pGauge->SetPosition(CUIPoint(10.0f, 54.0f));
        m_pGauge->SetControlColour(kGaugeColour);
        m_pGauge->SetTextVisible(0);
        m_pGauge->Show();
    }
    m_pButton = AddPart<CUITextButton>(*this);
    if (m_pButton != nullptr) {
        m_pButton->SetPosition(CUIPoint(190.0f, 12.0f));
        m_pButton->SetSize(CUIPoint(70.0f, 26.0f));
        m_pButton->SetCaption(GetText1(kTextStop));
        m_pButton->Show();
    }
}

void CRecipeProgressPanel::SetFull()
{
    if (m_pGauge == nullptr)
        return;
    m_pGauge->SetMax(100);
    m_pGauge->SetValue(100);
}

void CRecipeProgressPanel::ShowState()
{
    ITargetActionSource& source = GetTargetActionSource();
    if (m_pGauge != nullptr) {
        m_pGauge->SetMax(source.GetProgressTotal());
        m_pGauge->SetValueFloat(source.GetProgress());
    }
    if (m_pCount != nullptr) {
        wchar_t text[UI_TEXT_CAPACITY];
        FormatText(text, GetText3(kTextCount), source.GetProgressCount());
        m_pCount->SetText(text);
        m_pCount->FitToText();
    }
}

void CRecipeProgressPanel::ShowItem(int32_t itemId)
{
    const CDataTable* items = g_DataTableRegistry.GetItemTable();
    const CTableRowRef row = items != nullptr ? items->FindRow(&itemId) : CTableRowRef();
    if (m_pIcon != nullptr) {
        if (row.IsValid()) {
            m_pIcon->SetIconById(row.GetInt(0) + CUIIconButton::kItemIconBase, 40.0f, 40.0f);
            m_pIcon->Show();
        } else {
            m_pIcon->Hide();
        }
    }
    if (m_pName != nullptr) {
        const CDataTable* texts = g_DataTableRegistry.GetItemTextTable();
        std::wstring name = texts != nullptr ? texts->FindRow(&itemId).GetText(0) : std::wstring();
        if (name.size() > static_cast<size_t>(kNameUnits))
            name.resize(kNameUnits);
        m_pName->SetText(name.c_str());
    }
}
