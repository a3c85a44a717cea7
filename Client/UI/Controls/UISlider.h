#pragma once
// A gauge the user sets: a track with a draggable thumb between a decrease and an increase arrow
// button, stepped by the arrow keys. Every refresh (whatever changed the value) fires
// notification 1.
#include "Client/UI/Controls/UIGauge.h"

class CUITextButton;

class CUISlider : public CUIGauge {
public:
    static constexpr int32_t kStepUpEvent = 0x20002;
    static constexpr int32_t kStepDownEvent = 0x20003;
    static constexpr int kNotifyChanged = 1;
    static constexpr uint16_t kBothAxes = 0x2;  // control-state bit: the other axis's arrows act too

    CUISlider();

    // ---- Virtual slots ----
    void Draw() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_SLIDER; }
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;
    void Refresh(bool clamp) override;
    void Layout() override;
    // Creates the arrow buttons; the creator calls it once after construction.
    void InitDefaults() override;

    void SetMinimum(int32_t minimum);
    void SetArrowButtons(int32_t shown);
    void SetGap(float gap);
    void SetThumbImage(const S_UI_IMAGE& image) { m_ThumbImage = image; }
    void SetDecreaseButtonSkins(const S_UI_FRAME_SKIN& normal, const S_UI_FRAME_SKIN& hover,
                                const S_UI_FRAME_SKIN& pressed, const S_UI_FRAME_SKIN& disabled);
    void SetIncreaseButtonSkins(const S_UI_FRAME_SKIN& normal, const S_UI_FRAME_SKIN& hover,
                                const S_UI_FRAME_SKIN& pressed, const S_UI_FRAME_SKIN& disabled);
    void SetButtonSize(const CUIPoint& size);
    void SetStep(float step) { m_fStep = step; }
    // The track's thickness and its offset across the slider, the thumb's offset across the
    // track, the thumb image's offset and the track's insets at its two ends.
    void SetTrackMetrics(float thickness, float thumbCross, float trackOffset, const CUIPoint& thumbOffset,
                         float startInset, float endInset)
    {
        m_fTrackThickness = thickness;
        m_fThumbCrossOffset = thumbCross;
        m_fTrackOffset = trackOffset;
        m_ThumbOffset = thumbOffset;
        m_fTrackStartInset = startInset;
        m_fTrackEndInset = endInset;
    }
    void SetInteractive(int32_t on) { m_nInteractive = on; }
    bool StepUp();
    bool StepDown();
    // A left press at a point in the slider's coordinates; false when the track has no length.
    bool PressAt(const CUIPoint& point);
    void DragTo(const CUIPoint& point);

    float GetMinimum() const { return m_fMinimum; }
    const CUIPoint& GetButtonSize() const { return m_ButtonSize; }
    float GetGap() const { return m_fGap; }
    CUITextButton* GetDecreaseButton() const { return m_pDecrease; }
    CUITextButton* GetIncreaseButton() const { return m_pIncrease; }
    // Span between the arrows and the usable track length, along the slider's axis.
    float GetSpan() const;
    float GetTrackLength() const;
    // Where the thumb image is drawn, relative to the slider.
    CUIPoint GetThumbPosition() const;

private:
    // Value at a track coordinate c (0..track), or an end of the range outside it.
    float ValueAt(float c) const;
    // 0 when the range is empty (the maximum not above the minimum).
    float RangeFraction() const;

    CUITextButton* m_pDecrease = nullptr;
    CUITextButton* m_pIncrease = nullptr;
    float m_fStep = 1.0f;
    float m_fMinimum = 0.0f;
    int32_t m_nInteractive = 0;
    int32_t m_nArrowsShown = 0;
    CUIPoint m_ButtonSize;
    CUIPoint m_ConfiguredButtonSize = CUIPoint(15, 15);
    float m_fGap = 0.0f;
    float m_fConfiguredGap = 2.0f;
    float m_fTrackOffset = 3.0f;
    S_UI_IMAGE m_ThumbImage = g_EmptyUIImage;
    CUIPoint m_ThumbOffset = CUIPoint(7, 7);
    float m_fTrackThickness = 14.0f;
    float m_fThumbCrossOffset = 3.0f;
    float m_fTrackStartInset = 7.0f;
    float m_fTrackEndInset = 12.0f;
};
