// The window's parts built from controls: the title label, the title-bar buttons, labels, the
// message-box helpers and the unique wait message; and the restore from the collapsed state.
#include "Client/UI/UIWindow.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIAnimatedImage.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Controls/UITextButton.h"

#include <string>

namespace {

// What UpdateTitleButtons needs to build one button. A push button sends only its first command,
// so secondCommand is 0 there.
struct S_TITLE_BUTTON {
    int iconImage;
    bool toggle;
    int32_t command;       // click (push) or checked (toggle)
    int32_t secondCommand; // unchecked (toggle)
    int skins[4];          // normal, hover, pressed, disabled
    bool takesPinnedInput; // state-word bit 0x20: stays usable while the window is pinned
};

// Rows are indexed by slot, and slot n is switched on by option bit 1 << n, so the order must
// match the TITLE_ constants and the low option bits: row 2, collapse, belongs to 0x4.
const S_TITLE_BUTTON kTitleButtons[CUIWindow::TITLE_BUTTON_COUNT] = {
    {176, false, UI_CMD_CLOSE, 0, {228, 230, 229, 228}, true},
    {182, true, UI_CMD_PIN, UI_CMD_UNPIN, {234, 236, 243, 234}, true},
    {192, true, UI_CMD_COLLAPSE, UI_CMD_RESTORE, {240, 242, 237, 240}, false},
    {198, false, UI_CMD_HELP, 0, {231, 233, 232, 231}, false},
};

// Both the size of a button without an icon texture and the spacing used by LayoutTitleButtons,
// whatever size an icon gives its button.
constexpr float kTitleButtonSize = 20.0f;
constexpr uint8_t kUniqueMessageLayer = 4;

} // namespace

// ---------------------------------------------------------------- title

void CUIWindow::SetTitle(const wchar_t* text)
{
    // The colour is ARGB: alpha 255, red 224, green 255, blue 99.
    SetTitleEx(text, CUIPoint(8, 6), CColor32::FromArgb(0xFFE0FF63u), 14.0f, 0);
}

void CUIWindow::SetTitleEx(const wchar_t* text, const CUIPoint& pos, CColor32 colour, float fontSize,
                           uint16_t labelFlags)
{
    // The label is created by the first call and reused by later ones, so changing the title does
    // not add children. Flags are only switched on: one set by an earlier call stays set.
    if (m_pTitle == nullptr) {
        m_pTitle = new CUILabel();
        AddChild(m_pTitle);
    }
    // The size and text must be in place before FitToText, which measures with them. The position
    // given here is the label's own; m_TitlePos places the buttons instead.
    m_pTitle->SetTextSize(fontSize);
    m_pTitle->SetControlStateBits(labelFlags, true);
    m_pTitle->SetText(text);
    m_pTitle->FitToText();
    m_pTitle->SetTextColour(colour);
    m_pTitle->SetPosition(pos);
}

const wchar_t* CUIWindow::GetTitle() const
{
    return m_pTitle != nullptr ? m_pTitle->GetText() : L"";
}

// ---------------------------------------------------------------- title-bar buttons

