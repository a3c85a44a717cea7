#pragma once
// The push button of the toolkit: a caption label and four state skins and caption colours
// (normal, hover, pressed, disabled), clicking on release (or on press, with auto-repeat while
// held, for the arrow variant), or toggling a checked state; a glow frame while it has the focus
// or a linked object.
#include "Client/UI/Controls/UIColorBox.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/Base/TaskMessage.h"

class CUILabel;

// Control-state bits of text buttons.
enum EUITextButtonState : uint16_t {
    UI_BUTTON_CHECKED = 0x1,          // toggle mode
    UI_BUTTON_CLICK_ON_RELEASE = 0x2, // clear: click on press
    UI_BUTTON_AUTO_REPEAT = 0x4,      // click repeatedly while held
};

// Skin states.
enum EUIButtonSkinState : int32_t {
    UI_BUTTON_NORMAL = 0,
    UI_BUTTON_HOVER = 1,
    UI_BUTTON_PRESSED = 2,
    UI_BUTTON_DISABLED = 3,
};

// Notification slots fired by a text button.
enum EUIButtonNotify : int {
    UI_BUTTON_NOTIFY_LEFT_PRESS = 1,
    UI_BUTTON_NOTIFY_LEFT_RELEASE = 2,
    UI_BUTTON_NOTIFY_RIGHT_PRESS = 3,
    UI_BUTTON_NOTIFY_RIGHT_RELEASE = 4,
    UI_BUTTON_NOTIFY_CLICK = 6,
    UI_BUTTON_NOTIFY_CHECKED = 7,
    UI_BUTTON_NOTIFY_UNCHECKED = 8,
    UI_BUTTON_NOTIFY_FOCUS = 9,
};

// Private sub-ids the arrow buttons send to their scroll bar.
constexpr int32_t UI_PART_ARROW_DOWN = 0x20002;
constexpr int32_t UI_PART_ARROW_UP = 0x20003;

constexpr int UI_SOUND_BUTTON_CLICK = 105;
// A state's caption colour that means "not set": the normal state's colour is used.
constexpr uint32_t UI_BUTTON_COLOUR_UNSET = 0xFF000102u;

class CUITextButton : public CUIColorBox {
public:
    static constexpr int kSkinNormal = 74;
    static constexpr int kSkinHover = 77;
    static constexpr int kSkinPressed = 76;
    static constexpr int kSkinDisabled = 73;
    static constexpr int kSkinGlow = 75;
    static constexpr float kRepeatStart = -0.4f;
    static constexpr float kRepeatInterval = 0.1f;
    static constexpr float kCaptionTextSize = 14.0f;

    struct S_STATE_RECORD {
        CColor32 captionColour;
        S_UI_FRAME_SKIN skin;
    };

    CUITextButton();

    // ---- Virtual slots ----
    void Draw() override;
    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    // Remembers the position as the home position (a dragged button returns there).
    void SetPosition(const CUIPoint& pos) override;
    // Also resizes the caption.
    void SetSize(const CUIPoint& size) override;
    void OnMouseLeave() override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_TEXT_BUTTON; }
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;
    // Type code, styles, colours, skins, notification presets, repeat timer, mode and state.
    virtual void InitDefaults();
    // A new centred label at the caption position and size, added as a child.
    virtual void CreateCaption();
    // Push mode fires 6; toggle mode flips the checked bit and fires 7 or 8; then the click sound.
    virtual void Click();
    // The value setter: payload word 0 of the message as caption text, only when a caption exists.
    virtual void SetValue(const S_TASK_MESSAGE& msg);

    // ---- Caption ----
    void SetCaption(const wchar_t* text);
    // Zero: the button's size minus (3, 4).
    void SetCaptionSize(const CUIPoint& size);
    void SetCaptionPos(float x, float y, int32_t unit = CUIPoint::UNIT_PIXELS);
    void SetCaptionTextSize(float size);
    void SetCaptionFontStyle(int32_t style);
    const wchar_t* GetCaptionText() const;
    CUILabel* GetCaption() const { return m_pCaption; }

    // ---- Skins, colours and modes ----
    void SetStateSkins(const S_UI_FRAME_SKIN& normal, const S_UI_FRAME_SKIN& hover, const S_UI_FRAME_SKIN& pressed,
                       const S_UI_FRAME_SKIN& disabled);
    void SetStateColours(CColor32 normal, CColor32 hover, CColor32 pressed, CColor32 disabled);
    // Empties the four state skins and the background (glow) skin.
    void ClearStateSkins();
    const S_STATE_RECORD& GetStateRecord(int state) const { return m_aStates[state < 0 ? 0 : (state > 3 ? 3 : state)]; }
    void SetToggleMode(int32_t mode) { m_nToggleMode = mode; }
    int32_t GetToggleMode() const { return m_nToggleMode; }
    void SetCheckedQuiet(bool checked) { SetControlStateBits(UI_BUTTON_CHECKED, checked); }
    void SetClickSound(bool on) { m_nClickSound = on ? 1 : 0; }
    bool HasClickSound() const { return m_nClickSound != 0; }
    void SetVisibleResetRepeat(bool visible);
    int32_t GetSkinState() const { return m_nSkinState; }
    bool IsHover() const { return m_nHover != 0; }
    float GetRepeatTimer() const { return m_fRepeatTimer; }
    const CUIPoint& GetHomePosition() const { return m_HomePos; }

    // What Draw uses for the current state (also for tests): the caption colour and the skin
    // (the default skin when none is drawable).
    CColor32 GetCurrentCaptionColour() const;
    const S_UI_FRAME_SKIN& GetCurrentSkin() const;

protected:
    CUIPoint GetEffectiveCaptionSize() const;
    void ApplyCaptionGeometry();

    CUIPoint m_CaptionSize;
    CUIPoint m_CaptionPos;
    CUILabel* m_pCaption;
    int32_t m_nHover;
    int32_t m_nSkinState;
    S_STATE_RECORD m_aStates[4];
    int32_t m_nToggleMode;
    float m_fRepeatTimer;
    int32_t m_nClickSound;
    CUIPoint m_HomePos;
};

// The auto-repeating arrow of a scroll bar: clicks on press and every 0.1 s while held (after
// 0.5 s), sends UI_PART_ARROW_UP (up = true) or UI_PART_ARROW_DOWN on notification 6, and is
// not a tab stop.
class CUIArrowButton : public CUITextButton {
public:
    explicit CUIArrowButton(bool up);
};
