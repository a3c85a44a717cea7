#pragma once
// An option window: its option pages under tabs, with Reset, OK, Cancel and Apply. It owns one
// part of the system menu's option backup and writes it back into the user option block when
// the user cancels, so the values in force at the last open or Apply return.
#include "Client/Data/UserOptions.h"
#include "Client/UI/UIWindow.h"

class COptionListWindow;
class COptionPage;
class CUIRadioGroup;
class CUITextButton;

enum EOptionWindowCommand : int32_t {
    OPTWIN_TAB = 0x6000D,
    OPTWIN_APPLY = 0x60013,
    OPTWIN_RESET = 0x60014,
    OPTWIN_OK = 0x60015,
    OPTWIN_REBIND = 0x60016,
    OPTWIN_CHANGED = 0x60018,
    OPTWIN_LIST = 0x60019,
    OPTWIN_LIST_CLOSE = 0x6001A,
    OPTWIN_PRESET1 = 0x6001C,
    OPTWIN_PRESET2 = 0x6001E,
    OPTWIN_PRESET3 = 0x60020,
    OPTWIN_CLOSE = 0x60021,
};

class COptionWindow : public CUIWindow {
public:
    enum EKind : int32_t {
        KIND_GENERAL = 0,  // pages 0..4, option bytes 0..164
        KIND_DISPLAY = 1,  // pages 5..8, option bytes 165..304 and the display-mode fields
        KIND_GRAPHICS = 3, // pages 5..8, option bytes 165..304
    };
    static constexpr int kMaxPages = 5;
    static constexpr float kWidth = 720.0f;
    static constexpr float kHeight = 486.0f;

    // address: kTaskGeneralOptions or kTaskDisplayOptions; backup: the system menu's copy of the block.
    COptionWindow(S_TASK_ADDRESS address, int32_t kind, S_USER_OPTIONS* backup);
    ~COptionWindow() override;

    bool Build();
    void Apply();
    void ResetAll();
    void ApplyPage0Preset(int preset);
    void ShowPage(int index);

    // ---- Virtual slots ----
    void Show() override;
    void Hide() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    int32_t GetKind() const { return m_nKind; }
    int GetPageCount() const { return m_nPageCount; }
    COptionPage* GetPage(int i) const { return (i >= 0 && i < m_nPageCount) ? m_apPages[i] : nullptr; }
    CUITextButton* GetApplyButton() const { return m_pApply; }
    CUITextButton* GetButton(int32_t command) const;
    CUIRadioGroup* GetTabs() const { return m_pTabs; }
    int GetShownPage() const { return m_nShownPage; }
    // The general window's list window (null for the other kinds).
    COptionListWindow* GetListWindow() const { return m_pList; }

private:
    // The window's part of the block: into the backup, or from the backup into the block.
    void SavePart();
    void RestorePart();
    void Centre();
    CUITextButton* AddButton(int textId, float x, int32_t command);

    int32_t m_nKind;
    int m_nPageCount;
    int m_nFirstPage;
    S_USER_OPTIONS* m_pBackup;
    COptionPage* m_apPages[kMaxPages] = {};
    CUIRadioGroup* m_pTabs = nullptr;
    CUITextButton* m_pReset = nullptr;
    CUITextButton* m_pOk = nullptr;
    CUITextButton* m_pCancel = nullptr;
    CUITextButton* m_pApply = nullptr;
    COptionListWindow* m_pList = nullptr;
    int m_nShownPage = 0;
};
