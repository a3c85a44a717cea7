/*
 * Runs the main character make window: it builds the menu, button bar, sliders, card view, choice
 * list and name panel, reveals them in timed steps, and turns their commands into calls on the
 * character make source. Children report to the panel by data messages, which HandleMessage sorts
 * out. Opening a page disables the main controls until the choice list or the name panel reports
 * that it closed. The chosen looks are kept in the source, not here, so values are read back from
 * it when a page opens or the sliders are shown.
 */
#include "Client/UI/Windows/CharacterMake/CharacterMakePanel.h"

#include "Client/Base/GameClock.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UISlider.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Windows/CharacterMake/CaptionPanel.h"
#include "Client/UI/Windows/CharacterMake/CharacterCardPanel.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeCommands.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeScreen.h"
#include "Client/UI/Windows/CharacterMake/CharacterMakeSource.h"
#include "Client/UI/Windows/CharacterMake/ImageStrip.h"
#include "Client/UI/Windows/CharacterMake/LookChoiceWindow.h"
#include "Client/UI/Windows/CharacterMake/NamePanel.h"
#include "Client/UI/Windows/CharacterMake/PreviewRotateHandle.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Client/UI/Windows/MainMenu/MainMenuPanel.h"
#include "Client/UI/Windows/PreGame/PreGameParts.h"

#include <new>

namespace {

constexpr int kTitleImage = 1800;
constexpr int kMenuSkin = 20;
constexpr int kTrackImage = 1602;
// The slider control's own knob.
constexpr int kThumbImage = 1034;
constexpr int kToggleSkins[] = {16, 18, 19, 16, 17};  // normal, hover, pressed, disabled, background
constexpr int32_t kResetText = 47;         // table 2
constexpr int32_t kResetQuestion = 32;     // table 2
constexpr int32_t kNoGivenName = 51;       // table 2
constexpr int32_t kOkText = 0;             // table 1
constexpr int32_t kBackText = 229;         // table 1
// Key actions that turn the make actor while the name panel is closed.
constexpr int kActionRotateLeft = 12;
constexpr int kActionRotateRight = 13;
constexpr int32_t kNameUnits = 25;
constexpr float kScreenBase = 1024.0f;

// One row per menu button; the row index is also the page number that OpenPage and OnChoice use.
struct S_MENU_ROW {
    int32_t text;     // table 2
    int32_t caption;  // table 2, the page's caption
};
const S_MENU_ROW kMenu[CCharacterMakePanel::kMenuButtons] = {
    {41, 75}, {36, 76}, {38, 77}, {107, 115}, {37, 78}, {39, 79}, {40, 80}, {84, 81}, {42, 82}, {46, 83},
};
// Menu buttons 0 to 3 first have the preview task prepare their characters; it answers with the
// page command once they stand.
const int32_t kStripOps[] = {CCharacterPreviewTask::PREVIEW_OP_STRIP_PRESETS, CCharacterPreviewTask::PREVIEW_OP_STRIP_PART9, CCharacterPreviewTask::PREVIEW_OP_STRIP_PART8, CCharacterPreviewTask::PREVIEW_OP_STRIP_PART8B};

// Parent and listener are separate because the bar and menu buttons sit in child windows yet
// report to the panel. The argument goes with the command, as the row index does for
// MAKE_CMD_MENU. Null when the allocation fails.
CUITextButton* AddTextButton(CUIElement& parent, CUIElement& listener, const wchar_t* caption, float x, float y,
                             float w, float h, int32_t command, int32_t argument = 0)
{
    auto* button = new (std::nothrow) CUITextButton();
    if (button == nullptr)
        return nullptr;
    parent.AddChild(button);
    button->SetCaption(caption);
    button->SetPosition(CUIPoint(x, y));
    button->SetSize(CUIPoint(w, h));
    button->SetListener(&listener);
    button->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, command, argument);
    button->Show();
    return button;
}

