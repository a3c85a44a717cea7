#pragma once
// A window whose content is taller than its visible band: the content pane slides behind a clip
// rectangle (pushed by a clip-begin control and popped by a clip-end control around it) and is
// moved by the scroll bar at its side, the wheel and the Up and Down keys. Every frame each
// content element is told whether, and on which part, the mouse can reach it.
#include "Client/UI/UIControl.h"
#include "Client/UI/UIWindow.h"

#include <vector>

class CUIScrollBar;

class CUIClipBegin : public CUIControl {
public:
    void Draw() override;
};

class CUIClipEnd : public CUIControl {
public:
    void Draw() override;
};

class CUIScrollPanel : public CUIWindow, private IUIElementWatcher {
public:
    static constexpr uint32_t FLAG_SNAP = 0x1;

    CUIScrollPanel(int32_t classCode, int32_t id);
    ~CUIScrollPanel() override;

    void InitDefaults();
    void Create();
    CUIClipEnd* AddContent(CUIElement* pControl);
    void RegisterContent(CUIElement* pElement);
    void SetContentHeight(float h);
    void SetInset(const CUIPoint& inset);
    void SetScrollStep(float step);
    void SetScrollBarOffset(const CUIPoint& offset);
    int LayoutScrollBar();
    void UpdateScrollBar();
    void ScrollTo(float y);
    void ResetScroll();
    void Arrange();

    void OnDestroy() override;
    void Draw() override;
    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;

    float GetScrollPosition() const { return m_fScroll; }
    float GetScrollStep() const { return m_fStep; }
    float GetContentHeight() const { return m_fContentHeight; }
    const CUIPoint& GetInset() const { return m_Inset; }
    CUIControl* GetContentPane() const { return m_pPane; }
    CUIScrollBar* GetScrollBar() const { return m_pBar; }
    CUIClipBegin* GetClipBegin() const { return m_pClipBegin; }
    CUIClipEnd* GetClipEnd() const { return m_pClipEnd; }
    const std::vector<CUIElement*>& GetRegistered() const { return m_Registered; }
    void SetPanelFlags(uint32_t flags) { m_uFlags = flags; }

private:
    void OnElementGone(CUIElement* pElement) override;
    void DropParts();

    CUIControl* m_pPane = nullptr;
    std::vector<CUIElement*> m_Registered;
    CUIClipBegin* m_pClipBegin = nullptr;
    CUIClipEnd* m_pClipEnd = nullptr;
    CUIScrollBar* m_pBar = nullptr;
    float m_fScroll = 0.0f;
    float m_fStep = 14.0f;
    float m_fContentHeight = 0.0f;
    CUIPoint m_BarOffset;
    CUIPoint m_Inset;
    uint32_t m_uFlags = FLAG_SNAP;
};
