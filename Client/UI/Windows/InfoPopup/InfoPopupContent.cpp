/*
 * Gives the popup's content windows their shared layout steps and their link to the hub. A Fill
 * starts with BeginLayout, adds its controls through the Add helpers, reads PromptBottom to place
 * what lies below the prompt, and ends with FinishLayout, which needs the final size. Commands
 * travel to the hub either from a button that has it as listener or through HandToHub, which calls
 * its handler directly. The hub is looked up by its task address at each use, so no pointer to it
 * is kept here.
 */
#include "Client/UI/Windows/InfoPopup/InfoPopupContent.h"

#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UIScrollBar.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupSource.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kOverlaySkin = 103;
constexpr int kBackgroundSkin = 104;
constexpr int kPromptViewSkin = 127;
constexpr int kTitleBarSkin = 144;
constexpr int kCancelText = 1;
constexpr uint32_t kTitleColour = 0xFFFFDB83u;
constexpr int kWindowCancelNotify = 13;

} // namespace

int CInfoPopupContent::Round14(int x)
{
    // Rounds up to a multiple of 14: 15 gives 14 * (28 / 14) = 28, while 14 gives 14 * (27 / 14) =
    // 14 because the division truncates.
    return 14 * ((x + 13) / 14);
}

int CInfoPopupContent::TextWidth(const wchar_t* text)
{
    if (text == nullptr || *text == 0)
        return 0;
    return static_cast<int>(g_UIFont.GetTextWidth(kTextSize, text, 0));
}

int CInfoPopupContent::PromptBlock(const wchar_t* prompt)
{
    // A text 100 pixels wide becomes 114 and then 126. The cap of 294 is itself 21 * 14, so
    // rounding cannot push a long prompt past it.
    return Round14(std::min(TextWidth(prompt) + 14, kPromptWrap));
}

int CInfoPopupContent::WindowWidth(int t)
{
    // Only the part beyond the fixed 60 pixels is rounded: 228 stays 60 + 168, and 306 becomes 60
    // + 252 = 312.
    return 60 + Round14(t - 60);
}

void CInfoPopupContent::BeginLayout()
{
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kOverlaySkin));
    SetFrameSkin(g_UIImageTable.GetFrameSkin(kBackgroundSkin));
    SetNotifyCommand(kWindowCancelNotify, kCommandCancelNotice);
    // The window listens to itself, so notification 13 comes back through HandleMessage as
    // kCommandCancelNotice.
    SetListener(this);
}

bool CInfoPopupContent::AddPromptView(const wchar_t* prompt, int width, float x, float y, bool white)
{
    CUITextView* view = new (std::nothrow) CUITextView();
    if (view == nullptr)
        return false;
    if (!view->CreateScrollBar(15, 0)) {
        // The view is not a child yet, so nothing else would destroy it here.
        view->Destroy();
        return false;
    }
    AddChild(view);
    m_pPromptView = view;
    view->SetMargins(CUIPoint(8.0f, 8.0f));
    view->SetScrollBarOffset(CUIPoint(-20.0f, 8.0f));
    view->SetLineSpacing(2);
    view->SetFontSize(kTextSize);
    view->SetClientWidth(width - 60);
    view->SetBackgroundOffset(-4.0f, 0.0f, CUIPoint::UNIT_PIXELS);
    view->SetBackgroundMode(UI_TEXT_BACKGROUND_SKIN);
    view->SetAutoHeight(true, 5, 1);
    view->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kPromptViewSkin));
    if (white)
        view->SetTextColour(CColor32(255, 255, 255, 255));
    view->SetText(prompt != nullptr ? prompt : L"");
    view->ScrollToLine(0);
    // The bar is placed only after the text is set, since its position and length are taken from
    // the view's resulting size and client height.
    if (CUIScrollBar* bar = view->GetScrollBar()) {
        bar->SetControlStateBits(0x1, false);
        bar->SetPosition(CUIPoint(view->GetSize().GetPixelX() - 24.0f, 8.0f));
        bar->SetSize(CUIPoint(bar->GetSize().GetPixelX(), float(view->GetClientHeight() - 2)));
    }
    view->SetPosition(CUIPoint(x, y));
    view->Show();
    return true;
}