// Makes a hidden slider running from 0 to 100. Orientation 0 is passed for the tall height slider
// and 1 for the wide shape slider.
CUISlider* AddSlider(CUIWindow& parent, int32_t orientation, float x, float y, float w, float h, int32_t command)
{
    auto* slider = new (std::nothrow) CUISlider();
    if (slider == nullptr)
        return nullptr;
    parent.AddChild(slider);
    slider->InitDefaults();
    slider->SetOrientation(orientation);
    slider->SetSize(CUIPoint(w, h));
    slider->SetPosition(CUIPoint(x, y));
    slider->SetArrowButtons(0);
    slider->SetTrackMetrics(12.0f, 6.0f, 6.0f, CUIPoint(9.0f, 9.0f), 9.0f, 11.0f);
    S_UI_FRAME_SKIN track;
    track.Reset();
    track.SetPiece(4, kTrackImage, static_cast<int16_t>((UI_AXIS_STRETCH << 8) | UI_AXIS_STRETCH));
    track.UpdateBorders();
    slider->SetBackgroundSkin(track);
    slider->SetThumbImage(g_UIImageTable.GetImage(kThumbImage));
    slider->SetTextVisible(0);
    slider->SetMinimum(0);
    slider->SetMax(100);
    slider->SetValue(50);
    slider->Layout();
    // Told only from now on: the start value is the slider's, not a change of the actor.
    slider->SetListener(&parent);
    slider->SetNotifyCommand(CUISlider::kNotifyChanged, command);
    slider->Hide();
    return slider;
}

} // namespace

CCharacterMakePanel::CCharacterMakePanel() : CUIWindow(kTaskMakePanel)
{
    RemoveStyle(UI_STYLE_TAB_STOP);
    AddStyle(UI_STYLE_NO_HISTORY);
}

CUITextButton* CCharacterMakePanel::GetMenuButton(int32_t i) const
{
    return i >= 0 && i < kMenuButtons ? m_apMenuButtons[i] : nullptr;
}

// Order matters here: the rotate area is placed from the sliders, and the choice list and name
// panel from the menu and card, so those come first. False at the first child that cannot be made,
// with those already added left in place.
bool CCharacterMakePanel::Build(bool familyEditable)
{
    const IUIServices& screen = GetUIServices();
    const float width = static_cast<float>(screen.GetScreenWidth());
    const float height = static_cast<float>(screen.GetScreenHeight());
    SetPosition(CUIPoint(0.0f, 0.0f));
    SetSize(CUIPoint(1.0f, 1.0f, CUIPoint::UNIT_SCREEN));

    m_pRotate = new (std::nothrow) CPreviewRotateHandle();
    if (m_pRotate == nullptr)
        return false;
    AddChild(m_pRotate);
    m_pRotate->Show();
    m_pTopStrip = makescreen::AddTopStrip(*this);
    m_pBottomStrip = makescreen::AddBottomStrip(*this);
    if (m_pTopStrip == nullptr || m_pBottomStrip == nullptr)
        return false;
    m_pCaption = new (std::nothrow) CCaptionPanel(kTaskMakeCaption.nId);
    if (m_pCaption == nullptr)
        return false;
    AddChild(m_pCaption);
    if (!m_pCaption->Build(kNoPageCaption))
        return false;
    m_pCaption->Hide();
    m_pTitle = makescreen::AddTitle(*this, kTitleImage);
    if (m_pTitle == nullptr)
        return false;

    m_pCard = new (std::nothrow) CCharacterCardPanel();
    if (m_pCard == nullptr)
        return false;
    AddChild(m_pCard);
    if (!m_pCard->Build())
        return false;
    // At 1024 by 768 the card stands at x 687 (1024 - 312 - 25) and y about 131. The right margin
    // grows with the screen, the card does not.
    m_pCard->SetPosition(CUIPoint(width - CCharacterCardPanel::kWidth - width * 25.0f / kScreenBase, 0.1706f * height));
    m_pCard->Hide();

    if (!BuildBar() || !BuildMenu() || !BuildSliders())
        return false;
    PlaceRotateArea(false);

    const CUIPoint menuAt = m_pMenu->GetPosition();
    const CUIPoint cardAt = m_pCard->GetPosition();
    m_pChoices = new (std::nothrow) CLookChoiceWindow();
    if (m_pChoices == nullptr)
        return false;
    AddChild(m_pChoices);
    if (!m_pChoices->Build(menuAt, cardAt))
        return false;
    m_pChoices->Hide();

    m_pNamePanel = new (std::nothrow) CNamePanel();
    if (m_pNamePanel == nullptr)
        return false;
    AddChild(m_pNamePanel);
    if (!m_pNamePanel->Build(familyEditable))
        return false;
    // Centres the name panel between the left edges of menu and card: at 1024 wide, (62 + 687) / 2
    // is about 374. At 800 or less it is centred in the space left of the card instead.
    const float middle = width > 800.0f ? (menuAt.GetPixelX() + cardAt.GetPixelX()) / 2.0f : cardAt.GetPixelX() / 2.0f;
    m_pNamePanel->SetPosition(CUIPoint(middle - CNamePanel::kWidth / 2.0f, menuAt.GetPixelY()));
    m_pNamePanel->Hide();

    // Menu buttons are missing here because BuildMenu puts them in the menu window's own tab
    // order.
    for (CUIElement* control : {static_cast<CUIElement*>(m_pToggle), static_cast<CUIElement*>(m_pHeightSlider),
                                static_cast<CUIElement*>(m_pShapeSlider), static_cast<CUIElement*>(m_pReset),
                                static_cast<CUIElement*>(m_pOk), static_cast<CUIElement*>(m_pBack)})
        AddToTabOrder(control);
    return true;
}

