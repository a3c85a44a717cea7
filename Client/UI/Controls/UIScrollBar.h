#pragma once
// The vertical scroll bar of the toolkit: two 14-pixel arrow buttons and a track between them
// that holds the scroll model (range, page, position, step) and draws the track and the thumb.
// Every change of position is reported to the owner through notification 1 (UI event 0x20001).
#include "Client/UI/UIControl.h"
#include "Client/UI/Draw/UIImageTable.h"

class CUIArrowButton;

enum EUIScrollEvent : int32_t {
    UI_EVENT_SCROLLED = 0x20001,
    UI_EVENT_SCROLL_DOWN = 0x20002,
    UI_EVENT_SCROLL_UP = 0x20003,
    UI_EVENT_UP_ARROW_FOCUS = 0x20008,
    UI_EVENT_DOWN_ARROW_FOCUS = 0x20009,
};

class CUIScrollTrack : public CUIControl {
public:
    // The thumb is drawn at least this many pixels long.
    static constexpr float kMinThumbPixels = 12.0f;

    CUIScrollTrack();

    void Draw() override;

    void Update(bool clamp);
    void SetPositionFromPixel(float y);
    // 1 on the thumb, 2 above it, 3 below it.
    int HitPart(float y) const;
    bool CanScrollDown() const;
    bool StepUp();
    bool StepDown();
    bool PageUp();
    bool PageDown();
    // Pair index 0 or 1; other indexes are ignored.
    void SetSkins(const S_UI_FRAME_SKIN& thumb, const S_UI_FRAME_SKIN& track, int pair);

    // Thumb top and length in pixels as drawn (pushed inside the track).
    void GetThumbPixels(float* top, float* length) const;

    float GetRange() const { return m_fRange; }
    float GetPage() const { return m_fPage; }
    float GetThumb() const { return m_fThumb; }
    float GetScrollPosition() const { return m_fPosition; }
    float GetStep() const { return m_fStep; }
    void SetRange(float v) { m_fRange = v; }
    void SetPage(float v) { m_fPage = v; }
    void SetScrollPosition(float v) { m_fPosition = v; }
    void SetStep(float v) { m_fStep = v; }
    void SetDragStart(float v) { m_fDragStart = v; }
    float GetDragStart() const { return m_fDragStart; }

private:
    bool MoveBy(float delta);
    float TrackHeight() const { return GetSize().GetPixelY(); }

    float m_fRange = 0.0f;
    float m_fPage = 0.0f;
    float m_fThumb = 0.0f;
    float m_fPosition = 0.0f;
    float m_fStep = 1.0f;
    float m_fDragStart = 0.0f;
    int32_t m_nFirstPair = 1;
    S_UI_FRAME_SKIN m_aTrackSkin[2];
    S_UI_FRAME_SKIN m_aThumbSkin[2];
};

class CUIScrollBar : public CUIControl {
public:
    static constexpr float kArrowSize = 14.0f;
    // Control-state bit: LayoutBeside also moves the bar.
    static constexpr uint16_t kStateMoveBeside = 0x1;

    CUIScrollBar();

    // ---- Virtual slots ----
    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;
    void SetSize(const CUIPoint& size) override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_SCROLL_BAR; }

    bool Create();
    void LayoutBeside(CUIElement* owner, float xGap, float margin);
    void SetTrackSkins(const S_UI_FRAME_SKIN& thumb, const S_UI_FRAME_SKIN& track, int pair);
    void SetUpArrowSkin(const S_UI_FRAME_SKIN& skin, int state);
    void SetDownArrowSkin(const S_UI_FRAME_SKIN& skin, int state);
    void Attach(CUIElement* owner);
    void Detach();
    void UpdateButtons(bool clamp);
    bool ScrollUp();
    bool ScrollDown();
    bool PageUp();
    bool PageDown();
    void NotifyScroll();

    void SetShowFlag(bool show) { m_nShow = show ? 1 : 0; }
    bool GetShowFlag() const { return m_nShow != 0; }
    CUIScrollTrack* GetTrack() const { return m_pTrack; }
    CUIArrowButton* GetUpArrow() const { return m_pUp; }
    CUIArrowButton* GetDownArrow() const { return m_pDown; }
    CUIElement* GetOwner() const { return m_pOwner; }
    // Whether there is something to scroll (the bar is shown exactly then).
    bool CanScroll() const;

    // The values the scroll notification refers to while it is delivered.
    struct S_SCROLL_VALUES {
        float fPosition;
        float fPage;
        float fRange;
    };

private:
    bool AfterStep(bool changed);

    CUIScrollTrack* m_pTrack = nullptr;
    CUIArrowButton* m_pUp = nullptr;
    CUIArrowButton* m_pDown = nullptr;
    int32_t m_nShow = 1;
    CUIElement* m_pOwner = nullptr;
    S_SCROLL_VALUES m_Values = {0.0f, 0.0f, 0.0f};
};
