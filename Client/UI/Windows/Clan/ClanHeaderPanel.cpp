/*
 * Lays out three labels in one row and fills them with the clan's name, emblem text and rank.
 * Build has to run before Fill, which writes through the label pointers Build stored and skips a
 * label that could not be created. Missing values fall back to one shared text.
 */
#include "Client/UI/Windows/Clan/ClanHeaderPanel.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Clan/ClanControllerSource.h"
#include "Client/UI/Windows/Clan/ClanEmblemText.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusController.h"

#include <new>
#include <string>

namespace {

constexpr int32_t kNoneText = 519;
constexpr int32_t kRankText1 = 635;
constexpr float kFontSize = 14.0f;

const wchar_t* Text3(int32_t id)
{
    const wchar_t* text = GetText3(id);
    return text ? text : L"";
}

} // namespace

CClanHeaderPanel::CClanHeaderPanel(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
    SetTypeCode(kTypeCode);
}

void CClanHeaderPanel::Build()
{
    SetSize(CUIPoint(300.0f, 24.0f));
    // Pointers to the members let one loop create the labels and store each in its own field; a
    // failed allocation leaves that field null.
    CUILabel** labels[3] = {&m_pName, &m_pEmblem, &m_pRank};
    // Columns keep a gap of 4: 4 + 112 ends at 116, the next starts at 120, and 230 + 66 ends at
    // 296 of 300.
    const float xs[3] = {4.0f, 120.0f, 230.0f};
    const float widths[3] = {112.0f, 106.0f, 66.0f};
    for (int i = 0; i < 3; ++i) {
        auto* label = new (std::nothrow) CUILabel();
        if (label == nullptr)
            continue;
        AddChild(label);
        label->SetTextSize(kFontSize);
        label->SetPosition(CUIPoint(xs[i], 4.0f));
        label->SetSize(CUIPoint(widths[i], 16.0f));
        label->Show();
        *labels[i] = label;
    }
}

void CClanHeaderPanel::Fill()
{
    const IClanControllerSource& source = GetClanControllerSource();
    if (m_pName != nullptr) {
        const wchar_t* name = source.GetClanName();
        m_pName->SetText(name != nullptr && name[0] != 0 ? name : Text3(kNoneText));
    }
    if (m_pEmblem != nullptr) {
        std::wstring emblem;
        m_pEmblem->SetText(GetClanEmblemText(source.GetClanMark(), emblem) ? emblem.c_str() : Text3(kNoneText));
    }
    if (auto* status = dynamic_cast<CPlayerStatusController*>(
            g_UIControllerManager.GetController(CPlayerStatusController::kId)))
        status->RefreshBinding59();
    if (m_pRank != nullptr) {
        const int32_t rank = source.GetRank();
        // Ranks 1 to 3 map to consecutive texts, so rank 2 gives 635 + 2 - 1 = 636; other ranks
        // show text 519.
        m_pRank->SetText(Text3(rank >= 1 && rank <= 3 ? kRankText1 + rank - 1 : kNoneText));
    }
}
