// The search controller (0x50011) and the paged text controller (0x5001F) with the real hub,
// a fake game source and controls the test registers under their binding ids: the combo box on
// maps of each class, the form stored on a reset after the game's values were cleared, the page
// buttons at the first and last page, closing with and without the check box, and mode 0.
#include "Client/UI/Windows/Search/Controller50011.h"
#include "Client/UI/Windows/Search/Controller5001F.h"
#include "Client/UI/Windows/Search/EntryInfoPanel.h"
#include "Client/UI/Windows/Search/SearchForm.h"
#include "Client/UI/Windows/Search/SearchSettings.h"
#include "Client/UI/Windows/Search/SearchSource.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/UIControlTestSupport.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/EntryInfoTableWriter.h"
#include "../ControllerTestSupport.h"
#include "../MenuTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Stands in for the game behind ISearchSource: the tests set its fields to choose what the
// controllers read, and read the same fields back to see what the controllers wrote. Only the
// clear and allowed calls are logged, because their order is what the reset test checks.
class CFakeSearchSource : public ISearchSource {
public:
    int32_t GetGlobalLocationCode() const override { return location; }
    int32_t GetSearchAllowed() const override
    {
        calls->push_back("allowed");
        return allowed;
    }
    void ClearSearchValues() override { calls->push_back("clear"); }
    int32_t GetPagedMode() const override { return mode; }
    void SetPagedMode(int32_t m) override { mode = m; }
    int32_t GetPageIndex() const override { return page; }
    void SetPageIndex(int32_t p) override { page = p; }
    int32_t GetSelectedEntry() const override { return selected; }
    void SetSelectedEntry(int32_t id) override { selected = id; }

    std::vector<std::string> store;
    // The log is reached through a pointer so that the const GetSearchAllowed can still append to
    // it. It points at this object's own store, so a copy of the fake would go on logging into the
    // original.
    std::vector<std::string>* calls = &store;
    // The map number sits in the bits from 20 up: map 3 is 3 << 20, or 0x300000, with the lower
    // bits free for other use.
    int32_t location = 0;
    int32_t allowed = 1;
    int32_t mode = 0;
    int32_t page = 0;
    int32_t selected = 0;
};

// Takes the request router's place in the task tree for as long as the object lives, so a test
// that declares one on its stack receives the requests sent to that address and leaves the tree as
// it was at the end of its scope.
class CRouterRecorder : public CTaskNode {
public:
    CRouterRecorder() : CTaskNode(kTaskRequestRouter) { g_RootTask.Register(this); }
    ~CRouterRecorder() override { g_RootTask.Unregister(this); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        const CRequestBlock* block = RequestBlockOf(msg);
        // A message without a request block is still recorded, with -1 for both count and value,
        // so an assertion on it fails rather than reading through null. The third parameter is
        // kept as the reply command the sender asks for.
        requests.push_back({msg.nSubId, static_cast<int32_t>(msg.anParam[2]), block ? block->Count() : -1,
                            block ? block->Word(1) : -1});
        return 1;
    }
    struct S_REQUEST {
        int32_t id;
        int32_t reply;
        int32_t count;
        int32_t value;
    };
    std::vector<S_REQUEST> requests;
};

// A search form window: eleven check boxes, four number fields and the button, with a sub-window
// that records the commands it is sent.
class CSearchFormWindowFixture : public CUIWindow, public ISearchFormWindow {
public:
    CSearchFormWindowFixture() : CUIWindow(kTaskClassWindow, 0x400E0) {}
    CSearchForm* GetSearchForm() override { return &form; }
    CUIWindow* GetSearchSubWindow() override { return sub; }

    CSearchForm form;
    // Stays null unless a test adds a recorder, so BindForm on its own gives a form window without
    // a sub-window.
    CMessageRecorder<CUIWindow>* sub = nullptr;
};

// Lets the controller reach an entry panel through a bound control: the panel is a plain member
// and owns no place in the UI tree itself.
class CEntryInfoFixture : public CUIControl, public IEntryInfoHolder {
public:
    CEntryInfoPanel* GetEntryInfoPanel() override { return &panel; }
    CEntryInfoPanel panel;
};

