#pragma once
// The popup of kind 8: an information card with a green headline, a subline, a value and a kind
// after their captions, a body text and a countdown row. It binds itself under 0x4001A, so the
// controller that fills it (0x50006) reaches it through the setters below. The countdown row is
// shown only while a countdown runs; nothing starts one yet, so it stays hidden.
#include "Client/UI/UIPanel.h"

#include <cstdint>

class CUILabel;
class CUINumberLabel;
class CUITextView;

class CPopupPanel8 : public CUIPanel {
public:
    static constexpr int32_t kBindingId = 0x4001A;
    static constexpr float kWidth = 332.0f;
    static constexpr float kHeight = 114.0f;
    // Text table 3.
    static constexpr int kValueCaptionText = 260;
    static constexpr int kKindFormatText = 262;
    static constexpr int kKindList = 261;
    static constexpr int kNoKindText = 263;
    static constexpr int kKindCaptionText = 296;
    static constexpr int kCountdownCaptionText = 479;
    static constexpr int kNoSublineText = 507;
    static constexpr int kValueFormatText = 565;
    static constexpr uint32_t kHeadlineColour = 0xFF00FF00u;
    static constexpr uint32_t kCaptionColour = 0xFFFFFF00u;

    CPopupPanel8();

    // Creates what it can (a control that cannot be made stays null) and binds the card; 1.
    int Build();
    void UpdateState() override;

    void SetHeadline(const wchar_t* text);
    void SetSubline(const wchar_t* text);
    void SetValue(int32_t n);
    void SetKind(int32_t k);
    void SetBody(const wchar_t* text);
    // Places the countdown row under the body (when shown) and fits the height to the contents.
    void Relayout(int showCountdown);
    // Starts a countdown of whole seconds from now (the row shows after the next Relayout).
    void StartCountdown(int32_t seconds);

    CUILabel* GetHeadline() const { return m_pHeadline; }
    CUILabel* GetSubline() const { return m_pSubline; }
    CUILabel* GetValueLabel() const { return m_pValue; }
    CUILabel* GetKindLabel() const { return m_pKind; }
    CUITextView* GetBody() const { return m_pBody; }
    CUILabel* GetCountdownCaption() const { return m_pCountdownCaption; }
    CUINumberLabel* GetCountdownNumber() const { return m_pCountdownNumber; }
    bool IsCountdownExpired() const { return m_nCountdownExpired != 0; }

protected:
    // Each control comes from one of these (the body view already added, with its scroll bar);
    // null leaves its member null (tests make them fail).
    virtual CUILabel* NewLabel();
    virtual CUINumberLabel* NewNumberLabel();
    virtual CUITextView* NewTextView();

private:
    CUILabel* AddLabel(float x, float y, uint32_t colour, int textId);

    CUILabel* m_pHeadline = nullptr;
    CUILabel* m_pSubline = nullptr;
    CUILabel* m_pValue = nullptr;
    CUILabel* m_pKind = nullptr;
    CUITextView* m_pBody = nullptr;
    CUILabel* m_pCountdownCaption = nullptr;
    CUINumberLabel* m_pCountdownNumber = nullptr;
    int32_t m_nCountdownStart = 0;
    int32_t m_nCountdownExpired = 1;
    int32_t m_nCountdownLength = 0;
};
