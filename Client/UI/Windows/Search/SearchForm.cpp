/*
 * Turns the check boxes and number fields into the search settings, then colours the fields and
 * sets the search button from the same state. Store rebuilds the settings on each call, so nothing
 * of an earlier form state stays in them.
 */
#include "Client/UI/Windows/Search/SearchForm.h"

#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Windows/Search/SearchSettings.h"

namespace {

// Check box index -> the bit it sets: 0 to 3 in the flag byte, 4 to 10 in the flag word.
constexpr uint8_t kFlagBits[4] = {0x02, 0x04, 0x08, 0x10};
// The bits do not follow the box order: box 5 sets 0x08, box 6 sets 0x04 and box 10 sets 0x01.
constexpr uint16_t kFlagWordBits[7] = {0x02, 0x08, 0x04, 0x10, 0x20, 0x40, 0x01};

} // namespace

void CSearchForm::Attach(CUICheckBox* const (&checkBoxes)[kCheckBoxCount],
                         CUINumberEditBox* const (&fields)[kFieldCount], CUITextButton* searchButton)
{
    for (int i = 0; i < kCheckBoxCount; ++i)
        m_apCheckBoxes[i] = checkBoxes[i];
    for (int i = 0; i < kFieldCount; ++i)
        m_apFields[i] = fields[i];
    m_pSearchButton = searchButton;
}

bool CSearchForm::IsChecked(int index) const
{
    return m_apCheckBoxes[index] != nullptr && m_apCheckBoxes[index]->IsChecked();
}

void CSearchForm::Store(CSearchSettings& settings, int32_t searchAllowed)
{
    settings.Clear();
    for (int i = 0; i < 4; ++i)
        if (IsChecked(i))
            settings.m_uFlags |= kFlagBits[i];
    for (int i = 4; i < kCheckBoxCount; ++i)
        if (IsChecked(i))
            settings.m_uFlagWord |= kFlagWordBits[i - 4];
    // The cast keeps the low byte only, so 300 is stored as 44; the range check below compares the
    // full field values.
    for (int i = 0; i < kFieldCount; ++i)
        if (m_apFields[i] != nullptr)
            settings.m_auValues[i] = static_cast<uint8_t>(m_apFields[i]->GetInt());

    if (m_pSearchButton == nullptr)
        return;
    // The range check uses all four fields without a null test, so one missing field disables the
    // button and ends here.
    for (CUINumberEditBox* field : m_apFields) {
        if (field == nullptr) {
            m_pSearchButton->SetDisabled(true);
            return;
        }
    }
    // Equal low and high values are a valid range; only high below low is marked.
    bool rangesValid = true;
    for (int range = 0; range < 2; ++range) {
        CUINumberEditBox* low = m_apFields[2 * range];
        CUINumberEditBox* high = m_apFields[2 * range + 1];
        const bool valid = high->GetInt() >= low->GetInt();
        const CColor32 colour = CColor32::FromArgb(valid ? kValidColour : kInvalidColour);
        low->SetTextColour(colour);
        high->SetTextColour(colour);
        rangesValid = rangesValid && valid;
    }
    bool firstGroup = false, secondGroup = false;
    for (int i = 0; i < kCheckBoxCount; ++i) {
        if (IsChecked(i))
            (i < 4 ? firstGroup : secondGroup) = true;
    }
    // The button needs both ranges valid, a ticked box in each group and a non-zero searchAllowed.
    m_pSearchButton->SetDisabled(!rangesValid || !firstGroup || !secondGroup || searchAllowed == 0);
}
