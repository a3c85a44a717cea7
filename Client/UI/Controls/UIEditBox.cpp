#include "Client/UI/Controls/UIEditBox.h"

#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Input/KeyOptionSource.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Input/UIIme.h"
#include "Client/UI/Input/UIImeCompositionLabel.h"
#include "Client/UI/Input/UIImeModeIndicator.h"
#include "Client/UI/Input/UIImeWindow.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UIRenderer.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>

namespace {

enum : int {
    kKeyEscape = 1,
    kKeyBackspace = 14,
    kKeyEnter = 28,
    kKeyX = 45,
    kKeyC = 46,
    kKeyV = 47,
    kKeyPad7 = 71,
    kKeyPad4 = 75,
    kKeyPad6 = 77,
    kKeyPad1 = 79,
    kKeyPadPoint = 83,
    kKeyPadEnter = 106,
    kKeyHome = 120,
    kKeyUp = 121,
    kKeyLeft = 123,
    kKeyRight = 124,
    kKeyEnd = 125,
    kKeyDown = 126,
    kKeyDelete = 129,
};
constexpr int kActionCancel = 44;
constexpr int kActionConfirm = 45;
constexpr int kActionNextFocus = 46;
constexpr int kActionPrevFocus = 47;
constexpr uint8_t kModCtrl = 0x01, kModShift = 0x02, kModAlt = 0x04;

} // namespace

CUIEditBox::CUIEditBox() : m_CaretPulse(77, 255, 0.5f, 1)
{
    InitDefaults();
}

CUIEditBox::~CUIEditBox() = default;

void CUIEditBox::InitDefaults()
{
    SetTypeCode(UI_CONTROL_EDIT_BOX);
    m_Previous.clear();
    AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET);
    m_fScroll = 0.0f;
    m_uMode = UI_EDIT_IME | UI_EDIT_PASTE;
    m_TextInset = CUIPoint(8, 4);
}

bool CUIEditBox::Create(int32_t n)
{
    m_BackgroundSkin = g_UIImageTable.GetFrameSkin(kFrameSkin);
    m_Buffer.Allocate(n);
    m_Saved.Allocate(n);
    m_Previous.assign(static_cast<size_t>(std::max(n, 0)) + 1, L'\0');
    FreeOwnedText();
    m_pszText = nullptr;
    SetTextRef(m_Buffer.GetText());
    SetControlStateBits(UI_LABEL_LOCKED, true);
    SetMaxLength(n);
    m_CaretPulse.Set(77, 255, 0.5f, 1);
    return true;
}

void CUIEditBox::SetMaxLength(int32_t n)
{
    const float size = GetTextSize();
    SetSize(CUIPoint(float(static_cast<int32_t>(float(n) * size)) + 2.0f * m_TextInset.GetPixelX(),
                     size + 2.0f * m_TextInset.GetPixelY()));
    m_nMaxLength = n;
}

void CUIEditBox::GetValue(S_TASK_MESSAGE& msg)
{
    msg.anParam[0] = reinterpret_cast<TaskPayloadWord>(m_Buffer.GetText());
}

float CUIEditBox::TextWidth(const wchar_t* text, int32_t count) const
{
    if (text == nullptr || count <= 0)
        return 0.0f;
    return g_UIFont.GetTextWidthN(GetTextSize(), text, count, GetFontStyle());
}

void CUIEditBox::NoteBeforeEdit()
{
    if ((m_uMode & UI_EDIT_CHANGE_NOTICES) && !m_Previous.empty()) {
        const int32_t n = std::min<int32_t>(m_Buffer.GetLength(), static_cast<int32_t>(m_Previous.size()) - 1);
        std::copy(m_Buffer.GetText(), m_Buffer.GetText() + n, m_Previous.begin());
        m_Previous[static_cast<size_t>(n)] = L'\0';
    }
}

void CUIEditBox::NoteAfterEdit()
{
    if ((m_uMode & UI_EDIT_CHANGE_NOTICES) && !m_Previous.empty() && std::wstring(m_Previous.data()) != m_Buffer.GetText())
        FireNotify(5);
}

void CUIEditBox::SetEditText(const wchar_t* text)
{
    NoteBeforeEdit();
    m_Buffer.SetText(text);
    UpdateCaret();
    NoteAfterEdit();
}

