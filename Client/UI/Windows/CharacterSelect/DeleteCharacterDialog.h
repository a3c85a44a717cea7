#pragma once
// The select screen's deletion dialog (window 0x4000F): the character's name is typed to confirm
// the deletion; a checked name goes on to the select window.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUIEditBox;
class CUITextButton;

class CDeleteCharacterDialog : public CUIWindow {
public:
    static constexpr int32_t kNameUnits = 8;

    CDeleteCharacterDialog();

    bool Build();
    // Empties the name field, becomes modal over its parent and shows.
    void Show() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    // The name field's text, empty without the field.
    const wchar_t* GetName() const;

    CUIEditBox* GetNameField() const { return m_pName; }
    CUITextButton* GetOkButton() const { return m_pOk; }
    CUITextButton* GetCancelButton() const { return m_pCancel; }

private:
    CUIEditBox* m_pName = nullptr;
    CUITextButton* m_pOk = nullptr;
    CUITextButton* m_pCancel = nullptr;
};