bool CCharacterMakePanel::BuildBar()
{
    const IUIServices& screen = GetUIServices();
    const float width = static_cast<float>(screen.GetScreenWidth());
    const float height = static_cast<float>(screen.GetScreenHeight());
    m_pBar = new (std::nothrow) CUIWindow(kTaskMakeButtonBar);
    if (m_pBar == nullptr)
        return false;
    AddChild(m_pBar);
    m_pBar->AddStyle(UI_STYLE_NO_ACTIVATE | UI_STYLE_NO_HISTORY);
    m_pBar->RemoveStyle(UI_STYLE_TAB_STOP);
    // Leaves 60 pixels on each side. At 1024 wide the bar is 904, with OK at 708 and Back at 808,
    // which puts 4 pixels between them.
    const float barWidth = width - 120.0f;
    m_pBar->SetPosition(CUIPoint(60.0f, height - 56.0f));
    m_pBar->SetSize(CUIPoint(barWidth, 24.0f));
    m_pReset = AddTextButton(*m_pBar, *this, pregame::Text2(kResetText), 0.0f, 0.0f, 96.0f, 24.0f, MAKE_CMD_RESET);
    m_pOk = AddTextButton(*m_pBar, *this, pregame::Text1(kOkText), barWidth - 196.0f, 0.0f, 96.0f, 24.0f, MAKE_CMD_OK);
    m_pBack = AddTextButton(*m_pBar, *this, pregame::Text1(kBackText), barWidth - 96.0f, 0.0f, 96.0f, 24.0f,
                            MAKE_CMD_BACK);
    m_pBar->Hide();
    return m_pReset != nullptr && m_pOk != nullptr && m_pBack != nullptr;
}

bool CCharacterMakePanel::BuildMenu()
{
    const IUIServices& screen = GetUIServices();
    m_pMenu = new (std::nothrow) CUIWindow(kTaskMakeMenu);
    if (m_pMenu == nullptr)
        return false;
    AddChild(m_pMenu);
    m_pMenu->AddStyle(UI_STYLE_NO_ACTIVATE | UI_STYLE_NO_HISTORY);
    m_pMenu->RemoveStyle(UI_STYLE_TAB_STOP);
    m_pMenu->SetPosition(CUIPoint(0.0605f * static_cast<float>(screen.GetScreenWidth()),
                                  0.1628f * static_cast<float>(screen.GetScreenHeight())));
    m_pMenu->SetSize(CUIPoint(180.0f, 376.0f));
    m_pMenu->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kMenuSkin));
    // With the wider gaps after rows 0 and 8 the tops run 30, 70, 100 and so on to 280, then 320;
    // the last button ends at 344, inside the 376 of the menu.
    float y = 30.0f;
    for (int32_t i = 0; i < kMenuButtons; ++i) {
        m_apMenuButtons[i] =
            AddTextButton(*m_pMenu, *this, pregame::Text2(kMenu[i].text), 28.0f, y, 124.0f, 24.0f, MAKE_CMD_MENU, i);
        if (m_apMenuButtons[i] == nullptr)
            return false;
        m_pMenu->AddToTabOrder(m_apMenuButtons[i]);
        // The presets and the name stand apart from the look entries.
        y += (i == 0 || i == 8) ? 40.0f : 30.0f;
    }
    m_pMenu->Hide();
    return true;
}

