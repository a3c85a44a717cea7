/*
 * Dresses a window in a single picture and lays a label of exactly the picture's size over it, so
 * centred text falls in the middle of the image. Build must come before SetText, which does
 * nothing until the label exists.
 */
#include "Client/UI/Windows/MainMenu/MainMenuBanner.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/UIServices.h"

#include <new>

CMainMenuBanner::CMainMenuBanner() : CUIWindow(kTaskMenuBanner)
{
    AddStyle(UI_STYLE_NO_HISTORY | UI_STYLE_SCREEN_POS);
    RemoveStyle(UI_STYLE_MOUSE_TARGET);
}

CMainMenuBanner::~CMainMenuBanner() = default;

void CMainMenuBanner::Build()
{
    S_UI_FRAME_SKIN skin;
    skin.Reset();
    skin.SetPiece(4, kImage, 0);
    skin.UpdateBorders();
    SetOverlaySkin(skin);

    const S_UI_IMAGE& image = g_UIImageTable.GetImage(kImage);
    m_pLabel = new (std::nothrow) CUILabel();
    if (m_pLabel != nullptr) {
        AddChild(m_pLabel);
        m_pLabel->SetPosition(CUIPoint(0.0f, 0.0f));
        m_pLabel->SetControlStateBits(UI_LABEL_CENTRE_X | UI_LABEL_CENTRE_Y, true);
        m_pLabel->SetSize(CUIPoint(float(image.nWidth), float(image.nHeight)));
        SetSize(m_pLabel->GetSize());
    }
    Place();
}

void CMainMenuBanner::Place()
{
    const IUIServices& s = GetUIServices();
    // On a 1024 by 768 screen the anchor is (512, 712), since 768 - 56 = 712. The screen size is
    // read on each call.
    SetPositionAligned(CUIPoint(0.5f * float(s.GetScreenWidth()), float(s.GetScreenHeight()) - kRaise), 0.5f, 1.0f);
}

void CMainMenuBanner::SetText(int textId)
{
    if (m_pLabel == nullptr)
        return;
    m_pLabel->SetText(GetText2(textId));
}