void CUIEditBox::Wipe()
{
    SetEditText(L"");   // replacing the text zero-fills the whole store
    m_Saved.SetText(nullptr);
    std::fill(m_Previous.begin(), m_Previous.end(), L'\0');
}

void CUIEditBox::Clear()
{
    m_Buffer.Clear();
    m_Saved.Clear();
    m_fScroll = 0.0f;
}

int32_t CUIEditBox::GetInt() const
{
    const wchar_t* p = m_Buffer.GetText();
    while (*p == L' ' || *p == L'\t')
        ++p;
    bool bNegative = false;
    if (*p == L'-' || *p == L'+')
        bNegative = *p++ == L'-';
    int64_t value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p)
        value = std::min<int64_t>(value * 10 + (*p - L'0'), 0x7FFFFFFF);
    return static_cast<int32_t>(bNegative ? -value : value);
}

bool CUIEditBox::IsImeAttached() const
{
    return g_UIImeWindow.GetParent() == this;
}

void CUIEditBox::MoveImeWindow(float x)
{
    g_UIImeWindow.SetPosition(CUIPoint(x + m_fScroll + m_TextInset.GetPixelX(), -2.0f + m_TextInset.GetPixelY()));
}

void CUIEditBox::UpdateCaret()
{
    const wchar_t* text = m_Buffer.GetText();
    const float t = TextWidth(text, m_Buffer.GetLength());
    float c = 0.0f;
    CUIImeCompositionLabel* label = IsImeAttached() ? g_UIImeWindow.GetCompositionLabel() : nullptr;
    if (label != nullptr) {
        const CUIEditBuffer& composed = label->GetBuffer();
        c = g_UIFont.GetTextWidthN(CUIImeCompositionLabel::kCompositionTextSize, composed.GetText(), composed.GetCaret(),
                                   GetFontStyle());
    }
    const float visible = GetSize().GetPixelX() - 2.0f * m_TextInset.GetPixelX();
    if (visible < t + c) {
        const float m = c + TextWidth(text, m_Buffer.GetCaret()) + m_fScroll;
        if (m < 0.0f) {
            m_fScroll += visible;
            if (m_fScroll >= 0.0f)
                m_fScroll = 0.0f;
        } else if (m > visible) {
            m_fScroll -= m - visible;
        }
    } else {
        m_fScroll = 0.0f;
    }
    if (IsImeAttached())
        MoveImeWindow(TextWidth(text, m_Buffer.GetCaret()));
}

int32_t CUIEditBox::GetCharIndexAt(const CUIPoint& point)
{
    if (!m_Buffer.HasStorage())
        return 0;
    if (m_uMode & UI_EDIT_DIGITS)
        return m_Buffer.GetLength();
    float x = m_TextInset.GetPixelX() + m_fScroll;
    const wchar_t* text = m_Buffer.GetText();
    for (int32_t i = 0; i < m_Buffer.GetLength(); ++i) {
        x += float(g_UIFont.GetGlyphWidth(GetTextSize(), text[i], GetFontStyle()));
        if (point.GetPixelX() < x)
            return i;
    }
    return m_Buffer.GetLength();
}

void CUIEditBox::StartSelection()
{
    if (!m_Buffer.HasSelection()) {
        m_Buffer.SetAnchor(std::min(m_Buffer.GetLength(), m_Buffer.GetCaret()));
        m_Buffer.SetSelecting(true);
    }
}

bool CUIEditBox::CopySelection(bool bCut)
{
    if (!m_Buffer.HasSelection() || HasControlState(UI_LABEL_PASSWORD))
        return false;
    const int32_t start = std::min(m_Buffer.GetAnchor(), m_Buffer.GetCaret());
    const int32_t end = std::max(m_Buffer.GetAnchor(), m_Buffer.GetCaret());
    const std::wstring selected = m_Buffer.Substring(start, end - start);
    if (bCut) {
        m_Buffer.DeleteRange(start, end);
        m_Buffer.SetAnchor(-1);
        m_Buffer.SetSelecting(false);
    }
    return CopyToClipboard(selected.c_str(), (selected.size() + 1) * sizeof(wchar_t));
}

