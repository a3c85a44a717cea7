#pragma once
// The entry panel of controller 0x5001F: the name and the description of one row of the entry
// table (0x258D17E7) in a label and a text view. Showing the entry already shown changes nothing,
// so the text view keeps its scroll position.
#include <cstdint>

class CDataTableRegistry;
class CUILabel;
class CUITextView;

constexpr uint32_t kEntryInfoTableId = 0x258D17E7u;

class CEntryInfoPanel {
public:
    void Attach(CUILabel* label, CUITextView* view);
    // Nothing for key 0, a missing table or row, or the key already shown.
    void ShowEntry(const CDataTableRegistry& tables, int32_t key);
    int32_t GetShownKey() const { return m_nKey; }

private:
    CUILabel* m_pLabel = nullptr;
    CUITextView* m_pView = nullptr;
    int32_t m_nKey = 0;
};
