#pragma once
// The choice list of the make panel (window 0x40019): one of nine grid pages of look choices at a
// time, with OK and Cancel. A click on a cell applies its value at once; OK applies and closes;
// Cancel puts back the entry that was selected when the page opened.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CChoiceGridPage;
class CUITextButton;

class CLookChoiceWindow : public CUIWindow {
public:
    static constexpr int32_t kPageCount = 9;

    CLookChoiceWindow();

    // Builds the nine pages (hidden) and the buttons; the menu's and the card view's places
    // decide where a page opens. False when a part cannot be made.
    bool Build(const CUIPoint& menuPosition, const CUIPoint& cardPosition);
    // Opens page 0 to 8 with the entry selected (none when negative); larger pages are ignored.
    void ShowPage(int32_t page, int32_t entry);
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    int32_t GetShownPage() const { return m_nPage; }
    CChoiceGridPage* GetPage(int32_t page) const;
    CUITextButton* GetOkButton() const { return m_pOk; }
    CUITextButton* GetCancelButton() const { return m_pCancel; }

private:
    void Report(int32_t entry, int32_t close);

    CChoiceGridPage* m_apPages[kPageCount] = {};
    int32_t m_nPage = -1;
    CUIPoint m_MenuPosition;
    CUIPoint m_CardPosition;
    CUITextButton* m_pOk = nullptr;
    CUITextButton* m_pCancel = nullptr;
};
