#pragma once
// The search form's controls as the search controller (0x50011) uses them: eleven check boxes in
// two groups (0 to 3 and 4 to 10), four number fields (first range low and high, second range
// low and high) and the search button. The window that holds the form attaches its controls;
// Store writes them into the search settings and colours and enables the controls by them.
#include <cstdint>

class CSearchSettings;
class CUICheckBox;
class CUINumberEditBox;
class CUITextButton;

class CSearchForm {
public:
    static constexpr int kCheckBoxCount = 11;
    static constexpr int kFieldCount = 4;
    static constexpr uint32_t kValidColour = 0xFFFFFFFFu;
    static constexpr uint32_t kInvalidColour = 0xFFFF0000u;

    // Any control may be missing (null).
    void Attach(CUICheckBox* const (&checkBoxes)[kCheckBoxCount], CUINumberEditBox* const (&fields)[kFieldCount],
                CUITextButton* searchButton);

    // `searchAllowed` is the game state's search-allowed word (0 while a search request is out).
    void Store(CSearchSettings& settings, int32_t searchAllowed);

private:
    bool IsChecked(int index) const;

    CUICheckBox* m_apCheckBoxes[kCheckBoxCount] = {};
    CUINumberEditBox* m_apFields[kFieldCount] = {};
    CUITextButton* m_pSearchButton = nullptr;
};
