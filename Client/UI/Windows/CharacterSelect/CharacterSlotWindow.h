#pragma once
// The slot list of the character select screen (window 0x4000C): three radio buttons with the
// characters' names inside a framed panel, and the OK, create, delete and back buttons.
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUILabel;
class CUITextButton;

// The slot list's radio group: Enter fires its notification 3.
class CSlotRadioGroup : public CUIRadioGroup {
public:
    static constexpr int kNotifyEnter = 3;
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;
};

class CCharacterSlotWindow : public CUIWindow {
public:
    static constexpr int32_t kSlotCount = 3;
    // The name of a slot without a character.
    static constexpr const wchar_t* kEmptyName = L"--------";

    CCharacterSlotWindow();

    // Builds the controls; the listener of the buttons is the select window. False when a
    // control could not be made (the later ones are not made).
    bool Build(CUIElement* pListener);
    // The names from the account's slots, the family part for the preview task, and the slot with
    // the largest order value selected.
    void RefreshSlots();
    // The radio group's selected index, -1 without one.
    int32_t GetSelectedSlot() const;
    // With the flag (the slot holds a character) OK and delete are on and create is off.
    void EnableButtons(bool hasCharacter);
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void Show() override;

    // The slot the order values choose: the largest non-zero value, the later slot on a tie,
    // slot 0 when every value is 0.
    static int32_t ChooseSlot(const int32_t (&orderValues)[kSlotCount]);

    CSlotRadioGroup* GetGroup() const { return m_pGroup; }
    CUIRadioButton* GetSlotButton(int i) const { return (i >= 0 && i < kSlotCount) ? m_apSlots[i] : nullptr; }
    CUILabel* GetNameLabel(int i) const { return (i >= 0 && i < kSlotCount) ? m_apNames[i] : nullptr; }
    CUITextButton* GetOkButton() const { return m_pOk; }
    CUITextButton* GetCreateButton() const { return m_pCreate; }
    CUITextButton* GetDeleteButton() const { return m_pDelete; }
    CUITextButton* GetBackButton() const { return m_pBack; }

private:
    CUITextButton* AddButton(const wchar_t* caption, float y, int32_t command, CUIElement* pListener);

    CSlotRadioGroup* m_pGroup = nullptr;
    CUIRadioButton* m_apSlots[kSlotCount] = {};
    CUILabel* m_apNames[kSlotCount] = {};
    CUITextButton* m_pOk = nullptr;
    CUITextButton* m_pCreate = nullptr;
    CUITextButton* m_pDelete = nullptr;
    CUITextButton* m_pBack = nullptr;
};
