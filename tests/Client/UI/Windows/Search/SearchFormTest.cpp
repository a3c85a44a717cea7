// The search form's store into the search settings with its colours and button, and the entry
// panel's lookup in the entry table.
#include "Client/UI/Windows/Search/EntryInfoPanel.h"
#include "Client/UI/Windows/Search/SearchForm.h"
#include "Client/UI/Windows/Search/SearchSettings.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/UIControlTestSupport.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/EntryInfoTableWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Tests the form without any controller: the controls, the form and the settings are all members,
// so Store writes here and the global search settings stay untouched.
class SearchFormTest : public UIControlTestBase {
protected:
    void SetUp() override
    {
        UIControlTestBase::SetUp();
        for (CUICheckBox*& box : boxes)
            box = Add(new CUICheckBox(), 0, 0, 14, 14);
        for (CUINumberEditBox*& field : fields) {
            field = Add(new CUINumberEditBox(), 0, 0, 40, 16);
            // SetInt in the tests needs a created number field, so a failure here stops the setup.
            ASSERT_TRUE(field->CreateNumber(3));
        }
        button = Add(new CUITextButton(), 0, 0, 60, 20);
        form.Attach(boxes, fields, button);
    }

    // The four fields are two ranges: a and b are the low and high end of the first, c and d those
    // of the second.
    void Values(int a, int b, int c, int d)
    {
        fields[0]->SetInt(a);
        fields[1]->SetInt(b);
        fields[2]->SetInt(c);
        fields[3]->SetInt(d);
    }

    CUICheckBox* boxes[CSearchForm::kCheckBoxCount] = {};
    CUINumberEditBox* fields[CSearchForm::kFieldCount] = {};
    CUITextButton* button = nullptr;
    CSearchForm form;
    CSearchSettings settings;
};

} // namespace

