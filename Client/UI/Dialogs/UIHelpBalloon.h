#pragma once
// The help balloon (6, 136): a draggable window with a title and a text view that shows one help
// text below (or beside) the thing it explains.
#include "Client/UI/UIWindow.h"

#include <string>

class CUITextView;

class CUIHelpBalloon : public CUIWindow {
public:
    static constexpr int kTitleText = 324;

    CUIHelpBalloon();

    void Create();
    void Hide() override;

    // A text of text table 3; nothing without a text view or for an id without a text.
    void ShowText(int32_t textId, const CUIPoint& anchorPos, const CUIPoint& anchorSize);
    // A text of the caller's own (a window's help text).
    void ShowOwnText(const wchar_t* text, const CUIPoint& anchorPos, const CUIPoint& anchorSize);
    int32_t GetShownTextId() const { return m_nShownTextId; }
    bool IsShowingText(const wchar_t* text) const;
    CUITextView* GetTextView() const { return m_pTextView; }
    CUILabel* GetTitle() const { return m_pTitleLabel; }

private:
    void ShowAt(const wchar_t* text, const CUIPoint& anchorPos, const CUIPoint& anchorSize);

    CUILabel* m_pTitleLabel = nullptr;
    CUITextView* m_pTextView = nullptr;
    int32_t m_nShownTextId = 0;
    std::wstring m_ShownText;
};
