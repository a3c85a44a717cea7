#pragma once
// Kind 4 of the info popup: a title bar, the prompt, column headers and a list of the received
// entries (a name and a value text per row), with one button or OK/Cancel by the list kind. The
// list kind comes from the record and selects one row of the column table; a kind outside 0..3
// is refused.
#include "Client/UI/Windows/InfoPopup/InfoListSource.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupContent.h"

#include <string>

class CUIListView;

class CInfoListPopup : public CInfoPopupContent {
public:
    static constexpr int32_t kCommandChosen = 0x40018;

    // One row of the column table per list kind 0..3.
    struct S_LIST_KIND {
        int nColumns;
        int nTitleText;
        int anHeaderTexts[2];
        int nVisibleRows;
        int anMinimumWidths[2]; // x 14 pixels
        int nButtons;
        int nNameColumn;
        int nValueColumn;
    };
    static const S_LIST_KIND* FindListKind(int32_t listKind);

    CInfoListPopup(int32_t classCode, int32_t id) : CInfoPopupContent(classCode, id) {}
    bool Fill(IInfoPopupSource& source) override;
    void Reset() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void PrintRects() const override;

    CUIListView* GetListView() const { return m_pList; }
    const CInfoListSource& GetSource() const { return m_Source; }
    int32_t GetColumnWidth(int i) const { return i >= 0 && i < 2 ? m_anWidths[i] : 0; }
    CUITextButton* GetOkButton() const { return m_pOk; }
    CUITextButton* GetCancelButton() const { return m_pCancel; }
    // The value text of an entry value for the list kind.
    static std::wstring ValueText(int32_t listKind, int32_t value);

private:
    CUIListView* m_pList = nullptr;
    CInfoListSource m_Source;
    int32_t m_nListKind = 0;
    int32_t m_anWidths[3] = {};
    CUITextButton* m_pOk = nullptr;
    CUITextButton* m_pCancel = nullptr;
};