int32_t CUIEditBox::InsertPastedBytes(const uint8_t* bytes, size_t count)
{
    count = std::min(count, kPasteBytes) & ~static_cast<size_t>(1);  // whole UTF-16 units only
    // Room for every unit read and the terminator after them.
    std::wstring text(count / 2, L'\0');
    for (size_t i = 0; i < count / 2; ++i)
        text[i] = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    text.resize(std::wcslen(text.c_str()));
    if (text.empty())
        return 0;
    m_Buffer.Insert(m_Buffer.GetCaret(), text.c_str());
    return static_cast<int32_t>(text.size());
}

int32_t CUIEditBox::Paste()
{
    if (!(m_uMode & UI_EDIT_PASTE))
        return 0;
    if (GetClipboardSize() == 0)
        return 0;
    wchar_t buffer[kPasteBytes / sizeof(wchar_t) + 1] = {};
    const size_t bytes = PasteFromClipboard(buffer, kPasteBytes);
    if (bytes == 0)
        return 0;
    return InsertPastedBytes(reinterpret_cast<const uint8_t*>(buffer), bytes);
}

bool CUIEditBox::InsertCharacter(uint16_t message)
{
    char bytes[2];
    int n = 0;
    if (message & 0xFF00)
        bytes[n++] = static_cast<char>(message >> 8);
    bytes[n++] = static_cast<char>(message & 0xFF);
    wchar_t converted[17] = {};
    int got = MultiByteToWideChar(932, MB_PRECOMPOSED, bytes, n, converted, 16);
    if (got <= 0) {
        converted[0] = static_cast<wchar_t>(message);
        got = 1;
    }
    converted[got] = L'\0';
    if ((m_uMode & UI_EDIT_DIGITS) && !(converted[0] >= L'0' && converted[0] <= L'9'))
        return false;
    if (g_UIFont.GetGlyphWidth(GetTextSize(), static_cast<wchar_t>(message), GetFontStyle()) < 1)
        return false;
    m_Buffer.Insert(m_Buffer.GetCaret(), converted);
    UpdateCaret();
    return true;
}

int CUIEditBox::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    if (ev.uKind != uiinput::KIND_KEY)
        return CUILabel::OnKeyInput(ev);
    if (CUIInput::IsImeKey(ev)) {
        g_UIInput.MarkHandled(ev);
        return 1;
    }
    if (CUIInput::IsRelease(ev))
        return CUILabel::OnKeyInput(ev);

    const int key = ev.key.uKeyCode;
    const uint8_t mods = ev.key.uModifiers;
    const bool bShift = (mods & kModShift) != 0;
    const bool bDigits = (m_uMode & UI_EDIT_DIGITS) != 0;
    const bool bArrow = (key == kKeyUp || key == kKeyLeft || key == kKeyRight || key == kKeyDown) &&
                        (ev.uFlags & uiinput::FLAG_PRESSED);
    if (CUIInput::IsActionDown(ev, kActionConfirm)) {
        SendUIEvent(this, UI_EVENT_ENTER);
    } else if (CUIInput::IsActionDown(ev, kActionCancel)) {
        SendUIEvent(this, UI_EVENT_ESCAPE);
    } else if (!bArrow && (CUIInput::IsActionPressed(ev, kActionNextFocus) || CUIInput::IsActionPressed(ev, kActionPrevFocus))) {
        const int direction = CUIInput::IsActionPressed(ev, kActionNextFocus) ? 1 : 2;
        if (CUIElement* top = GetTopLevelWindow()) {
            S_TASK_MESSAGE move(top->GetClassCode(), top->GetId(), TASK_KIND_DATA, UI_EVENT_FOCUS_MOVE,
                                reinterpret_cast<TaskPayloadWord>(this), direction, UI_SOUND_FOCUS_MOVE);
            top->HandleMessage(move);
        }
    } else {
        NoteBeforeEdit();
        bool bConsumed = true;
        switch (key) {
        case kKeyBackspace:
            m_Buffer.Backspace(m_Buffer.GetCaret());
            UpdateCaret();
            break;
        case kKeyEnter:
        case kKeyPadEnter:
        case kKeyEscape:
            break;
        case kKeyHome:
        case kKeyEnd:
            if (bShift)
                StartSelection();
            if (!bDigits)
                m_Buffer.SetCaret(key == kKeyHome ? 0 : m_Buffer.GetLength());
            UpdateCaret();
            break;
        case kKeyLeft:
        case kKeyRight:
            if (bShift) {
                StartSelection();
                m_Buffer.SetCaret(m_Buffer.GetCaret() + (key == kKeyLeft ? -1 : 1));
            } else if (!bDigits) {
                const int32_t anchor = m_Buffer.GetAnchor();
                const int32_t caret = m_Buffer.GetCaret();
                int32_t to;
                if (m_Buffer.HasSelection() && (key == kKeyLeft ? anchor < caret : anchor > caret))
                    to = anchor;
                else if (m_Buffer.HasSelection())
                    to = caret;
                else
                    to = caret + (key == kKeyLeft ? -1 : 1);
                m_Buffer.SetAnchor(-1);
                m_Buffer.SetSelecting(false);
                m_Buffer.SetCaret(to);
            }
            UpdateCaret();
            break;
        case kKeyUp:
        case kKeyDown:
            if (m_uMode & UI_EDIT_UP_DOWN)
                FireNotify(key == kKeyUp ? 6 : 7);
            break;
        case kKeyDelete:
            m_Buffer.Delete(m_Buffer.GetCaret());
            if (bDigits)
                m_Buffer.Clear();
            UpdateCaret();
            break;
        default:
            bConsumed = false;
            break;
        }
        if (!bConsumed && (mods & kModCtrl) && (key == kKeyX || key == kKeyC || key == kKeyV)) {
            bConsumed = true;
            if (key == kKeyV)
                Paste();
            else
                CopySelection(key == kKeyX);
        }
        if (!bConsumed && ev.key.uChar != 0 && !(mods & (kModCtrl | kModAlt)))
            bConsumed = InsertCharacter(ev.key.uChar);
        if (!bConsumed && ev.key.uChar == 0 && !(mods & (kModCtrl | kModAlt))) {
            bConsumed = true;
            switch (key) {
            case kKeyPad7: m_Buffer.SetCaret(0); break;
            case kKeyPad4: m_Buffer.CaretLeft(); break;
            case kKeyPad6: m_Buffer.CaretRight(); break;
            case kKeyPad1: m_Buffer.SetCaret(m_Buffer.GetLength()); break;
            case kKeyPadPoint: m_Buffer.Delete(m_Buffer.GetCaret()); break;
            default: bConsumed = false; break;
            }
            if (bConsumed)
                UpdateCaret();
        }
        NoteAfterEdit();
        if (!bConsumed)
            return CUILabel::OnKeyInput(ev);
    }
    g_UIInput.MarkHandled(ev);
    return CUILabel::OnKeyInput(ev);
}