void CUIWindow::UpdateTitleButtons()
{
    // Brings the buttons in line with the option bits and can be called repeatedly: existing
    // buttons are kept with their checked state, missing ones are built and unwanted ones
    // destroyed. Options 0x9 give slots 0 and 3, close and help.
    const CUIImageTable& table = g_UIImageTable;
    for (int slot = 0; slot < TITLE_BUTTON_COUNT; ++slot) {
        // A reference into the array, so the assignments below update the member itself.
        CUITextButton*& button = m_apTitleButtons[slot];
        if (!(m_nOptions & (1 << slot))) {
            if (button != nullptr) {
                button->Destroy(); // leaves the children as it goes
                button = nullptr;
            }
            continue;
        }
        if (button != nullptr)
            continue;
        const S_TITLE_BUTTON& def = kTitleButtons[slot];
        button = new CUITextButton();
        button->SetSize(CUIPoint(kTitleButtonSize, kTitleButtonSize));
        AddChild(button);
        button->RemoveStyle(UI_STYLE_TAB_STOP);
        const S_UI_IMAGE& icon = table.GetImage(def.iconImage);
        // A negative texture id means there is no image to take a size from, and the button keeps
        // its 20 by 20.
        if (icon.nTextureId >= 0)
            button->SetSize(CUIPoint(float(icon.nWidth), float(icon.nHeight)));
        // The window is the listener, so the commands set below arrive in its HandleMessage. A
        // toggle needs two, one for each direction, and those handlers rely on the button's
        // checked state.
        button->SetListener(this);
        if (def.toggle) {
            button->SetToggleMode(1);
            button->SetNotifyCommand(UI_BUTTON_NOTIFY_CHECKED, def.command);
            button->SetNotifyCommand(UI_BUTTON_NOTIFY_UNCHECKED, def.secondCommand);
        } else {
            button->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, def.command);
        }
        button->SetStateSkins(table.GetFrameSkin(def.skins[0]), table.GetFrameSkin(def.skins[1]),
                              table.GetFrameSkin(def.skins[2]), table.GetFrameSkin(def.skins[3]));
        // Pinning blocks input for the window's descendants. Without this bit on the pin button, a
        // pinned window could not be unpinned by mouse.
        if (def.takesPinnedInput)
            button->SetStateWordBits(UI_WORD_STOP_BLOCK_SEARCH, true);
    }
    // Needed after removals too, so that the remaining buttons close the gap.
    LayoutTitleButtons();
}

void CUIWindow::LayoutTitleButtons()
{
    // Fills from right to left in slot order, and absent buttons leave no gap. With width 300 and
    // title position (6, 6), x starts at 294; a close button lands at 274 and a help button next
    // at 254, both at y = 6.
    float x = GetSize().GetPixelX() - m_TitlePos.GetPixelX();
    const float y = m_TitlePos.GetPixelY();
    for (CUITextButton* button : m_apTitleButtons) {
        if (button == nullptr)
            continue;
        x -= kTitleButtonSize;
        button->SetPosition(CUIPoint(x, y));
    }
}

// ---------------------------------------------------------------- collapse

void CUIWindow::RestoreFromCollapse()
{
    // A maximum of 0 by 0 counts as unset, and then size and position stay as they are. The
    // maximum may also have been filled in by an edge resize in OnMouse.
    if (m_MaxSize.GetPixelX() != 0.0f || m_MaxSize.GetPixelY() != 0.0f) {
        const CUIPoint size = GetSize();
        m_RestoreSize = size;
        m_RestorePos = GetPosition();
        // The difference needs the old size, so it is taken before SetSize.
        StretchChildren(int(m_MaxSize.GetPixelX() - size.GetPixelX()), int(m_MaxSize.GetPixelY() - size.GetPixelY()));
        SetSize(CUIPoint(m_MaxSize.GetPixelX(), m_MaxSize.GetPixelY()));
        Layout();
    }
    // The bit is cleared before 12 is fired, so listeners already see the window as restored.
    m_nWindowState &= ~UI_WINDOW_COLLAPSED;
    FireNotify(12);
}

// ---------------------------------------------------------------- labels

CUILabel* CUIWindow::AddLabelEx(const wchar_t* text, float x, float y, float fontSize, int32_t tabIndex,
                                uint16_t labelFlags)
{
    CUILabel* label = new CUILabel();
    // With this flag the label refers to the caller's buffer, which must then outlive the label.
    if (labelFlags & UI_LABEL_NOT_OWNED)
        label->SetTextRef(text);
    else
        label->SetText(text);
    // Set before fitting, as the label's size depends on the font size.
    label->SetTextSize(fontSize);
    label->FitToText();
    label->SetControlStateBits(labelFlags, true);
    if ((labelFlags & (UI_LABEL_CENTRE_X | UI_LABEL_RIGHT)) && text != nullptr)
        x -= g_UIFont.GetTextWidth(fontSize, text, 0) * 0.5f;
    // Centres the line on y: font size 14 at y = 100 puts the label's top at 93.
    if (labelFlags & UI_LABEL_CENTRE_Y)
        y -= fontSize * 0.5f;
    label->SetPosition(CUIPoint(x, y));
    AddChild(label);
    if (tabIndex != UI_TAB_INDEX_NONE)
        AddToTabOrder(label);
    return label;
}

