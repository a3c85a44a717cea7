// The keyed list: groups by name without case, the rows laid out and scrolled by whole pitches,
// arrow-key moves over headers and entries, removals moving the selection, and the keyed entry
// source that addresses rows by key.
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Lists/UIKeyedEntrySource.h"
#include "Client/UI/Lists/UIKeyedList.h"
#include "UIControlTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// Drives a keyed list through direct calls and synthetic key events, then checks which row is
// current, where the rows stand and what the listener received. The fixture hangs each list under
// the base's root; row positions and hidden flags are read only after Arrange, which brings them
// up to date. The arrow-key and removal tests compare the current row as a short text, so that
// entries and headers fit one expected value. The last two tests need no list and query the entry
// source directly.
class UIKeyedListTest : public UIControlTestBase {
protected:
    CUIKeyedList* MakeList(float height = 100.0f)
    {
        auto* list = new CUIKeyedList();
        root->AddChild(list);
        // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void and
        // this one returns the list.
        EXPECT_TRUE(list->Create());
        list->SetPosition(CUIPoint(10, 10));
        list->SetSize(CUIPoint(220, height));
        list->SetListener(listener);
        list->Show();
        return list;
    }
    // Two groups: "Alpha" with keys 1, 2, 3 and "Beta" with key 4, both expanded.
    CUIKeyedList* MakeFilledList()
    {
        // Two headers and four entries take 6 x 19 = 114 pixels, so at height 200 none is scrolled
        // out and a hidden entry points to a collapsed group.
        CUIKeyedList* list = MakeList(200.0f);
        for (int key : {1, 2, 3})
            list->AddEntry(L"Alpha", key, 0, 1);
        list->AddEntry(L"Beta", 4, 0, 1);
        list->ExpandAll();
        list->Arrange();
        return list;
    }
    static void Key(CUIElement* target, int action)
    {
        S_UI_INPUT_EVENT ev{};
        ev.uKind = uiinput::KIND_KEY;
        ev.uFlags = uiinput::FLAG_PRESSED | uiinput::FLAG_FIRST_PRESS;
        // The event starts zeroed, so exactly one action is down. It goes straight to the target,
        // without any routing by focus.
        ev.key.abActions[action] = 1;
        target->OnKeyInput(ev);
    }
    // The current row as text: "entry <key>", "header <group index>" or "none".
    static std::string Current(const CUIKeyedList* list)
    {
        // The entry is asked for first: any key from 0 up counts as a selected entry, and the
        // current group matters only when there is none.
        if (list->GetSelectedKey() >= 0)
            return "entry " + std::to_string(list->GetSelectedKey());
        for (int i = 0; i < list->GetGroupCount(); ++i)
            if (list->GetGroup(i) == list->GetCurrentGroup())
                return "header " + std::to_string(i);
        return "none";
    }
};

TEST_F(UIKeyedListTest, GroupNamesThatDifferOnlyInCaseAreOneGroup)
{
    CUIKeyedList* list = MakeList();
    ASSERT_NE(list->AddEntry(L"Potions", 1, 0, 1), nullptr);
    ASSERT_NE(list->AddEntry(L"POTIONS", 2, 0, 1), nullptr);
    EXPECT_EQ(list->GetGroupCount(), 1);
    EXPECT_EQ(list->FindGroup(L"potions"), list->GetGroup(0));
    EXPECT_EQ(list->GetGroup(0)->entries.size(), 2u);
    EXPECT_EQ(list->AddEntry(L"Potions", 2, 0, 1), nullptr);   // key exists
    EXPECT_EQ(list->AddEntry(L"", 3, 0, 1), nullptr);          // no name
}

TEST_F(UIKeyedListTest, RowsFitWhileTheyEndInsideTheListAndScrollByWholePitches)
{
    CUIKeyedList* list = MakeList(100.0f);
    for (int key = 1; key <= 6; ++key)
        list->AddEntry(L"Group", key, 0, 1);
    list->ExpandAll();
    list->Arrange();
    EXPECT_FLOAT_EQ(list->GetPitch(), 19.0f);
    std::vector<float> shown;
    // Slot 0 is the header and slots 1 to 6 the entries, in the order they are laid out.
    CUIElement* rows[7] = {list->GetGroup(0)->pHeader};
    for (int i = 0; i < 6; ++i)
        rows[i + 1] = list->GetGroup(0)->entries[i];
    for (CUIElement* row : rows)
        if (!row->IsOwnHidden())
            shown.push_back(row->GetPosition().GetPixelY());
    // Row i stands at 4 + 19 * i. The sixth would start at 99, one pixel before the end of the
    // list, so it is hidden and five remain.
    EXPECT_EQ(shown, (std::vector<float>{4, 23, 42, 61, 80}));
    // The header and all six entries count, hidden or not: 133 pixels.
    EXPECT_FLOAT_EQ(list->GetContentHeight(), 7 * 19.0f);

    // One pitch takes the header from 4 to -15, which hides it, and brings the first entry from 23
    // to 4.
    list->SetScrollOffset(19.0f);
    list->Arrange();
    EXPECT_TRUE(rows[0]->IsOwnHidden());
    EXPECT_FLOAT_EQ(rows[1]->GetPosition().GetPixelY(), 4.0f);
}