int CUIEditBox::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUILabel::HandleMessage(msg);
    switch (msg.nSubId) {
    case UI_EVENT_FOCUS_GAINED:
        m_Saved.SetText(m_Buffer.GetText());
        if (m_uMode & UI_EDIT_IME) {
            if (g_UIImeWindow.GetParent() != this) {
                if (CTaskNode* old = g_UIImeWindow.GetParent())
                    old->RemoveChild(&g_UIImeWindow);
                AddChild(&g_UIImeWindow);
            }
            g_UIImeWindow.SetCommands(kImeResult, kImeSecond);
            g_UIImeWindow.Show();
            g_UIImeWindow.SetSize(CUIPoint(g_UIImeWindow.GetSize().GetPixelX(), GetTextSize() + 4.0f));
            if (CUIImeCompositionLabel* label = g_UIImeWindow.GetCompositionLabel())
                label->SetTextSize(GetTextSize());
            g_UIIme.SetFocusState(true);
            if (CUIImeModeIndicator* indicator = g_UIImeWindow.GetModeIndicator())
                indicator->SetVisible(g_UIIme.IsOpen());
        } else {
            g_UIIme.SetFocusState(false);
        }
        FireNotify(1);
        {
            IKeyOptionSource* options = g_UIInput.GetBindings().GetOptionSource();
            if (options != nullptr && options->GetNumpadOption() != 0)
                g_UIInput.BlockAllKeys();
            else
                g_UIInput.BlockKeysExceptNumpad();
        }
        return 1;
    case UI_EVENT_FOCUS_LOST:
        if (m_uMode & UI_EDIT_IME) {
            if (IsImeAttached()) {
                RemoveChild(&g_UIImeWindow);
                g_UIImeWindow.Hide();
            }
            g_UIIme.SetFocusState(false);
        }
        m_Buffer.SetSelecting(false);
        FireNotify(2);
        g_UIInput.UnblockAllKeys();
        return 1;
    case UI_EVENT_ENTER:
        FireNotify(3);
        return 1;
    case UI_EVENT_ESCAPE:
        if (!m_Buffer.Equals(m_Saved)) {
            m_Buffer.SetText(m_Saved.GetText());
            UpdateCaret();
        } else if (HasNotify(4)) {
            FireNotify(4);
        } else {
            EscapeToWindow();
        }
        return 1;
    case UI_EVENT_COMPOSITION_STARTED:
        MoveImeWindow(TextWidth(m_Buffer.GetText(), m_Buffer.GetCaret()));
        return 1;
    case kImeResult:
        NoteBeforeEdit();
        if (CUIImeCompositionLabel* label = g_UIImeWindow.GetCompositionLabel())
            m_Buffer.Insert(m_Buffer.GetCaret(), label->GetBuffer().GetText());
        UpdateCaret();
        MoveImeWindow(TextWidth(m_Buffer.GetText(), m_Buffer.GetCaret()));
        NoteAfterEdit();
        return 1;
    default:
        return CUILabel::HandleMessage(msg);
    }
}

