#pragma once
// The window that shows one item inside the tooltip popup: a frame (skin 160) with the item's
// header lines, a detail panel, requirement, hand and stat lines, two effect sections (the
// item's skill and its linked effect row) and the description. Its children are made once by
// Create and only re-texted, placed, shown and hidden afterwards. Which blocks a body shows
// follows the TooltipMode option: 1 the name only, 2 the basic body, 3 the detailed one; worn
// items (equipment type non-zero) get the equipment bodies, which compare with another item.
#include "Client/UI/UIControl.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

#include <cstdint>
#include <vector>

class CUILabel;
class CUINumberLabel;
class CUITextView;
class CUIImageButton;
class CUIWindow;

class CItemTooltipWindow : public CUIControl, public ITooltipItemWindow {
public:
    static constexpr int kFrameSkin = 160;
    static constexpr int kStatRows = 15;
    static constexpr int kRequirementLines = 4;
    static constexpr int kSections = 2;
    static constexpr float kMargin = 8.0f;
    static constexpr float kIndent = 22.0f;
    static constexpr float kBodyWidth = 286.0f;
    static constexpr int kViewClientWidth = 252;
    static constexpr int kTooltipModeOption = 46;
    static constexpr uint32_t kEffectTableId = 0x4C99D785u;
    static constexpr uint32_t kClassSetTableId = 0x232FEA4Du;
    static constexpr uint32_t kKindCodeTableId = 0x8F1055BFu;
    static constexpr uint32_t kCodeNameTableId = 0x9E766DBEu;
    static constexpr int kSectionNameUnits = 48;
    static constexpr int kScratchUnits = 1024;

    struct S_STAT_ROW {
        CUILabel* pCaption = nullptr;
        CUILabel* pSeparator = nullptr;
        CUINumberLabel* pValue = nullptr;
        CUILabel* pDifference = nullptr;
    };
    struct S_SECTION {
        CUILabel* pCaption = nullptr;
        CUILabel* pName = nullptr;
        CUITextView* pView = nullptr;
    };
    // The labels of the detail panel.
    struct S_DETAIL_PANEL {
        CUIControl* pPanel = nullptr;
        CUILabel* pAttachedCaption = nullptr;
        CUILabel* pAttachedSeparator = nullptr;
        CUILabel* pAttachedValue = nullptr;
        CUILabel* pPair34Caption = nullptr;
        CUILabel* pPair34Separator = nullptr;
        CUILabel* pPair34Value = nullptr;
        CUILabel* pPair36Caption = nullptr;
        CUILabel* pPair36Separator = nullptr;
        CUILabel* pPair36Current = nullptr;
        CUILabel* pPair36Maximum = nullptr;
        CUILabel* pColumn6Caption = nullptr;
        CUILabel* pColumn6Separator = nullptr;
        CUINumberLabel* pColumn6Value = nullptr;
    };

    CItemTooltipWindow();
    ~CItemTooltipWindow() override;

    // Makes the children with the title text; 1, or 0 when the frame or the description view
    // cannot be made. A child whose allocation fails is left out and skipped by every builder.
    int Create(const wchar_t* title, int windowId, float fontSize);
    void Draw() override;

    // ---- ITooltipItemWindow ----
    CUIElement* GetWindow() override { return this; }
    CUIElement* GetFrame() override;
    CUIElement* GetTitleLabel() override;
    float FitTitleLabel() override { return GetTitleHeight(); }
    void BuildBody(const ITooltipItemRecord& item) override { BuildBody(&item); }
    void BuildEquipmentBody(const ITooltipItemRecord& item, const ITooltipItemRecord* compareWith,
                            const ITooltipItemRecord* base) override
    {
        BuildEquipmentBody(&item, compareWith, base);
    }
    void BuildNameOnly(const ITooltipItemRecord& item) override { BuildNameOnly(&item); }

    // ---- Bodies (null records build nothing) ----
    void BuildBody(const ITooltipItemRecord* record);
    void BuildEquipmentBody(const ITooltipItemRecord* record, const ITooltipItemRecord* other,
                            const ITooltipItemRecord* base);
    void BuildNameOnly(const ITooltipItemRecord* record);
    void BuildBasicBody(const ITooltipItemRecord* record);
    void BuildDetailedBody(const ITooltipItemRecord* record);
    void BuildBasicEquipmentBody(const ITooltipItemRecord* record, const ITooltipItemRecord* other,
                                 const ITooltipItemRecord* base);
    void BuildDetailedEquipmentBody(const ITooltipItemRecord* record, const ITooltipItemRecord* other,
                                    const ITooltipItemRecord* base);

