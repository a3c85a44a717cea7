#pragma once
// The world list (8, 0x40009): the account's worlds with code and name, kind, date and status;
// an open world is entered (a near date asks first), a closed one says why; an empty list offers
// the web exit of exit action 3 or the way back to the login window.
#include "Client/UI/UIWindow.h"

class CUIListView;
class CUITextButton;
class CWorldListSource;

class CWorldListWindow : public CUIWindow {
public:
    static constexpr int32_t kOk = 0x50032;
    static constexpr int32_t kChosen = 0x50033;
    static constexpr int32_t kEmpty = 0x50034;
    static constexpr int32_t kWebExit = 0x50035;
    static constexpr int32_t kWebExitConfirmed = 0x50036;
    static constexpr int32_t kSelectWorldCommand = 0x50018;
    static constexpr int32_t kLoginAgainCommand = 0x5000B;
    static constexpr int32_t kExitCommand = 0x5002F;
    static constexpr int32_t kExitAction = 3;

    CWorldListWindow();
    ~CWorldListWindow() override;

    // False when a caption, the source or the list could not be made.
    bool Build();
    // Fills the list from the application's worlds: 0 without list, source or worlds.
    int Fill();

    void Show() override;
    void OnDestroy() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    CUIListView* GetList() const { return m_pList; }
    CWorldListSource* GetSource() const { return m_pSource; }
    CUITextButton* GetOkButton() const { return m_pOk; }
    CUITextButton* GetCancelButton() const { return m_pCancel; }
    CUITextButton* GetWebExitButton() const { return m_pWebExit; }

private:
    void Choose();
    void PrintRects() const;

    CUIListView* m_pList = nullptr;
    CWorldListSource* m_pSource = nullptr;
    CUITextButton* m_pWebExit = nullptr;
    CUITextButton* m_pOk = nullptr;
    CUITextButton* m_pCancel = nullptr;
};
