#pragma once
// The item preview window: one inventory item (the target) with the changes a second item (the
// modifier, whose stat columns hold percentages, 100 = no change) would make to it. It shows the
// target's header, its stat rows in two columns with a difference per row, its pair-34 and
// pair-36 lines and its skill and effect sections; the inventory controller fills it while its
// two-slot selection is on. Fill rebuilds everything from the two records; no state is kept.
#include "Client/UI/UIWindow.h"

#include <cstdint>
#include <vector>

class CUIControl;
class CUIImageButton;
class CUILabel;
class CUITextButton;
class CUITextView;
class ITooltipItemRecord;

class CItemPreviewWindow : public CUIWindow {
public:
    static constexpr int kStatRows = 15;
    static constexpr int kSections = 2;
    static constexpr float kWidth = 360.0f;
    static constexpr float kStatTop = 97.0f;

    struct S_ROW {
        CUILabel* pCaption = nullptr;
        CUILabel* pSeparator = nullptr;
        CUILabel* pValue = nullptr;
        CUILabel* pDifference = nullptr;
    };
    struct S_SECTION {
        CUILabel* pCaption = nullptr;
        CUILabel* pName = nullptr;
        CUITextView* pView = nullptr;
    };

    CItemPreviewWindow(int32_t classCode, int32_t id);
    ~CItemPreviewWindow() override;

    // Makes the 83 child controls with their fixed captions and places; false when one of them
    // cannot be made (Fill then does nothing).
    bool Create();

    // both: 1 when both selected slots hold an item. Does nothing at all while a child is missing.
    void Fill(int both, const ITooltipItemRecord* modifier, const ITooltipItemRecord* target);

    // ---- Children (tests) ----
    CUIImageButton* GetIcon() const { return m_pIcon; }
    CUILabel* GetSubtitleLabel() const { return m_pSubtitle; }
    CUILabel* GetNameLabel() const { return m_pName; }
    CUILabel* GetAttachedNameLabel() const { return m_pAttachedName; }
    CUIControl* GetStatFrame() const { return m_pStatFrame; }
    CUILabel* GetPair34Value() const { return m_pPair34Value; }
    CUILabel* GetPair34Increment() const { return m_pPair34Increment; }
    CUILabel* GetPair36Current() const { return m_pPair36Current; }
    CUILabel* GetPair36Maximum() const { return m_pPair36Maximum; }
    CUILabel* GetPair36Difference() const { return m_pPair36Difference; }
    CUILabel* GetTrailingCaption() const { return m_pTrailingCaption; }
    CUITextButton* GetButton(int i) const { return i == 0 ? m_pFirstButton : m_pSecondButton; }
    const S_ROW& GetRow(int i) const { return m_Rows[static_cast<size_t>(i)]; }
    const S_SECTION& GetSection(int i) const { return m_Sections[static_cast<size_t>(i)]; }

private:
    bool IsComplete() const;
    void HideDetails();
    void FillPairLines(const ITooltipItemRecord* modifier, const ITooltipItemRecord* target);
    // The stat rows in two columns; returns the running bottom.
    float FillRows(const ITooltipItemRecord* modifier, const ITooltipItemRecord* target);
    float FillSections(const ITooltipItemRecord* modifier, const ITooltipItemRecord* target, float bottom);
    // Sizes the stat frame to the bottom, moves the buttons below it and sizes the window.
    void Finish(float frameHeight);

    CUIImageButton* m_pIcon = nullptr;
    CUILabel* m_pSubtitle = nullptr;
    CUILabel* m_pName = nullptr;
    CUILabel* m_pAttachedName = nullptr;
    CUIControl* m_pStatFrame = nullptr;
    CUILabel* m_pPair34Caption = nullptr;
    CUILabel* m_pPair34Separator = nullptr;
    CUILabel* m_pPair34Value = nullptr;
    CUILabel* m_pPair34Increment = nullptr;
    CUILabel* m_pPair36Caption = nullptr;
    CUILabel* m_pPair36Separator = nullptr;
    CUILabel* m_pPair36Current = nullptr;
    CUILabel* m_pPair36Maximum = nullptr;
    CUILabel* m_pPair36Difference = nullptr;
    CUILabel* m_pTrailingCaption = nullptr;
    CUITextButton* m_pFirstButton = nullptr;
    CUITextButton* m_pSecondButton = nullptr;
    std::vector<S_ROW> m_Rows;
    std::vector<S_SECTION> m_Sections;
};
