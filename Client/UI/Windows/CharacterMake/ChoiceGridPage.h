#pragma once
// The pages of the look choice list: a scrolling grid of radio cells, four to a row, each showing
// one value of a look attribute (a preset or variant character, a colour swatch or a voice icon).
// The arrow keys move the selection through the grid with wraps; the cell under the pointer gets a
// hover frame; a click on a cell applies its value at once through the choice list.
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIScrollPanel.h"

#include <cstdint>
#include <vector>

class CUIControl;
class CUIFrameImage;

// A radio cell that also reports every click, the current cell's included.
class CChoiceCell : public CUIRadioButton {
public:
    void Click() override;
};

class CChoiceGridPage : public CUIScrollPanel {
public:
    static constexpr int kColumns = 4;
    static constexpr float kGridOrigin = 9.0f;

    enum EMoveResult : int32_t {
        MOVE_NONE = 0,   // not a grid key, or nothing to move to
        MOVE_STEP = 1,   // moved within the grid
        MOVE_WRAP = 2,   // Up or Down wrapped to the other end (no sound)
    };

    explicit CChoiceGridPage(int32_t id);

    // Builds count cells showing the displays first id + i; entry 0 is selected at the end.
    virtual bool Build(int32_t count, int32_t firstId) = 0;

    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;
    void Draw() override;

    // The cell an arrow action moves to from the current cell of a grid of count cells;
    // *pResult says how (MOVE_NONE leaves the cell as it is).
    static int32_t MoveInGrid(int32_t current, int32_t count, int action, int32_t* pResult);

    CUIRadioGroup* GetGroup() const { return m_pGroup; }
    int32_t GetCellCount() const { return static_cast<int32_t>(m_Cells.size()); }
    CUIRadioButton* GetCell(int32_t i) const;
    CUIControl* GetDisplay(int32_t i) const;
    CUIFrameImage* GetHoverFrame() const { return m_pHoverFrame; }
    int32_t GetSelectedEntry() const;
    void SelectEntry(int32_t entry);
    int32_t GetInitialSelection() const { return m_nInitialSelection; }
    void SetInitialSelection(int32_t entry) { m_nInitialSelection = entry; }
    float GetRowStep() const { return m_Layout.rowStep; }
    // Moves the selection as the arrow action would (the key handling's work).
    bool MoveSelection(int action);

protected:
    struct S_GRID_LAYOUT {
        CUIPoint pageSize;
        CUIPoint cellSize;
        float columnStep;
        float rowStep;
        CUIPoint frameSize;
        int32_t cellCommand;
    };
    // Makes the panel, the group, the cells (each through MakeDisplay) and the hover frame.
    bool BuildGrid(const S_GRID_LAYOUT& layout, int32_t count, int32_t firstId);
    // The display of cell i inside the cell; null stops the build.
    virtual CUIControl* MakeDisplay(CUIRadioButton& cell, int32_t i, int32_t id) = 0;
    // Cells of the model pages draw their own skins; the others keep the radio frame.
    virtual void StyleCell(CUIRadioButton& /*cell*/) {}
    void ScrollToRow(int32_t row);

    CUIRadioGroup* m_pGroup = nullptr;
    std::vector<CUIRadioButton*> m_Cells;
    std::vector<CUIControl*> m_Displays;
    CUIFrameImage* m_pHoverFrame = nullptr;
    int32_t m_nCount = 0;
    int32_t m_nFirstId = 0;
    int32_t m_nInitialSelection = 0;
    S_GRID_LAYOUT m_Layout = {};
};

// Page 0: the eight body presets as standing characters.
class CModelGridPage : public CChoiceGridPage {
public:
    using CChoiceGridPage::CChoiceGridPage;
    bool Build(int32_t count, int32_t firstId) override;

protected:
    CUIControl* MakeDisplay(CUIRadioButton& cell, int32_t i, int32_t id) override;
};

// Pages 1 to 3: the variant characters of one part, each on a button.
class CModelButtonPage : public CChoiceGridPage {
public:
    using CChoiceGridPage::CChoiceGridPage;
    bool Build(int32_t count, int32_t firstId) override;

protected:
    CUIControl* MakeDisplay(CUIRadioButton& cell, int32_t i, int32_t id) override;
    void StyleCell(CUIRadioButton& cell) override;
};

// Pages 4 to 7: colour and tone swatches.
class CSwatchGridPage : public CChoiceGridPage {
public:
    using CChoiceGridPage::CChoiceGridPage;
    bool Build(int32_t count, int32_t firstId) override;

protected:
    CUIControl* MakeDisplay(CUIRadioButton& cell, int32_t i, int32_t id) override;
};

// Page 8: the voices; a click or the confirm key plays the chosen voice.
class CVoiceIconPage : public CChoiceGridPage {
public:
    using CChoiceGridPage::CChoiceGridPage;
    bool Build(int32_t count, int32_t firstId) override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;

protected:
    CUIControl* MakeDisplay(CUIRadioButton& cell, int32_t i, int32_t id) override;
};
