/*
 * Turns a description into a box with a wrapped text, an optional title and a row of equally wide
 * buttons, and turns a button's hide or close event into that button's command. The constructor
 * copies the description, BuildForShow or Build creates the children once, and SetMessage changes
 * the text later through the same layout steps. ComputeLayout settles the widths before the view
 * exists, while the height comes from the view once it holds the text. Each button carries its
 * index, which HandleMessage uses to find the command.
 */
#include "Client/UI/Dialogs/UIMessageBox.h"

#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"

#include <algorithm>

namespace {

constexpr float kLineWidth = 294.0f;
constexpr float kWideLineWidth = 434.0f;
constexpr float kLineSlack = 14.0f;
constexpr float kNarrowestArea = 154.0f;
constexpr float kWideExtra = 20.0f;

} // namespace

// ---------------------------------------------------------------- description

S_UI_MESSAGE_BOX_DESC::S_UI_MESSAGE_BOX_DESC()
{
    Init(nullptr, nullptr, nullptr, 0, nullptr);
}

void S_UI_MESSAGE_BOX_DESC::Init(const CUIElement* owner, const wchar_t* title, const wchar_t* text, int buttonCount,
                                 const wchar_t* const* buttonTexts)
{
    pszTitle = title;
    pszText = text;
    nButtonCount = std::min(std::max(buttonCount, 0), kMaxButtons);
    ppszButtonTexts = buttonTexts;
    ButtonSize = CUIPoint(68.0f, 24.0f);
    fFontSize = 14.0f;
    for (int i = 0; i < kMaxButtons; ++i) {
        aCommands[i] = S_TASK_MESSAGE(owner ? owner->GetClassCode() : 0, owner ? owner->GetId() : 0, TASK_KIND_DATA,
                                      UI_CMD_MESSAGE_BOX_BUTTON, i);
        aBindings[i] = CUIElement::S_BINDING_ENTRY{};
        // -1 marks a button without a binding; HandleMessage notifies bindings from id 0 upwards.
        aBindings[i].nBindingId = -1;
    }
}

// Has to follow Init, which overwrites all commands. Each of the eight slots can be set, whatever
// nButtonCount is, and without an owner the command is addressed to class code 0 and id 0.
void S_UI_MESSAGE_BOX_DESC::SetButtonCommand(int index, const CUIElement* owner, int32_t command)
{
    if (index < 0 || index >= kMaxButtons)
        return;
    aCommands[index] = S_TASK_MESSAGE(owner ? owner->GetClassCode() : 0, owner ? owner->GetId() : 0, TASK_KIND_DATA,
                                      command, index);
}

// ---------------------------------------------------------------- layout

CUIMessageBox::S_LAYOUT CUIMessageBox::ComputeLayout(float textWidth, bool wide, int buttonCount, float buttonWidth,
                                                     float paddingX)
{
    // With a 200 wide text, two buttons of 68 and padding 10 in a narrow box, the area is 214,
    // inner is 230 and the row is 2 * 68 + 4 = 140. The box becomes 250 wide and the first button
    // starts at (250 - 140) / 2 = 55.
    S_LAYOUT out = {};
    const float full = wide ? kWideLineWidth : kLineWidth;
    const float line = full - kLineSlack;
    float area;
    // 140 + 14 equals kNarrowestArea, so short texts share one minimum and the width does not jump
    // at the limit. A text over 280 (420 when wide) gets the full width and has to wrap.
    if (textWidth < 0.0f)
        area = full; // empty text
    else if (textWidth <= line)
        area = textWidth > 140.0f ? textWidth + kLineSlack : kNarrowestArea;
    else
        area = full;
    const float inner = area + 2.0f * kTextViewMargin + (wide ? kWideExtra : 0.0f);
    const int count = std::min(std::max(buttonCount, 0), S_UI_MESSAGE_BOX_DESC::kMaxButtons);
    const float row = count > 0 ? float(count) * buttonWidth + float(count - 1) * kButtonGap : 0.0f;
    if (row < inner) {
        out.fBoxWidth = inner + 2.0f * paddingX;
        out.fFirstButtonX = (out.fBoxWidth - row) / 2.0f;
    } else {
        // The buttons set the width here and the text area grows to match: four buttons of 80 make
        // a row of 332, more than the 310 of a full narrow text, so the area becomes 316.
        area = row - 2.0f * kTextViewMargin;
        out.fBoxWidth = row + 2.0f * paddingX;
        out.fFirstButtonX = paddingX;
    }
    out.fTextArea = area;
    out.fButtonWidth = buttonWidth;
    return out;
}

// ---------------------------------------------------------------- box

CUIMessageBox::CUIMessageBox(int32_t classCode, int32_t id, const S_UI_MESSAGE_BOX_DESC& desc)
    : CUIWindow(classCode, id)
{
    CopyDescription(desc);
}

CUIMessageBox::~CUIMessageBox() = default;