// Maps 1 (class 5), 2 (class 4) and 3 (class 1); entries 31 and 32 of the entry table.
bool LoadSearchTables()
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::string error;
    tools::DataTableSpec maps;
    for (int32_t map = 1; map <= 3; ++map) {
        tools::DataRow row;
        row.keys = {map};
        row.cells = {tools::DataCell::MakeInt(map == 1 ? 5 : map == 2 ? 4 : 1)};
        maps.rows.push_back(row);
    }
    std::vector<uint8_t> image, entries, master;
    std::vector<tools::S_ENTRY_INFO_ROW_DESC> rows(2);
    rows[0].nKey = 31;
    rows[0].name = u"Ford";
    rows[1].nKey = 32;
    rows[1].name = u"Bridge";
    rows[1].description = u"An old bridge.";
    // The || stops at the first table that fails, and error then holds that table's text. Row 31
    // has no description, which the writer has to accept.
    if (!tools::WriteDataTable(maps, image, error) || !tools::WriteEntryInfoTable(rows, entries, error))
        return false;
    tables.emplace_back(CController50011::kMapTable, image);
    tables.emplace_back(kEntryInfoTableId, entries);
    // The image goes into the global registry, where the controllers look tables up, so TearDown
    // has to unload it before another test runs.
    return tools::WriteMasterTable(tables, master, error) && g_DataTableRegistry.LoadMasterImage(master) == 1;
}

// Builds both controllers through the global controller manager and takes them down again. Nearly
// everything it touches is global (services, tables, source, factories, bindings), so each step in
// SetUp has its counterpart in TearDown.
class SearchControllersTest : public UIControlTestBase {
protected:
    void SetUp() override
    {
        UIControlTestBase::SetUp();
        SetUIServices(&messages);
        ASSERT_TRUE(LoadSearchTables());
        // Three texts in the page list make the valid page indexes 0 to 2; the paging test relies
        // on 2 being the last.
        ASSERT_TRUE(LoadTestTable(3, 1200, {}, {{CController5001F::kPageList, {u"page one", u"page two", u"page three"}}}));
        previousSource = SetSearchSource(&source);
        // Both factories have to be in place before RegisterControllers runs, since GetController
        // below looks up what it made.
        g_UIControllerManager.RegisterControllerFactory(CController50011::kControllerId, MakeController50011);
        g_UIControllerManager.RegisterControllerFactory(CController5001F::kControllerId, MakeController5001F);
        g_UIControllerManager.RegisterControllers();
        // The cast gives null both when no controller has the id and when it is of another type;
        // the assertions then stop the test before a null pointer is used.
        search = dynamic_cast<CController50011*>(g_UIControllerManager.GetController(CController50011::kControllerId));
        paged = dynamic_cast<CController5001F*>(g_UIControllerManager.GetController(CController5001F::kControllerId));
        ASSERT_NE(nullptr, search);
        ASSERT_NE(nullptr, paged);
    }
    void TearDown() override
    {
        // The manager is global and outlives the test's controls, so their bindings are taken out
        // first, while the pointers in bound are still good.
        for (CUIElement* c : bound)
            g_UIControllerManager.GetRegistry().RemoveControl(c);
        g_UIControllerManager.RegisterControllerFactory(CController50011::kControllerId, nullptr);
        g_UIControllerManager.RegisterControllerFactory(CController5001F::kControllerId, nullptr);
        g_UIControllerManager.RegisterControllers();
        // The fake is a member of this fixture, so the global source pointer must leave it before
        // the fixture is destroyed.
        SetSearchSource(previousSource);
        g_DataTableRegistry.Unload();
        UnloadTextTable3();
        UIControlTestBase::TearDown();
    }
    template <class T>
    T* Bind(int32_t bindingId, T* control)
    {
        // A control the test has already placed, such as the combo box that needed Create first,
        // keeps its parent; only a loose one is added here. The second binding of a control
        // therefore does not add it twice.
        if (control->GetParent() == nullptr)
            Add(control, 0, 0, 60, 20);
        g_UIControllerManager.Bind(bindingId, control);
        bound.push_back(control);
        return control;
    }
    // Hands the controller a binding entry directly, as if the bound control had fired, without a
    // click or a registry lookup. With from null the owner's class code and id stay 0; the closing
    // test passes its check box here so that the entry names it.
    void Fire(CUIController* controller, int32_t bindingId, CUIElement* from = nullptr, int32_t value2 = 0)
    {
        CUIElement::S_BINDING_ENTRY entry = {};
        entry.nBindingId = bindingId;
        if (from != nullptr) {
            entry.nOwnerClassCode = from->GetClassCode();
            entry.nOwnerId = from->GetId();
        }
        entry.anValues[2] = value2;
        controller->OnBoundControl(entry);
    }
    // A form with boxes 0 and 4 checked, valid ranges and its button.
    CSearchFormWindowFixture* BindForm(int32_t bindingId)
    {
        auto* window = Bind(bindingId, new CSearchFormWindowFixture());
        // A hidden window's controls count as disabled.
        window->SetVisible(true);
        CUICheckBox* boxes[CSearchForm::kCheckBoxCount] = {};
        CUINumberEditBox* fields[CSearchForm::kFieldCount] = {};
        for (CUICheckBox*& box : boxes)
            box = Add(new CUICheckBox(), 0, 0, 14, 14, window);
        for (CUINumberEditBox*& field : fields) {
            field = Add(new CUINumberEditBox(), 0, 0, 40, 16, window);
            // The number field is created before its value is set. With 5 in all four fields both
            // ranges run from 5 to 5, and equal ends count as valid.
            field->CreateNumber(3);
            field->SetInt(5);
        }
        // Boxes 0 and 4 belong to different groups, and the button needs a check in each. Box 0
        // gives 0x02 in the flags and box 4 gives 0x02 in the flag word.
        boxes[0]->SetChecked(true);
        boxes[4]->SetChecked(true);
        formButton = Add(new CUITextButton(), 0, 0, 60, 20, window);
        window->form.Attach(boxes, fields, formButton);
        return window;
    }