// Positions scale with the screen. At 1024 by 768 the height slider starts at about (605, 178) and
// is 400 tall, and the shape slider starts at about (669, 642) and is 284 wide. PlaceRotateArea
// reads these positions.
bool CCharacterMakePanel::BuildSliders()
{
    const IUIServices& screen = GetUIServices();
    const float width = static_cast<float>(screen.GetScreenWidth());
    const float height = static_cast<float>(screen.GetScreenHeight());
    m_pToggle = AddTextButton(*this, *this, L"", 0.5898f * width, 0.7526f * height + 26.0f, 56.0f, 42.0f,
                              MAKE_CMD_CARD_VIEW);
    if (m_pToggle == nullptr)
        return false;
    const CUIImageTable& table = g_UIImageTable;
    m_pToggle->SetStateSkins(table.GetFrameSkin(kToggleSkins[0]), table.GetFrameSkin(kToggleSkins[1]),
                             table.GetFrameSkin(kToggleSkins[2]), table.GetFrameSkin(kToggleSkins[3]));
    m_pToggle->SetFrameSkin(table.GetFrameSkin(kToggleSkins[4]));
    // Stays off until reveal step 5, so the card cannot be opened by the button before the sliders
    // are up.
    m_pToggle->SetDisabled(true);
    m_pHeightSlider = AddSlider(*this, 0, 0.5908f * width, 0.2318f * height, 20.0f, height * 400.0f / 768.0f,
                                MAKE_CMD_HEIGHT);
    m_pShapeSlider = AddSlider(*this, 1, 0.6533f * width, 0.7526f * height + 64.0f, width * 284.0f / kScreenBase,
                               20.0f, MAKE_CMD_SHAPE);
    return m_pHeightSlider != nullptr && m_pShapeSlider != nullptr;
}

// Moves the rotate handle over the view in use: the card when it is open, otherwise the space
// above the shape slider. Without the sliders the second case leaves the handle where it was.
void CCharacterMakePanel::PlaceRotateArea(bool onCard)
{
    if (m_pRotate == nullptr)
        return;
    if (onCard && m_pCard != nullptr) {
        const CUIPoint& at = m_pCard->GetPosition();
        const CUIPoint& size = m_pCard->GetSize();
        // The inset is 36 at the sides and 24 above and below, so the 312 by 388 card gives an
        // area of 240 by 340.
        m_pRotate->SetPosition(CUIPoint(at.GetPixelX() + 36.0f, at.GetPixelY() + 24.0f));
        m_pRotate->SetSize(CUIPoint(size.GetPixelX() - 72.0f, size.GetPixelY() - 48.0f));
        return;
    }
    if (m_pShapeSlider == nullptr || m_pHeightSlider == nullptr)
        return;
    const float x = m_pShapeSlider->GetPosition().GetPixelX();
    const float top = m_pHeightSlider->GetPosition().GetPixelY();
    m_pRotate->SetPosition(CUIPoint(x, top));
    // As wide as the shape slider and reaching from the height slider's top down to the shape
    // slider: about 284 by 464 at 1024 by 768.
    m_pRotate->SetSize(CUIPoint(m_pShapeSlider->GetSize().GetPixelX(), m_pShapeSlider->GetPosition().GetPixelY() - top));
}

void CCharacterMakePanel::Show()
{
    CUIWindow::Show();
    m_nRevealStep = 0;
}

// At most one reveal step is taken per frame, however long the frame was; the countdown restarts
// in full instead of carrying the overrun.
void CCharacterMakePanel::UpdateState()
{
    CUIWindow::UpdateState();
    if (m_nRevealStep >= kRevealDone)
        return;
    m_fRevealCountdown -= g_afFrameDelta[0];
    if (m_fRevealCountdown > 0.0f)
        return;
    m_fRevealCountdown = kRevealStepSeconds;
    EnterRevealStep(m_nRevealStep + 1);
}

// Brings up the parts of the screen in stages. Steps without a case, such as 3, only add a pause.
void CCharacterMakePanel::EnterRevealStep(int32_t step)
{
    m_nRevealStep = step;
    switch (step) {
    case 1:
        if (m_pTopStrip != nullptr)
            m_pTopStrip->Show();
        if (m_pBottomStrip != nullptr)
            m_pBottomStrip->Show();
        break;
    case 2:
        if (m_pTitle != nullptr)
            m_pTitle->Show();
        break;
    case 4:
        if (m_pBar != nullptr)
            m_pBar->Show();
        if (m_pMenu != nullptr)
            m_pMenu->Show();
        // Focus waits for this step because the bar and the menu were hidden until now.
        if (CUIElement* first = FindFirstFocusable())
            SetFocus(first, true);
        break;
    case 5:
        if (m_pCaption != nullptr)
            m_pCaption->Show();
        // Loaded before the sliders are shown, so they come up with the source's values and not
        // the 50 set in AddSlider.
        ShowSliderValues();
        if (m_pShapeSlider != nullptr)
            m_pShapeSlider->Show();
        if (m_pHeightSlider != nullptr)
            m_pHeightSlider->Show();
        if (m_pToggle != nullptr)
            m_pToggle->SetDisabled(false);
        break;
    default:
        break;
    }
}

