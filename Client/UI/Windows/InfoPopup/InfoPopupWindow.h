#pragma once
// The info popup hub (6, 9): the one window through which the server puts prompts in front of
// the player. It subscribes to the prompt events, shows at most one prompt at a time (a plain or
// choice message box, or a content window), and turns the answer into a request to the request
// router, reporting failed replies as system messages.
#include "Client/UI/UIWindow.h"

class CRequestBlock;

class CInfoPopupWindow : public CUIWindow {
public:
    static constexpr int kMaxChoices = 8;

    CInfoPopupWindow();
    ~CInfoPopupWindow() override;

    // Counter 0, then the event subscriptions.
    void Init();
    void HideCurrent();

    // ---- Virtual slots ----
    void OnDestroy() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    CUIElement* GetCurrentPrompt() const { return m_pPrompt; }
    int GetCounter() const { return m_nCounter; }

private:
    int32_t NextId(int32_t base);
    void ClosePrompt(bool sound);
    void ShowHost();
    void ShowContent(int kind);
    void ShowMessagePrompt(const wchar_t* text, const wchar_t* choices, bool wide);
    void Request(int32_t request, const CRequestBlock& block, int32_t reply, bool withBlock = true);

    CUIElement* m_pPrompt = nullptr;
    uint8_t m_nCounter = 0;
};
