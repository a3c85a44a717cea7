#pragma once
// One row of a mission page: up to six parts (two leading controls, a title, a description, a
// state label or a progress number, and a number) laid out left to right in an order given by
// part kinds and coloured by one of seven styles; and the stack that shows the first n of a
// fixed array of such rows one under another.
#include "Client/UI/UIControl.h"

#include <cstdint>

class CUILabel;
class CUINumberLabel;
class CUITextView;

class CUIEntryPanel : public CUIControl {
public:
    enum EPartKind : int32_t {
        PART_LEADING_0 = 0,
        PART_LEADING_1 = 1,
        PART_TITLE = 2,
        PART_DESCRIPTION = 3,
        PART_STATE = 4,
        PART_NUMBER = 5,
        PART_EMPTY = -1,
    };
    static constexpr int kPlaces = 6;
    static constexpr int kDoneText = 1092;
    static constexpr int kOpenText = 1093;
    static constexpr int kOpenTextMode1 = 1377;
    static constexpr uint32_t kDoneColour = 0xFFE0FF63u;

    CUIEntryPanel();

    // The owner builds the parts (children it has created) before styling or laying out.
    void SetParts(CUIControl* leading0, CUIControl* leading1, CUILabel* title, CUITextView* description,
                  CUILabel* state, CUINumberLabel* progress, CUINumberLabel* number);
    void SetIds(int count, const int32_t* kinds);
    void SetTitle(const wchar_t* text);
    void AppendText(const wchar_t* text);
    void SetNumber(uint32_t n);
    void SetState(bool done);
    void SetProgress(uint32_t value);
    void SetGoal(uint32_t goal);
    void SetStyle(int style);
    void Layout() override;

    void SetVerticalAlignment(uint8_t a) { m_uVerticalAlignment = a; }
    void SetPanelMode(uint8_t mode) { m_uPanelMode = mode; }
    int32_t GetPlace(int i) const { return i >= 0 && i < kPlaces ? m_anOrder[i] : PART_EMPTY; }
    int32_t GetKind4Selector() const { return m_nKind4Selector; }
    int GetStyle() const { return m_nStyle; }
    CUILabel* GetTitle() const { return m_pTitle; }
    CUILabel* GetStateLabel() const { return m_pState; }
    CUINumberLabel* GetProgress() const { return m_pProgress; }

private:
    bool HasAllParts() const;
    CUIControl* PartOfKind(int32_t kind, bool* leading) const;

    CUIControl* m_pPart0 = nullptr;
    CUIControl* m_pPart1 = nullptr;
    CUILabel* m_pTitle = nullptr;
    CUITextView* m_pDescription = nullptr;
    CUILabel* m_pState = nullptr;
    CUINumberLabel* m_pProgress = nullptr;
    CUINumberLabel* m_pNumber = nullptr;
    int32_t m_nKind4Selector = 1;
    int32_t m_anOrder[kPlaces] = {PART_EMPTY, PART_EMPTY, PART_EMPTY, PART_EMPTY, PART_EMPTY, PART_EMPTY};
    uint8_t m_uVerticalAlignment = 0;
    uint8_t m_uPanelMode = 0;
    int m_nStyle = -1;  // the last style applied (for tests and owners)
};

class CUIEntryStack : public CUIControl {
public:
    static constexpr float kRowGap = 4.0f;

    CUIEntryStack();

    // The owner fills the array (not owned; the panels are children the owner made).
    void SetPanels(CUIEntryPanel** panels, uint32_t count);
    void ShowFirst(uint32_t n);
    void AddTitleFlags(uint16_t flags);
    CUIEntryPanel* GetEntry(uint32_t index) const;
    void Layout() override;
    void SetMargin(const CUIPoint& margin) { m_Margin = margin; }
    uint32_t GetShownCount() const { return m_nShown; }

private:
    CUIEntryPanel** m_ppPanels = nullptr;
    uint32_t m_nShown = 0;
    uint32_t m_nCount = 0;
    CUIPoint m_Margin;
};