void CUIMessageBox::CopyDescription(const S_UI_MESSAGE_BOX_DESC& desc)
{
    // BuildForShow passes m_Desc itself through Build. Copying it onto itself would clear
    // m_ButtonTexts while ppszButtonTexts still leads to those strings.
    if (&desc == &m_Desc)
        return;
    m_Desc = desc;
    m_Desc.nButtonCount = std::min(std::max(desc.nButtonCount, 0), S_UI_MESSAGE_BOX_DESC::kMaxButtons);
    m_Title = desc.pszTitle ? desc.pszTitle : L"";
    m_Text = desc.pszText ? desc.pszText : L"";
    m_ButtonTexts.clear();
    for (int i = 0; i < m_Desc.nButtonCount; ++i) {
        const wchar_t* t = desc.ppszButtonTexts ? desc.ppszButtonTexts[i] : nullptr;
        m_ButtonTexts.push_back(t ? t : L"");
    }
    // The pointers are taken once all strings are in place: a push_back can move the vector's
    // strings and leave earlier c_str() results dangling.
    m_ButtonTextPtrs.clear();
    for (const std::wstring& t : m_ButtonTexts)
        m_ButtonTextPtrs.push_back(t.c_str());
    // A null title stays null, since Build picks the frame and the padding by it.
    m_Desc.pszTitle = desc.pszTitle ? m_Title.c_str() : nullptr;
    m_Desc.pszText = m_Text.c_str();
    m_Desc.ppszButtonTexts = m_ButtonTextPtrs.empty() ? nullptr : m_ButtonTextPtrs.data();
}

void CUIMessageBox::OnDestroy()
{
    m_Buttons.clear(); // the buttons are children: they go with the tree
    m_pTextView = nullptr;
    CUIWindow::OnDestroy();
}

CUITextButton* CUIMessageBox::GetButton(int i) const
{
    return (i >= 0 && i < int(m_Buttons.size())) ? m_Buttons[size_t(i)] : nullptr;
}

float CUIMessageBox::TextWidth(const wchar_t* text) const
{
    if (text == nullptr || *text == 0)
        return -1.0f;
    return g_UIFont.GetTextWidth(m_Desc.fFontSize, text, 0);
}

// One width serves all buttons: the widest caption plus 40, but not less than ButtonSize. Captions
// of 20 and 50 give max(68, 60, 90) = 90.
float CUIMessageBox::ButtonWidth() const
{
    float width = m_Desc.ButtonSize.GetPixelX();
    for (int i = 0; i < m_Desc.nButtonCount; ++i) {
        const wchar_t* t = m_Desc.ppszButtonTexts ? m_Desc.ppszButtonTexts[i] : nullptr;
        if (t != nullptr && *t != 0)
            width = std::max(width, g_UIFont.GetTextWidth(14.0f, t, 0) + 40.0f);
    }
    return width;
}

void CUIMessageBox::BuildForShow(bool close, bool wide)
{
    m_nWide = wide ? 1 : 0;
    Build(m_Desc, close);
}

void CUIMessageBox::Build(const S_UI_MESSAGE_BOX_DESC& desc, bool close)
{
    // Returns before desc is copied, so a built box keeps the description it was built with.
    if (m_nBuilt)
        return;
    SetTypeCode(kTypeCode);
    CopyDescription(desc);
    const int count = m_Desc.nButtonCount;
    if (count >= 2)
        AddStyle(UI_STYLE_NO_AUTO_FOCUS);
    const CUIImageTable& table = g_UIImageTable;
    const bool titled = m_Desc.pszTitle != nullptr;
    float padX, padY, textTop;
    if (titled) {
        SetOverlaySkin(table.GetFrameSkin(119));
        SetFrameSkin(table.GetFrameSkin(120));
        SetTitle(m_Desc.pszTitle);
        padX = padY = 10.0f;
        textTop = 32.0f;
    } else {
        SetOverlaySkin(table.GetFrameSkin(103));
        if (count >= 2)
            SetFrameSkin(table.GetFrameSkin(104));
        padX = padY = 14.0f;
        textTop = padY;
    }
    const S_LAYOUT layout = ComputeLayout(TextWidth(m_Desc.pszText), m_nWide != 0, count, ButtonWidth(), padX);

    CUITextView* view = new CUITextView();
    // On failure m_nBuilt stays 0 and no button is created, so SetMessage ignores its calls.
    if (!view->CreateScrollBar(15, 0)) {
        view->Destroy();
        return;
    }
    m_pTextView = view;
    AddChild(view);
    view->SetMargins(CUIPoint(kTextViewMargin, kTextViewMargin));
    if (m_nWide)
        view->SetScrollBarOffset(CUIPoint(-20.0f, 8.0f));
    view->SetFontSize(m_Desc.fFontSize);
    view->SetTextColour(CColor32(255, 255, 255, 255));
    view->SetClientWidth(static_cast<int>(layout.fTextArea));
    const int maxLines = titled ? 5 : (m_nWide ? 16 : 8);
    view->SetAutoHeight(true, maxLines, 1);
    // The line counts tested below depend on the width, the font size and the text, so these are
    // set first.
    view->SetText(m_Desc.pszText ? m_Desc.pszText : L"");
    if (view->GetLineCount() > 1 || count > 0)
        view->SetOverlaySkin(table.GetFrameSkin(127));
    view->SetBackgroundMode(UI_TEXT_BACKGROUND_SKIN);
    view->SetBackgroundDrawing(true);
    if (view->GetLineCount() > view->GetVisibleLineCount()) {
        // A text longer than the view takes the focus and scrolls by keyboard.
        view->SetFrameSkin(table.GetFrameSkin(128));
        AddToTabOrder(view);
    }
    view->SetPosition(CUIPoint(padX, textTop));
    view->ScrollToLine(0);
    view->Show();

    for (int i = 0; i < count; ++i) {
        CUITextButton* button = new CUITextButton();
        AddChild(button);
        AddToTabOrder(button);
        button->SetCaption(m_Desc.ppszButtonTexts ? m_Desc.ppszButtonTexts[i] : L"");
        // The last argument is the index that HandleMessage reads back from anParam[0].
        button->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, close ? UI_EVENT_CLOSE : UI_EVENT_HIDE, i);
        m_Desc.aBindings[i].nOwnerClassCode = button->GetClassCode();
        m_Desc.aBindings[i].nOwnerId = button->GetId();
        button->Show();
        m_Buttons.push_back(button);
    }
    m_nBuilt = 1;
    PlaceButtonsAndSize(layout, padY);
}

