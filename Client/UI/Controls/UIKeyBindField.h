#pragma once
// The field of the key options page that shows one key of one action and captures a new one:
// a click gives it the focus, the next key press (with Ctrl, Shift and Alt) is checked against
// the bindings' edit copy and either written there as a pending key or reported to the owner
// page as refused or as a conflict with another action.
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Draw/UIImageTable.h"

#include <cstdint>

class CKeyBindings;

class CUIKeyBindField : public CUILabel {
public:
    enum EDisplayState : int32_t { DISPLAY_NORMAL = 0, DISPLAY_CAPTURING = 1, DISPLAY_INVALID = 2 };
    // Notification slots.
    static constexpr int kNotifyCannotBind = 1;
    static constexpr int kNotifyBareRefused = 2;
    static constexpr int kNotifyBareWithModifiers = 3;
    static constexpr int kNotifyConflict = 4;
    static constexpr int kNotifyRightRelease = 5;
    static constexpr int kNotifyAccepted = 6;
    static constexpr int kNotifyTypingKey = 7;
    static constexpr uint8_t kNoKey = 255;
    // Texts: table 1 holds the key names and "no key", table 3 the modifier names and joiner.
    static constexpr int kKeyNames = 273;
    static constexpr int kNoKeyText = 274;
    static constexpr int kCtrlText = 268;
    static constexpr int kShiftText = 269;
    static constexpr int kAltText = 270;
    static constexpr int kJoinerText = 983;

    CUIKeyBindField();

    // ---- Virtual slots ----
    void Draw() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_KEY_BIND_FIELD; }
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;

    void InitDefaults();
    int SetBinding(int32_t keySet, int32_t whichKey, int32_t actionId);
    void SetSkins(const S_UI_FRAME_SKIN& normal, const S_UI_FRAME_SKIN& capturing, const S_UI_FRAME_SKIN& invalid);
    // Shows a key without touching the bindings; returns whether it is valid.
    bool SetKey(int code, int modifiers);
    void ApplyKey(int code, int modifiers);
    void ApplyConflictKey();
    void ClearKey();
    bool IsValid() const;
    int FindOwner(int32_t* found, int32_t* actionId, int32_t* whichKey, int modifiers, int code) const;

    void SetBareKeys(int32_t on) { m_nBareKeys = on; }
    // The bindings the field reads and writes (the program's own unless set; tests).
    void SetBindings(CKeyBindings* pBindings) { m_pBindings = pBindings; }

    int32_t GetActionId() const { return m_nActionId; }
    int32_t GetWhichKey() const { return m_nWhichKey; }
    int32_t GetKeySet() const { return m_nKeySet; }
    int GetKeyCode() const { return m_uKeyCode; }
    int GetModifiers() const { return m_uModifiers; }
    int32_t GetDisplayState() const { return m_nDisplayState; }
    bool GetValidFlag() const { return m_nValid != 0; }
    int32_t GetConflictAction() const { return m_nConflictAction; }
    int32_t GetConflictWhich() const { return m_nConflictWhich; }
    int GetConflictCode() const { return m_uConflictCode; }
    int GetConflictModifiers() const { return m_uConflictModifiers; }

private:
    CKeyBindings& Bindings() const;
    void FireWithKey(int n, int code, int modifiers);
    void UpdateValidity();

    uint8_t m_uKeyCode = 0;
    uint8_t m_uModifiers = 0;
    int32_t m_nBareKeys = 0;
    int32_t m_nWhichKey = 1;
    int32_t m_nKeySet = 0;
    int32_t m_nActionId = 0;
    int32_t m_nValid = 1;
    S_UI_FRAME_SKIN m_aSkins[3];
    int32_t m_nDisplayState = 0;
    int32_t m_nConflictAction = 0;
    int32_t m_nConflictWhich = 0;
    uint8_t m_uConflictCode = 0;
    uint8_t m_uConflictModifiers = 0;
    CKeyBindings* m_pBindings = nullptr;
};
