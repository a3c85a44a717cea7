#pragma once
// Kind 6 of the info popup: a title bar, the prompt, one row of item slots (the record's items,
// at most six) and OK/Cancel; OK is enabled while a slot is selected and answers with the slot.
// Without items the window is not shown.
#include "Client/UI/Windows/InfoPopup/InfoPopupContent.h"

class CUISlotPanel;

class CInfoPickPopup : public CInfoPopupContent {
public:
    static constexpr int kMaxItems = 6;
    static constexpr int32_t kCommandSelected = 0x4001C;
    static constexpr int32_t kCommandSelect = 0x4001D;
    static constexpr int32_t kCommandUnselected = 0x4001E;
    static constexpr int32_t kCommandItemHover = 0x4001F;
    static constexpr int32_t kCommandOk = 0x40020;

    CInfoPickPopup(int32_t classCode, int32_t id) : CInfoPopupContent(classCode, id) {}
    bool Fill(IInfoPopupSource& source) override;
    void Reset() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void PrintRects() const override;

    CUISlotPanel* GetSlotPanel() const { return m_pPanel; }
    CUITextButton* GetOkButton() const { return m_pOk; }
    CUITextButton* GetCancelButton() const { return m_pCancel; }
    int GetSlotCount() const { return m_nSlots; }

private:
    CUISlotPanel* m_pPanel = nullptr;
    CUITextButton* m_pOk = nullptr;
    CUITextButton* m_pCancel = nullptr;
    int m_nSlots = 0;
};