int CUIEditBox::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    switch (ev.uKind) {
    case uiinput::KIND_LEFT_DOWN: {
        const int32_t i = GetCharIndexAt(local);
        m_Buffer.SetCaret(i);
        m_Buffer.SetSelecting(false);
        if (g_UIIme.IsComposing()) {
            MoveImeWindow(TextWidth(m_Buffer.GetText(), i));
            break;
        }
        if (GetCapture() != this) {
            SetCapture(this);
            m_Buffer.SetAnchor(std::min(i, m_Buffer.GetLength()));
        }
        break;
    }
    case uiinput::KIND_MOVE:
        if (GetCapture() == this) {
            const int32_t i = GetCharIndexAt(local);
            m_Buffer.SetSelecting(true);
            m_Buffer.SetCaret(i);
            UpdateCaret();
        }
        break;
    case uiinput::KIND_LEFT_UP:
        if (GetCapture() == this)
            ReleaseMouse();
        break;
    case uiinput::KIND_RIGHT_DOWN:
        if (GetFocus() == this)
            SendUIEvent(this, UI_EVENT_ESCAPE);
        else
            EscapeToWindow();
        break;
    default:
        break;
    }
    return CUILabel::OnMouse(ev, local, nFlag);
}

void CUIEditBox::UpdateState()
{
    UpdateCaret();
    CUILabel::UpdateState();
}

void CUIEditBox::OnDestroy()
{
    if ((m_uMode & UI_EDIT_IME) && IsImeAttached()) {
        RemoveChild(&g_UIImeWindow);
        if (g_UIImeWindow.IsVisible())
            g_UIImeWindow.Hide();
    }
    m_Previous.clear();
    m_pszText = nullptr;  // the text is the buffer's: nothing of the label's own to free
    SetControlStateBits(UI_LABEL_NOT_OWNED, true);
    CUILabel::OnDestroy();
}

