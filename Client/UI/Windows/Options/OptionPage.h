#pragma once
// One option page: built from its row table into a label, a help tooltip and one option control
// per row, with a reset button (and the page-0 presets); binds, commits and resets its controls
// for the option window that holds it.
#include "Client/UI/UIWindow.h"

#include <vector>

class IOptionControl;
class CUILabel;
class CUITextButton;

enum EOptionPageCommand : int32_t {
    OPTPAGE_RESET = 0x60017,
    OPTPAGE_LIST = 0x60019,
    OPTPAGE_PRESET1 = 0x6001B,
    OPTPAGE_PRESET2 = 0x6001D,
    OPTPAGE_PRESET3 = 0x6001F,
    OPTPAGE_CLOSE = 0x60021,
};

class COptionPage : public CUIWindow {
public:
    static constexpr float kWidth = 676.0f;
    static constexpr float kHeight = 366.0f;

    // page: 0..8; the window id is 115 + page.
    explicit COptionPage(int page);
    ~COptionPage() override;

    bool Build();
    void Bind();
    void Commit();
    void ResetControls();
    void UpdateRowStates();
    IOptionControl* FindControl(const void* descriptor) const;
    // The control of row r (null for a row whose control could not be made).
    IOptionControl* GetRowControl(int row) const;
    // The label of row r, which shows the row's help text while the pointer rests on it.
    CUILabel* GetRowLabel(int row) const;
    int GetPage() const { return m_nPage; }

    int HandleMessage(const S_TASK_MESSAGE& msg) override;

private:
    CUITextButton* AddButton(const wchar_t* caption, float x, float y, int32_t command);

    int m_nPage;
    std::vector<IOptionControl*> m_Controls;
    std::vector<CUILabel*> m_Labels;
};
