#pragma once
// A bar that shows a value between 0 and a maximum (life, casts, cooldowns, experience): filled
// from the left, from the right or from the bottom, as a solid colour or as a part of its frame
// skin, with an optional "value/maximum" text, and able to count its value down to 0 by itself.
#include "Client/UI/UIControl.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/Base/TaskMessage.h"

#include <cstdint>

class CUIGauge : public CUIControl {
public:
    static constexpr int32_t kSetValueEvent = 0x20006;
    static constexpr int32_t kSetMaximumEvent = 0x20007;
    static constexpr int kValueText = 569;          // text table 3: "value/maximum"
    static constexpr uint16_t kNoOutline = 0x1;     // control-state bit
    static constexpr int kTextCapacity = 256;

    CUIGauge();

    // ---- Virtual slots ----
    void Draw() override;
    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_GAUGE; }
    // With clamp the value is kept inside 0..maximum; the value text is formatted again.
    virtual void Refresh(bool clamp);
    // Bar origin, width and height from the size and the border.
    void Layout() override;
    virtual void InitDefaults();
    virtual void SetSizeAndLayout(const CUIPoint& size);
    // Value and maximum, truncated, into payload words 0 and 1.
    virtual void GetValuePair(S_TASK_MESSAGE& msg) const;
    // Stores both without clamping and without formatting the text again.
    virtual void SetValuePair(int32_t value, int32_t maximum);

    void SetMax(int32_t maximum) { SetMaxFloat(static_cast<float>(maximum)); }
    void SetMaxFloat(float maximum);
    void SetValue(int32_t value) { SetValueFloat(static_cast<float>(value)); }
    void SetValueFloat(float value);
    void SetOrientation(int32_t orientation);
    void SetTextVisible(int32_t shown) { m_nTextShown = shown; }
    void StartCountdown(float seconds, float maximum);

    void SetBorder(float border) { m_fBorder = border; }
    void SetReverse(int32_t reverse) { m_nReverse = reverse; }
    void SetTint(CColor32 tint) { m_Tint = tint; }
    void SetBackgroundColour(CColor32 colour) { m_BackgroundColour = colour; }
    void SetTextSize(float size) { m_fTextSize = size; }
    void SetBackgroundSkin(const S_UI_FRAME_SKIN& skin) { m_GaugeSkin = skin; }
    const S_UI_FRAME_SKIN& GetBackgroundSkin() const { return m_GaugeSkin; }

    float GetMaximum() const { return m_fMaximum; }
    float GetValue() const { return m_fValue; }
    float GetCountdown() const { return m_fCountdown; }
    int32_t GetOrientation() const { return m_nOrientation; }
    float GetBarWidth() const { return m_fBarWidth; }
    float GetBarHeight() const { return m_fBarHeight; }
    float GetBarOrigin() const { return m_fBarOrigin; }
    const wchar_t* GetValueText() const { return m_awcText; }
    bool IsTextShown() const { return m_nTextShown != 0; }

protected:
    void FormatValueText();

    float m_fMaximum = 1.0f;
    float m_fValue = 0.0f;
    float m_fCountdown = 0.0f;
    int32_t m_nOrientation = 1;
    float m_fBarWidth = 0.0f;
    float m_fBarHeight = 0.0f;
    float m_fBarOrigin = 0.0f;
    float m_fBorder = 1.0f;
    CColor32 m_BackgroundColour;
    CColor32 m_Tint;
    int32_t m_nTextShown = 1;
    float m_fTextSize = 14.0f;
    int32_t m_nReverse = 0;
    S_UI_FRAME_SKIN m_GaugeSkin = GetDefaultFrameSkin();
    wchar_t m_awcText[kTextCapacity] = {};
};