CUILabel* CUIWindow::AddLabel(const wchar_t* text, float x, float y, int32_t tabIndex, uint16_t labelFlags)
{
    // The not-owned flag is forced on, so the text must outlive the label. For a temporary string
    // call AddLabelEx without that flag.
    return AddLabelEx(text, x, y, 14.0f, tabIndex, static_cast<uint16_t>(labelFlags | UI_LABEL_NOT_OWNED));
}

// ---------------------------------------------------------------- message boxes

CUIMessageBox* CUIWindow::OpenMessageBoxEx(const wchar_t* title, const wchar_t* text, int buttonCount,
                                           const wchar_t* const* buttonTexts, int commandCount,
                                           const int32_t* commands)
{
    S_UI_MESSAGE_BOX_DESC desc;
    desc.Init(this, title, text, buttonCount, buttonTexts);
    // A negative entry, a missing array or one shorter than the button count leaves the remaining
    // buttons with their default command. The second bound keeps a long array from addressing
    // buttons the box does not have.
    if (commands != nullptr)
        for (int i = 0; i < commandCount && i < desc.nButtonCount; ++i)
            if (commands[i] >= 0)
                desc.SetButtonCommand(i, this, commands[i]);
    // The box shares the window's class code and differs in its id: window 5 gets box 0x10000005,
    // while its wait message is 0x18000005, so FindUniqueMessage does not mistake one for the
    // other.
    CUIMessageBox* box = new CUIMessageBox(GetClassCode(), GetId() | kMessageBoxIdBit, desc);
    AddChild(box);
    box->AddStyle(UI_STYLE_SCREEN_POS);
    box->SetStateWordBits(UI_WORD_MODAL4, true);
    box->BuildForShow(true, false);
    box->Show();
    // The box belongs to the window's children; the caller may use the pointer but must not delete
    // it.
    return box;
}

CUIMessageBox* CUIWindow::OpenMessageBox(const wchar_t* title, const wchar_t* text, int32_t command,
                                         uint8_t drawLayer)
{
    // The OK text is looked up once and kept.
    static const std::wstring s_Ok = GetText1(272);
    const wchar_t* texts[1] = {s_Ok.c_str()};
    const int32_t commands[1] = {command};
    // A negative command is passed as a count of 0, so the OK button keeps its default.
    CUIMessageBox* box = OpenMessageBoxEx(title, text, 1, texts, command >= 0 ? 1 : 0, commands);
    if (box != nullptr)
        box->SetDrawLayer(drawLayer);
    return box;
}

void CUIWindow::ShowMessageBox(const wchar_t* text, int32_t command, uint8_t drawLayer)
{
    OpenMessageBox(nullptr, text, command, drawLayer);
}

CUIMessageBox* CUIWindow::ShowConfirmBox(const wchar_t* title, const wchar_t* text, int32_t command1,
                                         int32_t command2)
{
    const std::wstring yes = GetText1(162), no = GetText1(163);
    const wchar_t* texts[2] = {yes.c_str(), no.c_str()};
    // In button order: command1 answers Yes, command2 answers No.
    const int32_t commands[2] = {command1, command2};
    return OpenMessageBoxEx(title, text, 2, texts, 2, commands);
}

void CUIWindow::ShowError(const wchar_t* text, int type, bool asBox)
{
    if (asBox) {
        // As a box the type is ignored, -1 leaves the button's default command and 255 the
        // inherited draw layer. The return skips the error sound below.
        OpenMessageBox(nullptr, text, -1, 255);
        return;
    }
    // Types 1 and 2 are system messages of kinds 3 and 4, any other type shows nothing; the error
    // sound plays whatever the type.
    if (type == 1 || type == 2)
        GetUIServices().ShowSystemMessage(text, type + 2);
    PlayUISound(UI_SOUND_ERROR, false);
}

void CUIWindow::ShowInfo(const wchar_t* text, int type, bool asBox)
{
    // Types 1 and 2 are system messages of kinds 1 and 2; any other type shows nothing.
    if (asBox)
        OpenMessageBox(nullptr, text, -1, 255);
    else if (type == 1 || type == 2)
        GetUIServices().ShowSystemMessage(text, type);
}

// ---------------------------------------------------------------- unique message