    // ---- Line builders: W the running width, (x, y) the cursor ----
    float GetTitleHeight();
    void FillHeader(const ITooltipItemRecord* record, float& w, float& x, float& y);
    void FillSection(const wchar_t* name, const wchar_t* description, int section, float& w, float& x, float& y,
                     int captionFlag, const ITooltipItemRecord* record);
    void FillSectionsBasic(const ITooltipItemRecord* record, float& w, float& x, float& y);
    void FillSectionsDetailed(const ITooltipItemRecord* record, const ITooltipItemRecord* other, float& w,
                              float& x, float& y, int captionFlag);
    void FillDescription(const wchar_t* text, float& w, float& x, float& y);
    void FillPercentRow(int row, float value, int captionText, int showDifference);
    // The equipment stat rows compared with `other`, differences from `base`; the percent rows
    // of an item that is not worn. Both place their caption and rows from y and advance it.
    void FillEquipmentStats(const ITooltipItemRecord* record, const ITooltipItemRecord* other,
                            const ITooltipItemRecord* base, float& y);
    void FillPercentStats(const ITooltipItemRecord* record, float& y);

    // ---- Children (tests and the popup) ----
    CUIWindow* GetFrameWindow() const { return m_pFrame; }
    CUILabel* GetTitle() const { return m_pTitle; }
    CUILabel* GetSubtitleLabel() const { return m_pSubtitle; }
    CUILabel* GetNameLabel() const { return m_pName; }
    CUILabel* GetCategoryLabel() const { return m_pCategory; }
    CUIImageButton* GetIcon() const { return m_pIcon; }
    CUILabel* GetRestrictionLabel() const { return m_pRestriction; }
    CUILabel* GetFlagLabel() const { return m_pFlag; }
    const S_DETAIL_PANEL& GetDetailPanel() const { return m_Detail; }
    CUILabel* GetRequirementCaption() const { return m_pRequirementCaption; }
    CUILabel* GetRequirementLabel(int i) const;
    CUILabel* GetHandLabel() const { return m_pHand; }
    CUILabel* GetSkillKindCaption() const { return m_pSkillKindCaption; }
    CUILabel* GetSkillKindValue() const { return m_pSkillKindValue; }
    CUILabel* GetStatCaption() const { return m_pStatCaption; }
    const S_STAT_ROW& GetStatRow(int i) const { return m_StatRows[static_cast<size_t>(i)]; }
    const S_SECTION& GetSection(int i) const { return m_Sections[static_cast<size_t>(i)]; }
    CUILabel* GetDescriptionCaption() const { return m_pDescriptionCaption; }
    CUITextView* GetDescriptionView() const { return m_pDescriptionView; }
    float GetFontSize() const { return m_fFontSize; }

private:
    CUILabel* MakeLabel(CUIElement& parent, int textId, CColor32 colour, float textSize);
    CUITextView* MakeView();
    bool CreateSection(S_SECTION& section);
    void HideAll();
    void HideStatRows();
    void HideSections();
    // Places the shown stat rows (count of them) under their caption from y.
    void PlaceStatRows(int shown, int captionText, float& y);
    void FillDetailPanelBasic(const ITooltipItemRecord* record, float& w, float& y);
    void FillDetailPanelDetailed(const ITooltipItemRecord* record, float& w, float& y);
    void FillDetailPanelEquipment(const ITooltipItemRecord* record, float& w, float& y);
    // The pair-36 line's two labels with the warning threshold rule; detailed: 30 percent.
    void FillPair36(const ITooltipItemRecord* record, bool detailed);
    bool FillAttachedName(const ITooltipItemRecord* record);
    void FillColumn6(const ITooltipItemRecord* record, float x, float y);
    void FillClassList(const ITooltipItemRecord* record, float& y);
    void FillSkillKind(const ITooltipItemRecord* record, float& y);
    void FillRequirements(const ITooltipItemRecord* record, float& x, float& y);
    void FillHand(const ITooltipItemRecord* record, float& y);
    // Shows the equipment kind's image at (8, 10); the header's x. Kinds outside 1..11 hide it.
    float PlaceIcon(const ITooltipItemRecord* record);
    void BuildEquipment(const ITooltipItemRecord* record, const ITooltipItemRecord* other,
                        const ITooltipItemRecord* base, bool detailed);
    void SetFrameSize(float w, float h);
    static int GetMode();

    CUIWindow* m_pFrame = nullptr;
    float m_fFontSize = 14.0f;
    CUILabel* m_pTitle = nullptr;
    CUILabel* m_pSubtitle = nullptr;
    CUILabel* m_pName = nullptr;
    CUILabel* m_pCategory = nullptr;
    CUIImageButton* m_pIcon = nullptr;
    CUILabel* m_pRestriction = nullptr;
    CUILabel* m_pFlag = nullptr;
    S_DETAIL_PANEL m_Detail;
    CUILabel* m_pRequirementCaption = nullptr;
    std::vector<CUILabel*> m_Requirements;
    CUILabel* m_pHand = nullptr;
    CUILabel* m_pSkillKindCaption = nullptr;
    CUILabel* m_pSkillKindValue = nullptr;
    CUILabel* m_pStatCaption = nullptr;
    std::vector<S_STAT_ROW> m_StatRows;
    std::vector<S_SECTION> m_Sections;
    CUILabel* m_pDescriptionCaption = nullptr;
    CUITextView* m_pDescriptionView = nullptr;
};