void CUIEditBox::Draw()
{
    const CUIPoint size = GetSize();
    const float ix = m_TextInset.GetPixelX(), iy = m_TextInset.GetPixelY();
    if (m_BackgroundSkin.IsValid())
        DrawFrameSkin(m_BackgroundSkin, CUIPoint(0, 0), size, CColor32(255, 255, 255, 255));
    const CUIPoint screen = GetScreenPosition();
    g_UIRenderer.PushClipRect(screen.GetPixelX() + ix - 2.0f, screen.GetPixelY() + iy - 2.0f,
                              size.GetPixelX() - 2.0f * ix + 4.0f, size.GetPixelY() - 2.0f * iy + 4.0f);
    const bool bMasked = HasControlState(UI_LABEL_PASSWORD);
    const std::wstring shown = bMasked ? std::wstring(static_cast<size_t>(m_Buffer.GetLength()), L'*')
                                       : std::wstring(m_Buffer.GetText());
    const int32_t length = static_cast<int32_t>(shown.size());
    const float textW = TextWidth(shown.c_str(), length);
    float px = ix + m_fScroll, py = iy;
    if (HasControlState(UI_LABEL_CENTRE_X))
        px += (size.GetPixelX() - textW) / 2.0f;
    else if (HasControlState(UI_LABEL_RIGHT))
        px += size.GetPixelX() - textW - 2.0f * ix;
    if (HasControlState(UI_LABEL_CENTRE_Y))
        py += (size.GetPixelY() - GetTextSize()) / 2.0f;
    if (length > 0)
        DrawText(shown.c_str(), length, m_ControlColour, CUIPoint(px, py), GetTextSize(), GetFontStyle());
    CUIImeCompositionLabel* label = IsImeAttached() ? g_UIImeWindow.GetCompositionLabel() : nullptr;
    const float c = label != nullptr ? label->GetCompositionWidth() : 0.0f;
    if (GetFocus() == this) {
        const int32_t anchor = m_Buffer.GetAnchor(), caret = m_Buffer.GetCaret();
        if (!m_Buffer.HasSelection() || anchor == caret) {
            const uint8_t alpha = m_CaretPulse.Step();
            const float x = px + c + TextWidth(shown.c_str(), std::min(caret, length));
            DrawBox(CUIPoint(x, py - 2.0f), CUIPoint(2, 18), CColor32(0xFF, 0xDC, 0x2D, alpha), CColor32());
        } else {
            const int32_t start = std::min(anchor, caret), end = std::min(std::max(anchor, caret), length);
            const float x = px + TextWidth(shown.c_str(), start);
            DrawBox(CUIPoint(x, py - 2.0f), CUIPoint(TextWidth(shown.c_str() + start, end - start), 18),
                    CColor32::FromArgb(0xC0808080u), CColor32());
        }
    }
    if (label != nullptr) {
        label->DrawSegments();
        if (CUIImeModeIndicator* indicator = g_UIImeWindow.GetModeIndicator()) {
            indicator->UpdateMode(g_UIIme);
            indicator->UpdateText(g_UIIme);
        }
    }
    g_UIRenderer.PopClipRect();
}

// ---------------------------------------------------------------- number box

bool CUINumberEditBox::CreateNumber(int32_t digits)
{
    if (!Create(digits))
        return false;
    SetNumberMode(digits);
    return true;
}

void CUINumberEditBox::SetNumberMode(int32_t digits)
{
    SetControlStateBits(UI_LABEL_RIGHT, true);
    SetTypeCode(UI_CONTROL_NUMBER_EDIT_BOX);
    m_uMode = static_cast<uint8_t>((m_uMode & ~(UI_EDIT_IME | UI_EDIT_PASTE)) | UI_EDIT_DIGITS);
    m_nMinimum = 0;
    int64_t maximum = 0;
    if (digits > 0) {
        maximum = 1;
        for (int32_t i = 0; i < digits && maximum <= 0x7FFFFFFF; ++i)
            maximum *= 10;
        maximum = std::min<int64_t>(maximum - 1, 0x7FFFFFFF);
    }
    m_nMaximum = static_cast<int32_t>(maximum);
    SetInt(0);
}

void CUINumberEditBox::SetInt(int32_t v)
{
    v = std::max(m_nMinimum, std::min(v, m_nMaximum));
    m_Buffer.SetText(std::to_wstring(v).c_str());
}

void CUINumberEditBox::SetMaxInt(int32_t v)
{
    if (v < m_nMinimum)
        return;
    m_nMaximum = v;
    if (GetInt() > v)
        SetInt(v);
}

void CUINumberEditBox::SetRange(int32_t minimum, int32_t maximum)
{
    if (m_Buffer.GetLength() == 0)
        SetInt(0);
    m_nMinimum = minimum;
    m_nMaximum = maximum;
    const int32_t value = GetInt();
    const int32_t clamped = std::max(m_nMinimum, std::min(value, m_nMaximum));
    if (clamped != value)
        SetInt(clamped);
    SetTextColour(CColor32(255, 255, 255, 255));
}

int CUINumberEditBox::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == UI_EVENT_FOCUS_LOST)
        SetRange(m_nMinimum, m_nMaximum);
    return CUIEditBox::HandleMessage(msg);
}

int CUINumberEditBox::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    const int result = CUIEditBox::OnKeyInput(ev);
    const int32_t value = GetInt();
    m_Buffer.SetText(std::to_wstring(value).c_str());
    if (value < m_nMinimum)
        SetTextColour(CColor32::FromArgb(0xFFFF0000u));
    else if (value > m_nMaximum)
        SetTextColour(CColor32::FromArgb(0xFFFFFF00u));
    else
        SetTextColour(CColor32(255, 255, 255, 255));
    return result;
}