TEST_F(SearchFormTest, EachCheckBoxSetsItsOwnBit)
{
    // Boxes 0 to 3 fill the flags in order, bit box + 1, so box 3 gives 1 << 4 = 0x10. Boxes 4 to
    // 10 fill the word in no such order: 5 gives 0x08, 6 gives 0x04 and 10 gives 0x01, so no
    // single shift covers them.
    const struct {
        int box;
        uint8_t flags;
        uint16_t word;
    } cases[] = {{0, 0x02, 0}, {1, 0x04, 0}, {2, 0x08, 0}, {3, 0x10, 0}, {4, 0, 0x02}, {5, 0, 0x08},
                 {6, 0, 0x04}, {7, 0, 0x10}, {8, 0, 0x20}, {9, 0, 0x40}, {10, 0, 0x01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        for (CUICheckBox* box : boxes)
            box->SetChecked(false);
        boxes[c.box]->SetChecked(true);
        form.Store(settings, 1);
        // Both values are compared whole, and settings is reused between cases, so Store must
        // replace the old bits: after box 0, box 1 has to give 0x04 and not 0x06.
        EXPECT_EQ(c.flags, settings.m_uFlags);
        EXPECT_EQ(c.word, settings.m_uFlagWord);
    }
}

TEST_F(SearchFormTest, RangesAreColouredAndTheButtonNeedsOneCheckInEachGroup)
{
    // A range is wrong when its low end is above its high end, as 21 over 20, and only that pair
    // turns red. Missing checks or a refused search disable the button but leave the colours
    // white. The pair {3, 10} takes the last box of each group.
    const struct {
        int values[4];
        int checked[2];  // -1 for none
        int32_t allowed;
        bool enabled;
        uint32_t firstColour, secondColour;
    } cases[] = {
        {{10, 20, 30, 40}, {1, 6}, 1, true, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {{20, 20, 40, 40}, {1, 6}, 1, true, 0xFFFFFFFFu, 0xFFFFFFFFu},  // equal low and high are valid
        {{21, 20, 30, 40}, {1, 6}, 1, false, 0xFFFF0000u, 0xFFFFFFFFu},
        {{10, 20, 41, 40}, {1, 6}, 1, false, 0xFFFFFFFFu, 0xFFFF0000u},
        {{10, 20, 30, 40}, {1, -1}, 1, false, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {{10, 20, 30, 40}, {-1, 6}, 1, false, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {{10, 20, 30, 40}, {3, 10}, 1, true, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {{10, 20, 30, 40}, {1, 6}, 0, false, 0xFFFFFFFFu, 0xFFFFFFFFu},  // a search request is out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.values[0] << " " << c.checked[0] << " " << c.checked[1] << " " << c.allowed);
        for (CUICheckBox* box : boxes)
            box->SetChecked(false);
        // An entry of -1 leaves its group with no box checked.
        for (int k : c.checked)
            if (k >= 0)
                boxes[k]->SetChecked(true);
        Values(c.values[0], c.values[1], c.values[2], c.values[3]);
        form.Store(settings, c.allowed);
        EXPECT_EQ(!c.enabled, button->IsDisabled());
        EXPECT_EQ(c.firstColour, fields[0]->GetTextColour().ToArgb());
        EXPECT_EQ(c.firstColour, fields[1]->GetTextColour().ToArgb());
        EXPECT_EQ(c.secondColour, fields[2]->GetTextColour().ToArgb());
        EXPECT_EQ(c.secondColour, fields[3]->GetTextColour().ToArgb());
        // The values are stored even when the button is disabled: the pair 21 and 20 arrives as
        // typed, neither swapped nor clamped.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c.values[i], settings.m_auValues[i]);
        }
    }
}

TEST_F(SearchFormTest, AMissingFieldDisablesTheButton)
{
    // Both groups are checked and 1 to 2 is a valid range, so the missing field is what disables
    // the button.
    boxes[0]->SetChecked(true);
    boxes[4]->SetChecked(true);
    Values(1, 2, 3, 4);
    // Attaching again replaces the controls given in SetUp. The null stands for the high end of
    // the second range; its slot in the settings is 0 while the field beside it is still stored.
    CUINumberEditBox* partial[CSearchForm::kFieldCount] = {fields[0], fields[1], fields[2], nullptr};
    form.Attach(boxes, partial, button);
    form.Store(settings, 1);
    EXPECT_TRUE(button->IsDisabled());
    EXPECT_EQ(3, settings.m_auValues[2]);
    EXPECT_EQ(0, settings.m_auValues[3]);
}

TEST_F(SearchFormTest, EntryPanelShowsARowOnceAndKeepsItsViewForTheSameKey)
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::vector<uint8_t> t;
    std::string error;
    ASSERT_TRUE(tools::WriteEntryInfoTable({{4, u"Stone circle", u"An old ring of stones."},
                                            {9, u"Watch tower", u"It looks over the valley."}},
                                           t, error))
        << error;
    tables.emplace_back(kEntryInfoTableId, t);
    std::vector<uint8_t> master;
    ASSERT_TRUE(tools::WriteMasterTable(tables, master, error)) << error;
    // The panel is given its registry on each call, so a local one serves and the global registry
    // needs no unloading.
    CDataTableRegistry registry;
    ASSERT_EQ(1, registry.LoadMasterImage(master));

    auto* label = Add(new CUILabel(), 0, 0, 100, 16);
    auto* view = Add(new CUITextView(), 0, 20, 200, 100);
    CEntryInfoPanel panel;
    panel.Attach(label, view);
    // Neither key 0 nor a key without a row counts as shown, so the key stays 0 and the first real
    // entry is not taken for a repeat.
    panel.ShowEntry(registry, 0);
    panel.ShowEntry(registry, 5);  // no such row
    EXPECT_EQ(0, panel.GetShownKey());
    panel.ShowEntry(registry, 4);
    EXPECT_EQ(4, panel.GetShownKey());
    EXPECT_EQ(std::wstring(L"Stone circle"), label->GetText());
    EXPECT_EQ(std::wstring(L"An old ring of stones."), view->GetText());
    // The same key again leaves the view alone (its text and scroll position).
    view->SetText(L"scrolled");
    panel.ShowEntry(registry, 4);
    EXPECT_EQ(std::wstring(L"scrolled"), view->GetText());
    // A different key fills both controls again, replacing the text put into the view by hand
    // above.
    panel.ShowEntry(registry, 9);
    EXPECT_EQ(std::wstring(L"Watch tower"), label->GetText());
    EXPECT_EQ(std::wstring(L"It looks over the valley."), view->GetText());
}

}  // namespace CALYXO_TEST_FILE