CUILabel* CInfoPopupContent::AddTextLabel(const wchar_t* text, float x, float y, float w, bool gold)
{
    CUILabel* label = new (std::nothrow) CUILabel();
    if (label == nullptr)
        return nullptr;
    AddChild(label);
    label->SetTextSize(kTextSize);
    label->SetText(text != nullptr ? text : L"");
    label->SetSize(CUIPoint(w, 14.0f));
    label->SetPosition(CUIPoint(x, y));
    if (gold)
        label->SetTextColour(CColor32::FromArgb(kTitleColour));
    return label;
}

bool CInfoPopupContent::AddTitleBar(const wchar_t* title, int width, float x, float y)
{
    CUIFrameImage* bar = new (std::nothrow) CUIFrameImage();
    if (bar == nullptr)
        return false;
    AddChild(bar);
    bar->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kTitleBarSkin));
    bar->SetSize(CUIPoint(float(width - 24), 22.0f));
    bar->SetPosition(CUIPoint(x, y));
    bar->Show();
    CUILabel* label = AddTextLabel(title, x, y + 4.0f, float(width - 24), true);
    if (label == nullptr)
        return false;
    // Centred in a box 14 high that starts 4 pixels down, which puts the text in the middle of the
    // 22 pixel bar.
    label->SetControlStateBits(UI_LABEL_CENTRE_X | UI_LABEL_CENTRE_Y, true);
    label->Show();
    return true;
}

CUITextButton* CInfoPopupContent::AddButton(const wchar_t* caption, float x, float y, int32_t command,
                                            CUIElement* listener, float w, float h, int32_t arg)
{
    CUITextButton* button = new (std::nothrow) CUITextButton();
    if (button == nullptr)
        return nullptr;
    AddChild(button);
    AddToTabOrder(button);
    button->SetCaption(caption != nullptr ? caption : L"");
    button->SetSize(CUIPoint(w, h));
    button->SetPosition(CUIPoint(x, y));
    button->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, command, arg);
    button->SetListener(listener != nullptr ? listener : this);
    button->Show();
    return button;
}

CUITextButton* CInfoPopupContent::AddCancelButton(float x, float y, float w, float h, int32_t arg)
{
    CUIElement* hub = Hub();
    // Without a hub there is no one to take the cancel, so the caller gets null; CInfoPickPopup
    // then fails its Fill.
    if (hub == nullptr)
        return nullptr;
    return AddButton(GetText1(kCancelText), x, y, kCommandCancel, hub, w, h, arg);
}

void CInfoPopupContent::FinishLayout(int width, float height)
{
    SetSize(CUIPoint(float(width), height));
    const IUIServices& s = GetUIServices();
    AddStyle(UI_STYLE_SCREEN_POS);
    // The size passed in is used for centring: a window 312 wide on a screen of 1024 starts at x =
    // 356.
    SetPosition(
        CUIPoint((float(s.GetScreenWidth()) - float(width)) * 0.5f, (float(s.GetScreenHeight()) - height) * 0.5f));
}

CUIElement* CInfoPopupContent::Hub() const
{
    // The cast yields null both when no task has that address and when the task found is not a UI
    // element.
    return dynamic_cast<CUIElement*>(g_RootTask.FindTask(kTaskInfoPopup));
}

float CInfoPopupContent::PromptBottom() const
{
    if (m_pPromptView == nullptr)
        return 0.0f;
    return m_pPromptView->GetPosition().GetPixelY() + m_pPromptView->GetSize().GetPixelY();
}

void CInfoPopupContent::HandToHub(const S_TASK_MESSAGE& msg, TaskPayloadWord word0)
{
    CUIElement* hub = Hub();
    if (hub == nullptr)
        return;
    // Only the command and the new word 0 are passed on; the other payload words of msg are not
    // copied. The hub may close this window before the call returns.
    S_TASK_MESSAGE out(kTaskInfoPopup, TASK_KIND_DATA, msg.nSubId, word0);
    hub->HandleMessage(out);
}

int CInfoPopupContent::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == kCommandCancelNotice) {
        // With no active queue the notice is still consumed, so it has no effect and the window
        // stays open.
        if (GetInfoPopupSource().IsNoticeQueueActive()) {
            S_TASK_MESSAGE cancel(kTaskInfoPopup, TASK_KIND_DATA, kCommandCancel);
            HandToHub(cancel, 0);
        }
        return 1;
    }
    return CUIWindow::HandleMessage(msg);
}

void CInfoPopupContent::OnDestroy()
{
    Reset();
    // Cleared here and not in Reset, because an override such as CInfoPickPopup's resets only its
    // own pointers and does not call the base.
    m_pPromptView = nullptr;
    CUIWindow::OnDestroy();
}
