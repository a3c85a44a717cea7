#pragma once
// The server list (8, 0x4000A): the chosen world's servers by id with their load; OK chooses an
// open one, Cancel goes back to the notices or the world list.
#include "Client/UI/UIWindow.h"

class CServerListSource;
class CUIListView;
class CUITextButton;

class CServerListWindow : public CUIWindow {
public:
    static constexpr int32_t kOk = 0x50032;
    static constexpr int32_t kChooseCommand = 0x5001D;
    static constexpr int32_t kBackCommand = 0x50019;

    CServerListWindow();
    ~CServerListWindow() override;

    // False when a caption, the source or the list could not be made.
    bool Build();
    void Fill();

    void OnDestroy() override;
    void Show() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    CUIListView* GetList() const { return m_pList; }
    CServerListSource* GetSource() const { return m_pSource; }
    CUITextButton* GetOkButton() const { return m_pOk; }
    CUITextButton* GetCancelButton() const { return m_pCancel; }

private:
    int32_t SelectedState() const;
    void PrintRects() const;

    CUIListView* m_pList = nullptr;
    CServerListSource* m_pSource = nullptr;
    CUITextButton* m_pOk = nullptr;
    CUITextButton* m_pCancel = nullptr;
};
