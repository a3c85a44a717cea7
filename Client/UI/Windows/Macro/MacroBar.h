#pragma once
// The macro bar (type code 40): a page label whose value is the current macro page, ten slot
// cells showing that page's macros (name as tooltip, macro icon) and ten key labels naming the
// keys of the actions UseMacroInSlot1..10 (118..127). The macro controller finds it among its
// bound controls and calls the operations below; the program itself builds none.
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUILabel;
class CUINumberLabel;

// The icon button of a macro cell: it carries the macro index + 1 it shows, -1 when empty.
class CMacroSlotButton : public CUIImageButton {
public:
    int32_t GetMacroIndex() const { return m_nMacroIndex; }
    void SetMacroIndex(int32_t index) { m_nMacroIndex = index; }

private:
    int32_t m_nMacroIndex = -1;
};

// A macro cell: a slot around a macro slot button.
class CMacroSlot : public CUISlot {
public:
    bool Create() override;
    CMacroSlotButton* GetMacroButton() const;
};

class CMacroSlotGrid : public CUISlotGrid {
public:
    CUISlot* CreateCell() override;
};

class CMacroBar : public CUIWindow {
public:
    static constexpr int32_t kTypeCode = 40;
    static constexpr int kCells = 10;
    static constexpr int kFirstKeyAction = 118;   // UseMacroInSlot1
    static constexpr int kIconImageBase = 1158;   // macro icon n is UI image n + 1158
    static constexpr int32_t kBarSlotDragKind = 19;

    CMacroBar(int32_t classCode, int32_t id);

    // Builds the page label, the ten cells (bound to the slot entries of the macro controller)
    // and the key labels.
    bool Build();

    // A slot cell: no tooltip, no icon, macro index -1.
    static void ClearSlot(CUIElement* slot);
    // Cell n shows the macro (above 99: cleared).
    void SetSlot(int n, int32_t macro);
    // The cells show the page of the page label from the slot table, then the keys.
    void Refresh();
    // The key labels from the key bindings; the first slot without a nameable key stops the loop.
    void ShowKeys();

    CUINumberLabel* GetPageLabel() const { return m_pPageLabel; }
    CMacroSlotGrid* GetGrid() const { return m_pGrid; }
    CUILabel* GetKeyLabel(int i) const { return i >= 0 && i < kCells ? m_apKeyLabels[i] : nullptr; }

    void OnDestroy() override;

private:
    CUINumberLabel* m_pPageLabel = nullptr;
    CMacroSlotGrid* m_pGrid = nullptr;
    CUILabel* m_apKeyLabels[kCells] = {};
};
