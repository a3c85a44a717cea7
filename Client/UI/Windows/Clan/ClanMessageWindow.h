#pragma once
// The clan's message window: a text and two buttons, sized to the text. Built as the
// confirmation window of a member action (type 36, buttons yes and no) or as the notice window
// of an invitation (type 45, buttons accept and decline).
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUITextButton;
class CUITextView;

class CClanMessageWindow : public CUIWindow {
public:
    static constexpr int32_t kConfirmTypeCode = 36;
    static constexpr int32_t kNoticeTypeCode = 45;
    static constexpr int kOuterMargin = 10;
    static constexpr int kInnerMargin = 8;
    static constexpr int kLineWidth = 294;
    static constexpr int kMinTextWidth = 154;
    static constexpr int kButtonPitch = 74;
    static constexpr int kButtonsWidth = 144;

    // The sizes a text of that pixel width gives (0 or less: unknown, laid out as a full line).
    struct S_LAYOUT
    {
        int nTextWidth;
        int nWindowWidth;
        int nButtonX;
    };
    static S_LAYOUT LayoutFor(float textPixels);

    CClanMessageWindow(int32_t classCode, int32_t id, int32_t typeCode);

    // Builds the view and the two buttons (hidden window); the captions are text-table ids.
    void Build(int32_t firstCaption, int32_t secondCaption);
    void SetMessage(const wchar_t* text);
    // The latest invitation: text 638 with its inviter and clan name; the window is shown.
    void ShowNotice();

    CUITextView* GetView() const { return m_pView; }
    CUITextButton* GetButton(int i) const { return i >= 0 && i < 2 ? m_apButtons[i] : nullptr; }

private:
    CUITextView* m_pView = nullptr;
    CUITextButton* m_apButtons[2] = {};
};
