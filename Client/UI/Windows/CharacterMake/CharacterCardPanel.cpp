/*
 * Draws a character card and runs its timed opening. Build makes the children, with the name parts
 * hidden; Show rewinds to step 0, and UpdateState turns frame time into steps. EnterStep changes
 * the children at the two steps that need it, while Draw reads the current step to choose the skin
 * and the frame images. The actor id and the names come from the character make source.
 */
#include "Client/UI/Windows/CharacterMake/CharacterCardPanel.h"

#include "Client/Base/GameClock.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UIModelViewport.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeCommands.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeSource.h"

#include <new>
#include <string>

namespace {

constexpr int kSkinImage = 1570;
// Indexed by the runs in kFrameRuns, whose exclusive ends therefore may not pass 6, the number of
// images here.
constexpr int kFrameImages[] = {1571, 1572, 1573, 1574, 1575, 1576};
constexpr int kNameImage = 1601;
constexpr int kViewportBackground = 1814;
constexpr int32_t kFraming = 4;
constexpr int32_t kNameUnits = 25;

// First and last (exclusive) frame image of each opening step.
const int32_t kFrameRuns[CCharacterCardPanel::kSteps][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 3}, {1, 4},
                                                            {2, 5}, {3, 6}, {4, 6}, {5, 6}, {6, 6}};

} // namespace

CCharacterCardPanel::CCharacterCardPanel() : CUIWindow(kTaskMakeCard)
{
    AddStyle(UI_STYLE_NO_HISTORY | UI_STYLE_NO_ACTIVATE);
    RemoveStyle(UI_STYLE_TAB_STOP);
}

// Step 4 gives 1 and 4, so images 1572 to 1574 are drawn. Step 9, and a step outside the table,
// give an empty run. Either pointer may be null.
void CCharacterCardPanel::GetFrameRun(int32_t step, int32_t* pFirst, int32_t* pLast)
{
    const bool inside = step >= 0 && step < kSteps;
    if (pFirst != nullptr)
        *pFirst = inside ? kFrameRuns[step][0] : 0;
    if (pLast != nullptr)
        *pLast = inside ? kFrameRuns[step][1] : 0;
}

bool CCharacterCardPanel::Build()
{
    SetSize(CUIPoint(kWidth, kHeight));
    auto* background = new (std::nothrow) CUIImage();
    if (background == nullptr)
        return false;
    AddChild(background);
    background->SetImageById(kViewportBackground, kWidth, kHeight);
    background->SetPosition(CUIPoint(0.0f, 0.0f));
    background->Show();

    m_pViewport = new (std::nothrow) CUIModelViewport();
    if (m_pViewport == nullptr)
        return false;
    AddChild(m_pViewport);
    m_pViewport->SetPosition(CUIPoint(0.0f, 0.0f));
    m_pViewport->SetSize(CUIPoint(kWidth, kHeight));
    m_pViewport->SetRenderSlot(kFraming);
    m_pViewport->AddStyle(UI_STYLE_MOUSE_TO_PARENT);
    m_pViewport->Show();

    m_pNameImage = new (std::nothrow) CUIImage();
    if (m_pNameImage == nullptr)
        return false;
    AddChild(m_pNameImage);
    m_pNameImage->SetImageById(kNameImage);
    m_pNameImage->SetPosition(CUIPoint(125.0f, 331.0f));
    m_pNameImage->Hide();

    m_pName = new (std::nothrow) CUILabel();
    if (m_pName == nullptr)
        return false;
    AddChild(m_pName);
    m_pName->RemoveStyle(UI_STYLE_TAB_STOP);
    m_pName->SetPosition(CUIPoint(141.0f, 340.0f));
    m_pName->SetSize(CUIPoint(112.0f, 9.0f));
    m_pName->Hide();
    return true;
}

void CCharacterCardPanel::Show()
{
    CUIWindow::Show();
    m_fElapsed = 0.0f;
    EnterStep(0);
}

// Step 0 clears what an earlier opening left, so the actor and name stay away until kActorStep;
// the other steps change only what Draw paints.
void CCharacterCardPanel::EnterStep(int32_t step)
{
    m_nStep = step;
    if (step == 0) {
        if (m_pViewport != nullptr)
            m_pViewport->SetObjectId(0);
        if (m_pName != nullptr)
            m_pName->Hide();
        if (m_pNameImage != nullptr)
            m_pNameImage->Hide();
    } else if (step == kActorStep) {
        if (m_pViewport != nullptr)
            m_pViewport->SetObjectId(GetCharacterMakeSource().GetMakeActorId());
        RefreshName();
        if (m_pName != nullptr)
            m_pName->Show();
        if (m_pNameImage != nullptr)
            m_pNameImage->Show();
    }
}

void CCharacterCardPanel::UpdateState()
{
    CUIWindow::UpdateState();
    // A panel not yet shown starts at kSteps and so stays idle; time spent hidden does not count.
    if (m_nStep >= kSteps - 1 || IsHidden())
        return;
    m_fElapsed += g_afFrameDelta[0];
    // A long frame enters each step in turn, so kActorStep is not skipped: 0.2 seconds from zero
    // takes three steps and leaves about 0.002.
    while (m_fElapsed >= kStepSeconds && m_nStep < kSteps - 1) {
        m_fElapsed -= kStepSeconds;
        EnterStep(m_nStep + 1);
    }
}

void CCharacterCardPanel::RefreshName()
{
    if (m_pName == nullptr)
        return;
    ICharacterMakeSource& source = GetCharacterMakeSource();
    // Zeroed, so a name the source leaves unwritten reads as empty. The family name is joined to
    // the given name with no space.
    wchar_t family[kNameUnits] = {};
    wchar_t given[kNameUnits] = {};
    source.GetFamilyName(family, kNameUnits);
    source.GetGivenName(given, kNameUnits);
    m_pName->SetText((std::wstring(family) + given).c_str());
}

void CCharacterCardPanel::Draw()
{
    // The element's image drawing applies the input and opacity alpha itself.
    const CColor32 colour = CColor32::FromArgb(0xFFFFFFFFu);
    // The skin goes under what the window draws, and the frame images, drawn after it, go on top.
    if (m_nStep >= kSkinStep)
        DrawImage(g_UIImageTable.GetImage(kSkinImage), CUIPoint(0.0f, 0.0f), GetSize(), colour);
    CUIWindow::Draw();
    int32_t first = 0;
    int32_t last = 0;
    GetFrameRun(m_nStep, &first, &last);
    for (int32_t i = first; i < last; ++i)
        DrawImage(g_UIImageTable.GetImage(kFrameImages[i]), CUIPoint(0.0f, 0.0f), GetSize(), colour);
}
