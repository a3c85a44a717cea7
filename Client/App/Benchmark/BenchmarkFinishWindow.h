#pragma once
// The finish window (9, 90002) that reports the result after the fourth run: a header, four
// rating pictures with the reached one lit, a text view with the rating's text, the score drawn
// as digits, and an end button whose click, and nothing else, resets the benchmark.
#include "Client/UI/UIWindow.h"

class CUIImage;
class CUITextButton;
class CUITextView;

class CBenchmarkFinishWindow : public CUIWindow {
public:
    static constexpr int kRatingCount = 4;
    static constexpr int32_t kEndCode = 1;

    CBenchmarkFinishWindow();

    void Build();
    void Draw() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    CUITextView* GetTextView() const { return m_pTextView; }
    CUIImage* GetRatingImage(int k) const { return k >= 0 && k < kRatingCount ? m_apRatings[k] : nullptr; }
    CUITextButton* GetEndButton() const { return m_pEndButton; }
    float GetResultX() const { return m_fResultX; }
    float GetResultY() const { return m_fResultY; }

private:
    bool IsFromEndButton(const S_TASK_MESSAGE& msg) const;

    CUITextView* m_pTextView = nullptr;
    CUIImage* m_apRatings[kRatingCount] = {};
    float m_fResultX = 0.0f;
    float m_fResultY = 0.0f;
    CUITextButton* m_pEndButton = nullptr;
};