    CMessageServices messages;
    CFakeSearchSource source;
    ISearchSource* previousSource = nullptr;
    CController50011* search = nullptr;
    CController5001F* paged = nullptr;
    CUITextButton* formButton = nullptr;
    std::vector<CUIElement*> bound;
};

using S = CController50011;
using P = CController5001F;

TEST_F(SearchControllersTest, TheComboBoxIsUnavailableOnMapsOfClassesFourAndFive)
{
    auto* combo = Add(new CUIComboBox(), 0, 0, 60, 20);
    ASSERT_TRUE(combo->Create());
    Bind(S::Binding(S::B_COMBO), combo);
    // Map 9 has no row in the map table, so this case covers a failed lookup, which leaves the box
    // available.
    const struct { int32_t map; bool disabled; } cases[] = {{1, true}, {2, true}, {3, false}, {9, false}};
    for (const auto& c : cases) {
        // The low bits are filled on purpose: map 1 becomes 0x100123, and the row is found only if
        // the controller drops the low 20 bits before the lookup.
        source.location = c.map << 20 | 0x123;
        // Each case starts from the opposite state, so a command that did nothing would fail the
        // check.
        combo->SetDisabled(!c.disabled);
        search->OnCommand(S_TASK_MESSAGE(search->GetAddress(), TASK_KIND_DATA, S::CMD_PLAYER_PLACED));
        EXPECT_EQ(c.disabled, combo->IsDisabled()) << c.map;
    }
}

TEST_F(SearchControllersTest, ANotifyThatIsNotForcedChangesNothing)
{
    auto* combo = Add(new CUIComboBox(), 0, 0, 60, 20);
    ASSERT_TRUE(combo->Create());
    Bind(S::Binding(S::B_COMBO), combo);
    BindForm(S::Binding(S::B_STORE));
    // Map 1 is of class 5, so a notify that was acted on would disable the box. The form bound
    // above would likewise put 0x02 in the flags, which makes the unchanged values below
    // meaningful.
    source.location = 1 << 20;
    g_SearchSettings.Clear();
    search->Notify(S::Binding(S::B_COMBO), 0);
    search->Notify(S::Binding(S::B_STORE), 0);
    EXPECT_FALSE(combo->IsDisabled());
    EXPECT_EQ(0u, g_SearchSettings.m_uFlags);
    EXPECT_TRUE(source.store.empty());
}

TEST_F(SearchControllersTest, AResetClearsTheGameValuesThenOpensTheSubWindowAndStoresTheForm)
{
    // The window is bound under B_OPEN_AND_STORE while the entry fired below carries B_STORE, so
    // the controller has to go from the reset to the other binding by itself.
    auto* window = BindForm(S::Binding(S::B_OPEN_AND_STORE));
    window->sub = Add(new CMessageRecorder<CUIWindow>(kTaskClassWindow, 0x400E1), 0, 0, 10, 10, window);
    g_SearchSettings.Clear();
    Fire(search, S::Binding(S::B_STORE));
    // Comparing the whole log proves both the order and that each call came once: the game's
    // values are cleared before the form is stored.
    EXPECT_EQ((std::vector<std::string>{"clear", "allowed"}), source.store);
    EXPECT_EQ(0x02u, g_SearchSettings.m_uFlags);
    EXPECT_EQ(0x02u, g_SearchSettings.m_uFlagWord);
    EXPECT_FALSE(formButton->IsDisabled());
    EXPECT_EQ(1, window->sub->Count(UI_CMD_OPEN));
}