TEST_F(UIKeyedListTest, UpAndDownStopAtTheEnds)
{
    CUIKeyedList* list = MakeFilledList();
    list->SelectEntry(4);
    Key(list, keys::ACTION_DOWN);
    EXPECT_EQ(Current(list), "entry 4");
    list->FocusGroup(list->GetGroup(0), false);
    Key(list, keys::ACTION_UP);
    EXPECT_EQ(Current(list), "header 0");
    // The walk starts on header 0, where Up has just stayed put, and passes the header of the
    // second group between entries 3 and 4.
    const char* downs[] = {"entry 1", "entry 2", "entry 3", "header 1", "entry 4"};
    for (const char* expected : downs) {
        Key(list, keys::ACTION_DOWN);
        EXPECT_EQ(Current(list), expected);
    }
}

TEST_F(UIKeyedListTest, LeftCollapsesToTheHeaderAndRightExpandsIt)
{
    CUIKeyedList* list = MakeFilledList();
    list->SelectEntry(2);
    Key(list, keys::ACTION_LEFT);
    EXPECT_EQ(Current(list), "header 0");
    // The header's check state is the group's expanded state.
    EXPECT_FALSE(list->GetGroup(0)->pHeader->IsChecked());
    list->Arrange();
    EXPECT_TRUE(list->GetGroup(0)->entries[0]->IsOwnHidden());
    // Right only opens the group again; the current row stays on the header and does not step into
    // the entries.
    Key(list, keys::ACTION_RIGHT);
    EXPECT_TRUE(list->GetGroup(0)->pHeader->IsChecked());
    EXPECT_EQ(Current(list), "header 0");
}

TEST_F(UIKeyedListTest, RemovingTheSelectedEntryMovesTheSelection)
{
    struct S_CASE {
        int removed;
        const char* after;
    };
    const S_CASE cases[] = {
        {1, "entry 2"},   // the next entry
        {3, "entry 2"},   // the last of its group: the previous one
        {4, "header 1"},  // the only one: its header
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.removed);
        // Each case needs a fresh list, because the removal changes which neighbours are left.
        CUIKeyedList* list = MakeFilledList();
        list->SelectEntry(c.removed);
        // The flag is false so that the emptied group keeps its header, which the last case
        // expects to become current.
        list->RemoveEntry(c.removed, false);
        EXPECT_EQ(list->FindEntry(c.removed), nullptr);
        EXPECT_EQ(Current(list), c.after);
        list->Destroy();
    }
}

TEST_F(UIKeyedListTest, RemovingTheLastEntryOfAGroupWithTheFlagRemovesTheGroup)
{
    CUIKeyedList* list = MakeFilledList();
    list->RemoveEntry(4, true);
    EXPECT_EQ(list->GetGroupCount(), 1);
    EXPECT_EQ(list->FindGroup(L"Beta"), nullptr);
    list->RemoveEntry(1, false);
    list->RemoveEntry(2, false);
    list->RemoveEntry(3, false);
    EXPECT_EQ(list->GetGroupCount(), 1);  // without the flag the empty group stays
}

TEST_F(UIKeyedListTest, ClickingAnEntrySelectsItAndNotifies)
{
    CUIKeyedList* list = MakeFilledList();
    list->SetNotifyCommand(CUIKeyedList::kNotifySelection, 0x7201);
    // Notification 0 of the entry stands in for the click; no mouse event is sent.
    list->FindEntry(3)->FireNotify(0);
    EXPECT_EQ(list->GetSelectedKey(), 3);
    EXPECT_EQ(listener->Count(0x7201), 1);
}

TEST_F(UIKeyedListTest, TheEntrySourceAddressesRowsFromItsKeyBase)
{
    CUIKeyedEntrySource source;
    source.SetKeyBase(10);
    for (int k = 0; k < 4; ++k)
        source.AddEntry(0, k);
    EXPECT_TRUE(source.HasKey(2));
    EXPECT_EQ(source.GetEntryId(2), 12);
    // SetEntry takes the entry id, key base included (10 + 2 = 12), while HasKey, GetCell and
    // RemoveEntry take the bare key 2.
    source.SetEntry(12, 5, 7, L"Own");
    int32_t style = 0;
    // Column 0 gives the entry's own image, 5, plus 414. The style starts at 0, so the 1 below
    // must come from this call.
    EXPECT_EQ(source.GetCell(2, 0, &style), 5 + 414);
    EXPECT_EQ(style, 1);
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(source.GetCell(2, 1, nullptr)), L"Own");
    source.RemoveEntry(2);
    EXPECT_FALSE(source.HasKey(2));
    EXPECT_EQ(source.GetCell(2, 0, &style), 0);
}

TEST_F(UIKeyedListTest, TheEntrySourceKeepsAtMostThirtyTwoCharactersOfAText)
{
    CUIKeyedEntrySource source;
    source.AddEntry(0, 1);
    const std::wstring longText(40, L'x');
    source.SetEntry(1, 0, 3, longText.c_str());
    const CUIKeyedEntrySource::S_ENTRY* e = source.FindEntryByKey(1);
    ASSERT_NE(e, nullptr);
    // Reading stops at the terminator, so the match also shows that the 32 kept characters are
    // followed by one.
    EXPECT_EQ(std::wstring(e->awcText), std::wstring(32, L'x'));
    EXPECT_EQ(e->nOwnImage, 0);
    EXPECT_EQ(e->nOwnNumber, 3);
    EXPECT_EQ(e->nEnabled, 1);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