void CCharacterMakePanel::ShowSliderValues()
{
    ICharacterMakeSource& source = GetCharacterMakeSource();
    if (m_pShapeSlider != nullptr)
        m_pShapeSlider->SetValue(source.GetShapeSlider());
    if (m_pHeightSlider != nullptr)
        m_pHeightSlider->SetValue(source.GetHeightSlider());
}

void CCharacterMakePanel::OnKeyTick(S_UI_INPUT_EVENT& ev)
{
    CUIWindow::OnKeyTick(ev);
    if (m_pNamePanel == nullptr || !m_pNamePanel->IsOwnHidden())
        return;
    // The two keys are tested apart, so holding both turns the actor one step each way and cancels
    // out.
    if (CUIInput::IsActionPressed(ev, kActionRotateLeft))
        GetCharacterMakeSource().RotatePreview(-kRotateStep);
    if (CUIInput::IsActionPressed(ev, kActionRotateRight))
        GetCharacterMakeSource().RotatePreview(kRotateStep);
}

// Acts on the bar and menu windows, not on their buttons one by one. The card view button and the
// rotate handle are not in the list, so opening a page does not disable them.
void CCharacterMakePanel::EnableControls(bool enabled)
{
    for (CUIElement* control : {static_cast<CUIElement*>(m_pBar), static_cast<CUIElement*>(m_pMenu),
                                static_cast<CUIElement*>(m_pHeightSlider), static_cast<CUIElement*>(m_pShapeSlider)})
        if (control != nullptr)
            control->SetDisabled(!enabled);
}

void CCharacterMakePanel::SetCaption(int32_t textId)
{
    if (m_pCaption != nullptr)
        m_pCaption->SetText(pregame::Text2(textId));
}

// Reached from MAKE_CMD_PAGE or straight from OnMenuButton. A negative page, or a missing choice
// list, is ignored before anything is disabled; otherwise the controls stay off until OnChoice
// gets a close flag or MAKE_CMD_NAME_CLOSED arrives.
void CCharacterMakePanel::OpenPage(int32_t page)
{
    if (m_pChoices == nullptr || page < 0)
        return;
    EnableControls(false);
    // Pages past the table are accepted for the name panel, so the caption lookup needs its own
    // bound.
    if (page < kMenuButtons)
        SetCaption(kMenu[page].caption);
    if (page >= kNamePage) {
        if (m_pNamePanel != nullptr)
            m_pNamePanel->Show();
        return;
    }
    ICharacterMakeSource& source = GetCharacterMakeSource();
    int32_t value = 0;
    switch (page) {
    case 0: value = source.GetBodyPresetIndex(); break;
    case 1: value = source.GetLookPart9(); break;
    case 2: value = source.GetLookPart8(); break;
    case 3: value = source.GetLookPart8B(); break;
    case 4: value = source.GetLookColour9(); break;
    case 5: value = source.GetLookColour10(); break;
    case 6: value = source.GetLookColour8(); break;
    case 7: value = source.GetLookToneChoice(); break;
    default: value = source.GetVoiceType(); break;
    }
    // The source counts from 1 and the list from 0: a stored 3 marks entry 2, and OnChoice adds
    // the 1 back. A stored 0 gives -1, which matches no entry.
    m_pChoices->ShowPage(page, value - 1);
    m_pChoices->Show();
}

void CCharacterMakePanel::OnMenuButton(int32_t button)
{
    // A list still open from another page goes first, so it does not stay up while the preview
    // task prepares the next one.
    if (m_pChoices != nullptr && m_pChoices->IsVisible())
        m_pChoices->Hide();
    if (button >= 0 && button < static_cast<int32_t>(sizeof(kStripOps) / sizeof(kStripOps[0]))) {
        S_TASK_MESSAGE msg(kTaskCharacterPreview, TASK_KIND_DATA, kStripOps[button]);
        SendTaskMessage(msg);
        return;
    }
    OpenPage(button);
}