CUIElement* CUIWindow::FindUniqueMessage() const
{
    // Looks through direct children only and matches class code and id together. Passing over
    // closed ones lets a new message open while the old one still waits to be destroyed.
    const int32_t id = GetUniqueMessageId();
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        CUIElement* child = dynamic_cast<CUIElement*>(GetChildAt(i));
        // A closed message is on its way out (destroyed at the next update).
        if (child != nullptr && child->GetClassCode() == GetClassCode() && child->GetId() == id &&
            !(child->GetStateBits() & UI_STATE_CLOSED))
            return child;
    }
    return nullptr;
}

bool CUIWindow::IsUniqueMessageShown() const
{
    return FindUniqueMessage() != nullptr;
}

void CUIWindow::CloseUniqueMessage()
{
    // Sends an event instead of destroying the node here; with no message open it does nothing.
    if (CUIElement* node = FindUniqueMessage())
        SendUIEvent(node, UI_EVENT_CLOSE);
}

void CUIWindow::ShowUniqueMessage(const wchar_t* text)
{
    // While a message is open a further call is dropped together with its text, so new text needs
    // CloseUniqueMessage first.
    if (IsUniqueMessageShown())
        return;
    IUIServices& services = GetUIServices();
    // The marker carries the unique id, so IsUniqueMessageShown reports it and CloseUniqueMessage
    // closes it just like a box with text.
    if (text == nullptr) {
        // An empty marker at the screen's right edge.
        CUIWindow* marker = new CUIWindow(GetClassCode(), GetUniqueMessageId());
        CUILabel* label = new CUILabel();
        label->SetText(L"");
        label->FitToText();
        marker->AddChild(label);
        marker->SetSize(label->GetSize());
        marker->SetPosition(CUIPoint(float(services.GetScreenWidth()) - label->GetSize().GetPixelX(), 0.0f));
        marker->AddStyle(UI_STYLE_SCREEN_POS);
        marker->SetStateWordBits(UI_WORD_MODAL4, true);
        marker->SetDrawLayer(kUniqueMessageLayer);
        AddChild(marker);
        // Windows are constructed hidden, so even the empty marker has to be shown.
        marker->Show();
        return;
    }
    S_UI_MESSAGE_BOX_DESC desc;
    // No buttons, so the user has none to dismiss it with; it stays until it is closed by code.
    desc.Init(this, nullptr, text, 0, nullptr);
    CUIMessageBox* box = new CUIMessageBox(GetClassCode(), GetUniqueMessageId(), desc);
    AddChild(box);
    box->AddStyle(UI_STYLE_SCREEN_POS);
    box->SetStateWordBits(UI_WORD_MODAL4, true);
    box->BuildForShow(true, false);
    CUIAnimatedImage* icon = new CUIAnimatedImage();
    if (!icon->Create()) {
        // The icon is not yet a child of the box, so nothing else would dispose of it.
        icon->Destroy();
        return; // the box stays unshown
    }
    icon->SetImageById(1778);
    icon->SetControlColour(0xFF00FFFFu);
    icon->SetChildPosition(CUIPoint(-4.0f, -5.0f));
    icon->SetChildSize(CUIPoint(32.0f, 24.0f));
    icon->SetFrames(0.5f, 1779, 1790);
    icon->SetAdditive(true, true);
    // A copy of the size before widening. For a 200 by 60 box and an icon 24 high, the icon goes
    // to x = 205, y = (60 - 24) * 0.5 - 1 = 17, and the box widens to 242 to make room for it.
    const CUIPoint boxSize = box->GetSize();
    icon->SetPosition(CUIPoint(boxSize.GetPixelX() + 5.0f,
                               (boxSize.GetPixelY() - icon->GetSize().GetPixelY()) * 0.5f - 1.0f));
    box->SetSize(CUIPoint(boxSize.GetPixelX() + 42.0f, boxSize.GetPixelY()));
    box->AddChild(icon);
    // Centred only after widening, or the box would sit too far right: 242 by 60 on a 1024 by 768
    // screen goes to (391, 354).
    box->SetPosition(CUIPoint((float(services.GetScreenWidth()) - box->GetSize().GetPixelX()) * 0.5f,
                              (float(services.GetScreenHeight()) - box->GetSize().GetPixelY()) * 0.5f));
    box->SetDrawLayer(kUniqueMessageLayer);
    box->Show();
}