// Runs after the view holds its text, because everything hangs from the view's bottom edge. With
// padding 10 and a view from 32 to 72, the buttons sit at 78 and the box is 24 + 10 + 72 + 6 = 112
// high; without buttons it is 82.
void CUIMessageBox::PlaceButtonsAndSize(const S_LAYOUT& layout, float paddingY)
{
    const float viewBottom = m_pTextView->GetPosition().GetPixelY() + m_pTextView->GetSize().GetPixelY();
    float x = layout.fFirstButtonX;
    for (CUITextButton* button : m_Buttons) {
        button->SetSize(CUIPoint(layout.fButtonWidth, kButtonHeight));
        button->SetPosition(CUIPoint(x, viewBottom + 6.0f));
        x += layout.fButtonWidth + kButtonGap;
    }
    const float height = m_Buttons.empty() ? paddingY + viewBottom : kButtonHeight + paddingY + viewBottom + 6.0f;
    SetSize(CUIPoint(layout.fBoxWidth, height));
    CentreOnScreen();
}

void CUIMessageBox::CentreOnScreen()
{
    // The box's centre at the screen's centre, kept in fractions of the screen so that the box
    // keeps its place on the screen when the screen's size changes.
    CUIPoint pos = CUIPoint(0.5f, 0.5f, CUIPoint::UNIT_SCREEN).Subtract(GetSize().Multiply(0.5f, 0.5f));
    // A box placed within its parent (not in screen coordinates) is measured from the parent's
    // screen position, which is taken off so that the box still lands at the screen's centre.
    if (!HasStyle(UI_STYLE_SCREEN_POS))
        if (const CUIElement* parent = GetParent())
            pos.SubtractInPlace(parent->GetScreenPosition());
    SetPosition(pos);
}

void CUIMessageBox::SetMessage(const wchar_t* text)
{
    // OnDestroy drops the view but leaves m_nBuilt at 1, so both are tested.
    if (!m_nBuilt || m_pTextView == nullptr || text == nullptr || *text == 0)
        return;
    m_Text = text;
    m_Desc.pszText = m_Text.c_str();
    const bool titled = *GetTitle() != 0;
    const float pad = titled ? 10.0f : 14.0f;
    const S_LAYOUT layout = ComputeLayout(TextWidth(text), m_nWide != 0, int(m_Buttons.size()), ButtonWidth(), pad);
    m_pTextView->SetClientWidth(static_cast<int>(layout.fTextArea));
    m_pTextView->SetText(m_Text.c_str());
    // The new text can change the box's width and height, so the buttons are placed again and the
    // box returns to the screen's centre, even if it had been moved.
    PlaceButtonsAndSize(layout, pad);
}

int CUIMessageBox::HandleMessage(const S_TASK_MESSAGE& msg)
{
    // The base class handles the event before the button's command goes out.
    const int result = CUIWindow::HandleMessage(msg);
    if (msg.nKind == TASK_KIND_DATA && (msg.nSubId == UI_EVENT_HIDE || msg.nSubId == UI_EVENT_CLOSE)) {
        const TaskPayloadWord index = msg.anParam[0];
        // Only a button the box has carries a command: a box closed without one would send its
        // owner a spurious command.
        if (index >= 0 && index < TaskPayloadWord(m_Buttons.size()) && index < S_UI_MESSAGE_BOX_DESC::kMaxButtons) {
            const CUIElement::S_BINDING_ENTRY& binding = m_Desc.aBindings[index];
            if (binding.nBindingId >= 0)
                GetUIServices().NotifyBinding(&binding.nOwnerClassCode);
            S_TASK_MESSAGE command = m_Desc.aCommands[index];
            SendTaskMessage(command);
        }
    }
    return result;
}