TEST_F(SearchControllersTest, ThePageButtonsFollowTheFirstAndTheLastPage)
{
    auto* view = Bind(P::Binding(0x07), new CUITextView());
    // One button stands under two ids, 0x03 and 0x04, and the other under 0x05 and 0x06, so each
    // state is read from a single control. Both are listed twice in bound.
    auto* previous = Bind(P::Binding(0x03), new CUITextButton());
    Bind(P::Binding(0x04), previous);
    auto* next = Bind(P::Binding(0x05), new CUITextButton());
    Bind(P::Binding(0x06), next);
    source.mode = 1;
    paged->OnCommand(S_TASK_MESSAGE(paged->GetAddress(), TASK_KIND_DATA, P::CMD_MODE));
    EXPECT_EQ(std::wstring(L"page one"), view->GetText());
    EXPECT_TRUE(previous->IsDisabled());
    EXPECT_FALSE(next->IsDisabled());
    // Starting from page 0, binding 0x02 goes forward and 0x01 goes back. The third step asks for
    // a page past the last: the index stays at 2 and the text stays too.
    const struct { int32_t binding; int32_t page; const wchar_t* text; bool previousOff, nextOff; } steps[] = {
        {0x02, 1, L"page two", false, false}, {0x02, 2, L"page three", false, true},
        {0x02, 2, L"page three", false, true}, {0x01, 1, L"page two", false, false},
    };
    for (const auto& s : steps) {
        Fire(paged, P::Binding(s.binding));
        EXPECT_EQ(s.page, source.page);
        EXPECT_EQ(std::wstring(s.text), view->GetText()) << s.page;
        EXPECT_EQ(s.previousOff, previous->IsDisabled()) << s.page;
        EXPECT_EQ(s.nextOff, next->IsDisabled()) << s.page;
    }
}

TEST_F(SearchControllersTest, ModeZeroLeavesThePageTextAndShowsTheSelectedEntry)
{
    auto* view = Bind(P::Binding(0x07), new CUITextView());
    view->SetText(L"kept");
    auto* holder = Bind(P::Binding(0x0D), new CEntryInfoFixture());
    auto* name = Add(new CUILabel(), 0, 0, 60, 16);
    auto* description = Add(new CUITextView(), 0, 0, 120, 40);
    holder->panel.Attach(name, description);
    source.mode = 0;
    source.selected = 32;
    paged->OnCommand(S_TASK_MESSAGE(paged->GetAddress(), TASK_KIND_DATA, P::CMD_MODE));
    // The second argument forces the update, so the text is kept because of mode 0 and not because
    // the notify was skipped.
    paged->Notify(P::Binding(0x07), 1);
    EXPECT_EQ(std::wstring(L"kept"), view->GetText());
    EXPECT_EQ(std::wstring(L"Bridge"), name->GetText());
    EXPECT_EQ(32, holder->panel.GetShownKey());
}

TEST_F(SearchControllersTest, ClosingSendsTheModeOnlyWithTheCheckBoxTickedAndAlwaysResets)
{
    CRouterRecorder router;
    auto* window = Bind(P::Binding(0x0B), new CUIWindow(kTaskClassWindow, 0x400E2));
    const struct { bool checked; size_t requests; } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases) {
        router.requests.clear();
        auto* box = Add(new CUICheckBox(), 0, 0, 14, 14);
        box->SetChecked(c.checked);
        // The previous round hid the window and reset the mode and page, so they are set again;
        // otherwise the checks for a hidden window and zeros would pass without any work done.
        window->SetVisible(true);
        source.mode = 1;
        source.page = 2;
        // Sounds may reach either recorder, the base fixture's services or messages, so the sum of
        // both is compared.
        const size_t sounds = services.sounds.size() + messages.sounds.size();
        Fire(paged, P::Binding(0x03), box);
        ASSERT_EQ(c.requests, router.requests.size()) << c.checked;
        if (c.requests == 1) {
            EXPECT_EQ(P::kRequestClosed, router.requests[0].id);
            EXPECT_EQ(P::REPLY_CLOSED, router.requests[0].reply);
            EXPECT_EQ(1, router.requests[0].count);
            // The value is the mode from before the close, 1, while source.mode is 0 afterwards,
            // so the request has to be filled before the reset.
            EXPECT_EQ(1, router.requests[0].value);
        }
        EXPECT_FALSE(window->IsVisible()) << c.checked;
        EXPECT_GT(services.sounds.size() + messages.sounds.size(), sounds);
        EXPECT_EQ(0, source.mode);
        EXPECT_EQ(0, source.page);
    }
}

TEST_F(SearchControllersTest, AFailedReplyShowsItsIndexedTextAndSuccessNothing)
{
    // The result travels in parameter 6: 1 is success and 6002 a failure. One count after the loop
    // covers both replies, so exactly one of them may show a message.
    for (int32_t result : {1, 6002}) {
        S_TASK_MESSAGE reply(paged->GetAddress(), TASK_KIND_DATA, P::REPLY_CLOSED);
        reply.anParam[6] = result;
        paged->OnCommand(reply);
    }
    EXPECT_EQ(1u, messages.messages.size());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
