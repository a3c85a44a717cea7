#pragma once
// Kinds 2 and 3 of the info popup: the prompt, a title bar, an edit box (a text of at most eight
// characters, or a number of at most eight digits) and OK/Cancel. From the first change of the
// text on, OK is disabled exactly while the text is empty.
#include "Client/UI/Windows/InfoPopup/InfoPopupContent.h"

class CUIEditBox;

class CInfoTextPopup : public CInfoPopupContent {
public:
    static constexpr int kMaxLength = 8;

    CInfoTextPopup(int32_t classCode, int32_t id) : CInfoPopupContent(classCode, id) {}
    bool Fill(IInfoPopupSource& source) override;
    void Reset() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void PrintRects() const override;

    CUIEditBox* GetEditBox() const { return m_pEdit; }
    CUITextButton* GetOkButton() const { return m_pOk; }
    CUITextButton* GetCancelButton() const { return m_pCancel; }

protected:
    struct S_LAYOUT {
        int nTitleText;
        int nWidth; // T
        float fEditX;
        float fEditWidth;
        int32_t nChanged; // the edit box's change command
        int32_t nOk;      // the OK command
    };
    bool Build(IInfoPopupSource& source, const S_LAYOUT& layout);
    virtual CUIEditBox* CreateEdit();
    // Payload word 0 of the OK command.
    virtual TaskPayloadWord GetAnswer() const;

    CUIEditBox* m_pEdit = nullptr;
    CUITextButton* m_pOk = nullptr;
    CUITextButton* m_pCancel = nullptr;
};

class CInfoNumberPopup : public CInfoTextPopup {
public:
    CInfoNumberPopup(int32_t classCode, int32_t id) : CInfoTextPopup(classCode, id) {}
    bool Fill(IInfoPopupSource& source) override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

protected:
    CUIEditBox* CreateEdit() override;
    TaskPayloadWord GetAnswer() const override;
};
