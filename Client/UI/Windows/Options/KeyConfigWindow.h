#pragma once
// The key configuration window (8, 6): two keys per bindable action in either key set, only the
// set chosen by the key-set option editable. Edits stay pending in the key bindings until Apply,
// OK or the first answer of the pending-changes question commits them into the bindings and the
// user option block's key words; the second answer discards them.
#include "Client/UI/UIWindow.h"

#include <vector>

class CUIKeyBindField;
class CUIRadioButton;
class CUIRadioGroup;
class CUIScrollPanel;
class CUITextButton;

enum EKeyWindowCommand : int32_t {
    KEYWIN_KEY_MESSAGE = 0x60023,
    KEYWIN_KEY_MESSAGE2 = 0x60024,
    KEYWIN_RESERVED = 0x60025,
    KEYWIN_TAKE = 0x60026,
    KEYWIN_TAKE_CONFIRMED = 0x60027,
    KEYWIN_CLEAR = 0x60028,
    KEYWIN_CLEAR_CONFIRMED = 0x60029,
    KEYWIN_RESET_ASK = 0x6002A,
    KEYWIN_RESET = 0x6002B,
    KEYWIN_SHOW_SET2 = 0x6002C,
    KEYWIN_SHOW_SET1 = 0x6002D,
    KEYWIN_APPLY = 0x6002F,
    KEYWIN_CHANGED = 0x60030,
    KEYWIN_ANSWER_COMMIT = 0x60031,
    KEYWIN_ANSWER_DISCARD = 0x60032,
    KEYWIN_ANSWER_STAY = 0x60033,
    KEYWIN_OK = 0x60034,
    KEYWIN_HIDE = 0x60035,
    KEYWIN_CONTINUE = 0x60036,
    KEYWIN_NUMPAD_MESSAGE = 0x60037,
    KEYWIN_SET_CHOSEN = 0x6003F, // the set radio group's own notice: argument 0 the set
};

class CKeyConfigWindow : public CUIWindow {
public:
    static constexpr float kWidth = 568.0f;
    static constexpr float kHeight = 490.0f;

    CKeyConfigWindow();
    ~CKeyConfigWindow() override;

    bool Build();
    void Refresh();
    void OpenForActiveSet();
    void AskPending(int step);
    void ContinuePending();
    // Fallback when the key code is 0; else the modifier texts and the key's name formatted into
    // the format text.
    static void FormatKeyMessage(wchar_t* out, size_t capacity, const wchar_t* fallback, const wchar_t* format,
                                 int modifiers, int keyCode);

    // ---- Virtual slots ----
    void Show() override;
    void Hide() override;
    void OnDestroy() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    int GetShownSet() const { return m_nShownSet; }
    bool IsPending() const { return m_bPending != 0; }
    int GetPendingStep() const { return m_nStep; }
    CUITextButton* GetApplyButton() const { return m_pApply; }
    CUIRadioButton* GetSetRadio(int set) const { return set == 0 ? m_pSet1 : m_pSet2; }
    // The key set the key-set option makes editable (0 or 1).
    static int GetActiveSet();
    // The field of an action's key 1 or 2 (null for an action without fields).
    CUIKeyBindField* GetField(int actionSlot, int which) const;

private:
    void MarkPending();
    void ClearPending();
    // Commit as Apply does; true when the numpad conflict message had to be shown.
    bool CommitWithMessage(int32_t followUp);
    void ShowSet(int set);
    // Checks the set's radio button without running the set change.
    void SelectSetQuietly(int set);
    CUITextButton* AddButton(int textId, float x, float width, int32_t command);
    CUIKeyBindField* AddField(CUIScrollPanel* pPanel, int actionSlot, int which, float x, float y);

    // Two fields per bindable action, key 1 then key 2, in table order.
    std::vector<CUIKeyBindField*> m_Fields;
    CUIRadioButton* m_pSet1 = nullptr;
    CUIRadioButton* m_pSet2 = nullptr;
    CUIRadioGroup* m_pSets = nullptr;
    CUITextButton* m_pApply = nullptr;
    CUITextButton* m_apButtons[4] = {};
    int m_nShownSet = 0;
    int32_t m_bQuiet = 0;
    int32_t m_bPending = 0;
    int m_nStep = 0;
    // The key being confirmed: context, action slot, key number, and the action holding it.
    int32_t m_nContext = 0;
    int32_t m_nSlot = 0;
    int32_t m_nWhich = 0;
    int32_t m_nOtherSlot = 0;
    int32_t m_nOtherWhich = 0;
};