// Applies an entry at once, whether or not the list closes with it. A nonzero close also ends the
// page by turning the controls back on and restoring the caption used while no page is open.
void CCharacterMakePanel::OnChoice(int32_t page, int32_t entry, int32_t close)
{
    if (close != 0) {
        EnableControls(true);
        SetCaption(kNoPageCaption);
    }
    ICharacterMakeSource& source = GetCharacterMakeSource();
    const int32_t value = entry + 1;
    switch (page) {
    case 0:
        source.RequestBodyPreset(value);
        if (m_pCard != nullptr)
            m_pCard->RefreshName();
        break;
    case 1: source.SetLookPart9(value); break;
    case 2: source.SetLookPart8(value); break;
    case 3: source.SetLookPart8B(value); break;
    case 4: source.SetLookColour9(value); break;
    case 5: source.SetLookColour10(value); break;
    case 6: source.SetLookColour8(value); break;
    // The tone choice and the voice are bytes: the low byte of the value.
    case 7: source.SetLookToneChoice(static_cast<uint8_t>(value)); break;
    case 8: source.SetVoiceType(static_cast<uint8_t>(value)); break;
    default: break;
    }
}

// Only the given name is required here; an empty family name does not stop the creation request.
void CCharacterMakePanel::OnOk()
{
    wchar_t given[kNameUnits] = {};
    GetCharacterMakeSource().GetGivenName(given, kNameUnits);
    if (given[0] != 0) {
        S_TASK_MESSAGE msg(kTaskMainMenu, TASK_KIND_DATA, MENU_PREVIEW_CREATE);
        SendTaskMessage(msg);
        return;
    }
    ShowMessageBox(pregame::Text2(kNoGivenName), -1, 255);
}

void CCharacterMakePanel::ToggleCardView()
{
    m_nCardView = m_nCardView != 0 ? 0 : 1;
    if (m_pCard != nullptr) {
        // The hidden test keeps Show from being called on a card already up, which would restart
        // its opening at step 0.
        if (m_nCardView != 0 && m_pCard->IsOwnHidden())
            m_pCard->Show();
        else if (m_nCardView == 0 && !m_pCard->IsOwnHidden())
            m_pCard->Hide();
    }
    // The handle follows the view, and the standing preview is hidden while the card shows the
    // actor.
    PlaceRotateArea(m_nCardView != 0);
    GetCharacterMakeSource().SetPreviewHidden(m_nCardView != 0);
}

// Commands handled here return 1; other message kinds and unknown commands go to the base window.
// For the slider commands the value is read from the slider itself, not from the message.
int CCharacterMakePanel::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIWindow::HandleMessage(msg);
    ICharacterMakeSource& source = GetCharacterMakeSource();
    const int32_t w0 = static_cast<int32_t>(msg.anParam[0]);
    switch (msg.nSubId) {
    case MAKE_CMD_BACK:
        PostTaskMessage(S_TASK_MESSAGE(kTaskMainMenu, TASK_KIND_DATA, MENU_PREVIEW_LEAVE));
        return 1;
    case MAKE_CMD_RESET:
        ShowConfirmBox(pregame::Text2(kResetQuestion), MAKE_CMD_RESET_CONFIRMED, -1);
        return 1;
    case MAKE_CMD_RESET_CONFIRMED:
        source.ApplyPreset();
        // The preset can change what the source holds, so the sliders and the card name are read
        // again.
        ShowSliderValues();
        if (m_pCard != nullptr)
            m_pCard->RefreshName();
        return 1;
    case MAKE_CMD_OK:
        OnOk();
        return 1;
    case MAKE_CMD_PAGE:
        OpenPage(w0);
        return 1;
    case MAKE_CMD_MENU:
        OnMenuButton(w0);
        return 1;
    case MAKE_CMD_CHOICE:
        OnChoice(w0, static_cast<int32_t>(msg.anParam[1]), static_cast<int32_t>(msg.anParam[2]));
        return 1;
    case MAKE_CMD_NAME_CLOSED:
        if (m_pCard != nullptr)
            m_pCard->RefreshName();
        EnableControls(true);
        SetCaption(kNoPageCaption);
        return 1;
    case MAKE_CMD_SHAPE:
        if (m_pShapeSlider != nullptr)
            source.SetShapeSlider(static_cast<int32_t>(m_pShapeSlider->GetValue()));
        return 1;
    case MAKE_CMD_HEIGHT:
        if (m_pHeightSlider != nullptr && source.HasMakeActor())
            source.SetHeightSlider(static_cast<int32_t>(m_pHeightSlider->GetValue()));
        return 1;
    case MAKE_CMD_CARD_VIEW:
        ToggleCardView();
        return 1;
    default:
        return CUIWindow::HandleMessage(msg);
    }
}
