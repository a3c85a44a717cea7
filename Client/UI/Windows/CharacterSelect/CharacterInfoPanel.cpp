/*
 * Lays out two caption and value rows with a separator between them, and fills the values for one
 * character on request. Build must have succeeded for both values to appear; Fill skips a label
 * that was not made. Showing and hiding the panel is left to its owner.
 */
#include "Client/UI/Windows/CharacterSelect/CharacterInfoPanel.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewSource.h"

#include <new>
#include <string>

namespace {

constexpr int kFrameSkin = 23;
constexpr int kSeparatorSkin = 90;
// Alpha comes first: opaque, red FF, green DB, blue 83.
constexpr uint32_t kCaptionColour = 0xFFFFDB83u;
constexpr float kCaptionSize = 14.0f;
constexpr int32_t kNumberCaption = 49; // table 2
constexpr int32_t kMapCaption = 85;    // table 2

} // namespace

CCharacterInfoPanel::CCharacterInfoPanel() : CUIWindow(kTaskClassWindow, kTaskMenuCharacterSelect.nId + 3) {}

bool CCharacterInfoPanel::Build()
{
    SetSize(CUIPoint(198.0f, 74.0f));
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kFrameSkin));
    // Captions stand at x 10; the values made below use the same heights, 16 and 44, at x 68.
    for (const auto& caption : {std::pair<int32_t, float>{kNumberCaption, 16.0f}, {kMapCaption, 44.0f}}) {
        // A missing table text gives an empty caption and does not fail the build.
        const wchar_t* text = GetText2(caption.first);
        CUILabel* label = AddLabelEx(text ? text : L"", 10.0f, caption.second, kCaptionSize, UI_TAB_INDEX_NONE, 0);
        if (label == nullptr)
            return false;
        label->SetTextColour(CColor32::FromArgb(kCaptionColour));
    }
    m_pNumber = new (std::nothrow) CUINumberLabel();
    if (m_pNumber == nullptr)
        return false;
    // Attached before the next control is made, so a false return can leave a partly filled panel.
    AddChild(m_pNumber);
    m_pNumber->SetPosition(CUIPoint(68.0f, 16.0f));
    m_pNumber->SetSize(CUIPoint(120.0f, 14.0f));
    m_pNumber->Show();
    m_pMap = new (std::nothrow) CUILabel();
    if (m_pMap == nullptr)
        return false;
    AddChild(m_pMap);
    m_pMap->SetPosition(CUIPoint(68.0f, 44.0f));
    m_pMap->SetSize(CUIPoint(120.0f, 14.0f));
    m_pMap->Show();
    auto* separator = new (std::nothrow) CUIFrameImage();
    if (separator == nullptr)
        return false;
    AddChild(separator);
    separator->SetPosition(CUIPoint(10.0f, 36.0f));
    separator->SetSize(CUIPoint(178.0f, 2.0f));
    separator->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kSeparatorSkin));
    separator->Show();
    return true;
}

void CCharacterInfoPanel::Fill(uint32_t characterId)
{
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    uint32_t location = 0;
    uint32_t number = 0;
    // Without a place for the character, both labels keep what they showed before.
    if (!source.GetCharacterPlace(characterId, location, number))
        return;
    std::wstring name;
    // The map number is the top 12 bits of the location, so 0x00500000 gives map 5. The lower 20
    // bits are not used here.
    if (m_pMap != nullptr && source.FindMapName(static_cast<int32_t>(location >> 20), name))
        m_pMap->SetText(name.c_str());
    if (m_pNumber != nullptr)
        m_pNumber->SetUnsignedValue(number);
}
