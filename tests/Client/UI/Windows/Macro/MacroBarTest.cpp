// The macro bar with the macro controller in the real hub: the cells showing the current page of
// the slot table, the key labels from the key bindings, dropping macros and slots on the bar,
// clearing the dragged slot, saving a macro from a macro window the test builds, and the hover
// commands that go to the HUD panel (9, 0x3009C).
#include "../../UIManagerTestSupport.h"
#include "../ControllerTestSupport.h"

#include "Client/Base/GameClock.h"
#include "Client/Base/RootTask.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Lists/UIPagedList.h"
#include "Client/UI/Windows/Macro/MacroBar.h"
#include "Client/UI/Windows/Macro/MacroController.h"
#include "Client/UI/Windows/Macro/MacroWindowParts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Entry() names windows by class code and id, and the bar and the editor share the class
// kTaskClassWindow, so their ids must differ for the controller to tell them apart.
constexpr int32_t kBarId = 0x7C01;
constexpr int32_t kEditorId = 0x7C02;

// A task at an address that keeps every command it receives with its first four words and the
// position and size its last two words point to.
class CHoverProbe : public CTaskNode {
public:
    // Registering puts the probe at the HUD panel's address in the global task tree, where the
    // controller's hover messages arrive. The root task outlives each test, so the destructor has
    // to take the pointer out again.
    CHoverProbe() : CTaskNode(kTaskHudSkillPanel) { g_RootTask.Register(this); }
    ~CHoverProbe() override { g_RootTask.Unregister(this); }
    // The position and size are kept as values because the message carries only pointers to them,
    // which need not stay valid once OnMessage returns.
    struct S_HOVER {
        int32_t command;
        std::vector<TaskPayloadWord> words;
        CUIPoint position, size;
    };
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        S_HOVER h{msg.nSubId, {msg.anParam[0], msg.anParam[1], msg.anParam[2], msg.anParam[3]}, {}, {}};
        // Words 4 and 5 are read as pointers only when both are non-zero; a message without them
        // is still recorded, with the default position and size.
        if (msg.anParam[4] != 0 && msg.anParam[5] != 0) {
            h.position = *reinterpret_cast<const CUIPoint*>(msg.anParam[4]);
            h.size = *reinterpret_cast<const CUIPoint*>(msg.anParam[5]);
        }
        received.push_back(h);
        return 1;
    }
    std::vector<S_HOVER> received;
};

// A macro window as an editor of macros would build it: the fields the save reads.
class CTestMacroWindow : public CUIWindow, public IMacroWindowParts {
public:
    CTestMacroWindow() : CUIWindow(kTaskClassWindow, kEditorId) {}
    // The getters return null until this has run, so a test calls it before it fills fields or
    // sends the save entry.
    void Build()
    {
        name = Add(new CUIEditBox());
        name->Create(20);
        for (CUIEditBox*& line : lines) {
            line = Add(new CUIEditBox());
            line->Create(200);
        }
        number = Add(new CUINumberLabel());
        icon = Add(new CUINumberLabel());
        list = Add(new CUIPagedList());
    }
    template <class T>
    T* Add(T* control)
    {
        AddChild(control);
        return control;
    }
    CUIEditBox* GetNameField() override { return name; }
    // An index outside 0 to kLineFields - 1 gives null, so a caller that counts too far gets no
    // stray pointer.
    CUIEditBox* GetLineField(int i) override { return i >= 0 && i < kLineFields ? lines[i] : nullptr; }
    CUILabel* GetNumberControl() override { return number; }
    CUIPagedList* GetMacroList() override { return list; }
    CUILabel* GetIconChooser() override { return icon; }

    CUIEditBox* name = nullptr;
    CUIEditBox* lines[kLineFields] = {};
    CUINumberLabel* number = nullptr;
    CUINumberLabel* icon = nullptr;
    CUIPagedList* list = nullptr;
};

// Fixture that runs the real controller and bar against text tables made in memory. The macro
// store, the key bindings and the hub are shared by the whole process, so SetUp brings them to a
// known state and TearDown puts them back.
class MacroBar : public UIManagerFixture {
protected:
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        std::vector<std::u16string> texts1(300, u"");
        tools::TextTableSpec spec1 = tools::MakeTextTableSpec(1, texts1);
        // List 273: the key names "k0" .. "k39".
        spec1.entries[273] = {static_cast<uint16_t>(spec1.strings.size()), 40};
        for (int k = 0; k < 40; ++k)
            spec1.strings.push_back(ToU16("k" + std::to_string(k)));
        ASSERT_TRUE(LoadTextTableImage(1, tools::WriteTextTable(spec1)));
        std::vector<std::u16string> texts3;
        for (int i = 0; i < 1500; ++i)
            texts3.push_back(ToU16("t3:" + std::to_string(i)));
        // These two texts get a placeholder so that a test can see the argument filled in: 1237
        // takes a macro's name, 1419 a number.
        texts3[1237] += u" %s";
        texts3[1419] += u" %d";
        ASSERT_TRUE(LoadTextTableImage(3, tools::WriteTextTable(tools::MakeTextTableSpec(3, texts3))));
        SetUIServices(&messages);
        // The macros are static and would carry over from an earlier test, so each one is emptied
        // before the controller is used.
        for (int i = 0; i < CMacroController::kMacroCount; ++i)
            CMacroController::SetMacro(i, nullptr, nullptr, 0, 0);
        CMacroController::SetSavedPage(0);
        g_KeyBindings.LoadDefaults();
        g_KeyBindings.SetCurrentSet(0);
        // The factory has to be known before RegisterControllers runs, since the controller is
        // fetched from the hub right after it.
        hub.RegisterControllerFactory(CMacroController::kControllerId, MakeMacroController);
        hub.RegisterControllers();
        controller = dynamic_cast<CMacroController*>(hub.GetController(CMacroController::kControllerId));
        ASSERT_NE(nullptr, controller);
        controller->Activate();
        bar = new CMacroBar(kTaskClassWindow, kBarId);
        manager.AddChild(bar);
        ASSERT_TRUE(bar->Build());
        bar->Show();
        // Messages raised while the fixture is built are dropped, so a test can compare the whole
        // list with what it caused itself.
        messages.messages.clear();
    }
    void TearDown() override
    {
        // The bar leaves the hub's registry while it still exists; the base TearDown, which takes
        // down the manager the bar was added to, comes last.
        hub.GetRegistry().RemoveControl(bar);
        bound.Clear();
        // With a null factory registered and the controllers registered anew, the global hub does
        // not carry this test's macro controller into the next one.
        hub.RegisterControllerFactory(CMacroController::kControllerId, nullptr);
        hub.RegisterControllers();
        g_KeyBindings.LoadDefaults();
        CMacroController::SetSavedPage(0);
        UnloadTextTable1();
        UnloadTextTable3();
        UIManagerFixture::TearDown();
    }

    // Hands the controller a binding event directly, without an input event or the hub. The owner
    // and the window in values travel as class code and id, with 0 and 0 for null; value2 and
    // value3 fill the last two words. For drops and hovers value3 is the slot, counted from 0.
    void Entry(int32_t n, const CUIElement* owner, const CUIElement* values, int32_t value2, int32_t value3)
    {
        CUIElement::S_BINDING_ENTRY entry = {};
        entry.nOwnerClassCode = owner ? owner->GetClassCode() : 0;
        entry.nOwnerId = owner ? owner->GetId() : 0;
        entry.nBindingId = CMacroController::Binding(n);
        entry.anValues[0] = values ? values->GetClassCode() : 0;
        entry.anValues[1] = values ? values->GetId() : 0;
        entry.anValues[2] = value2;
        entry.anValues[3] = value3;
        controller->OnBoundControl(entry);
    }
    // Starts a drag with the bar as its source, whatever the kind. The value is a macro index for
    // a list drag and a slot number for a bar slot drag.
    void Drag(int32_t kind, int32_t value)
    {
        S_UI_IMAGE image = {};
        image.nTextureId = 0;
        image.nWidth = image.nHeight = 16;
        manager.SetDrag(image, kind, value, 0, kTaskClassWindow, kBarId);
    }
    // Null when the grid has no such cell or the cell is not a CMacroSlot, so tests that are
    // unsure check it before use.
    CMacroSlotButton* Cell(int n) const
    {
        auto* slot = dynamic_cast<CMacroSlot*>(bar->GetGrid()->GetCell(n));
        return slot ? slot->GetMacroButton() : nullptr;
    }
    static void Name(int index, const wchar_t* name)
    {
        // Stores a macro without lines. The icon follows from the index, so macro 7 gets icon 3.
        CMacroController::SetMacro(index, name, nullptr, 0, index % 4);
    }
    // Gives the action one key in set 0 and empties its second key, so a default binding cannot
    // show up in a label. A code of 0 leaves the action without a key. The pending keys take
    // effect with the commit.
    void SetKey(int action, int code, int mods)
    {
        g_KeyBindings.SetPendingKey(0, 1, action, code, mods);
        g_KeyBindings.SetPendingKey(0, 2, action, 0, 0);
        g_KeyBindings.CommitEdits();
    }

    CUIControllerManager& hub = g_UIControllerManager;
    CMessageServices messages;
    CBoundControls bound;
    CMacroController* controller = nullptr;
    CMacroBar* bar = nullptr;
    // As a member of the fixture the probe is registered before SetUp and stays so until after
    // TearDown, so it hears every hover message of the test.
    CHoverProbe hud;
};

TEST_F(MacroBar, TheCellsShowTheLabelsPageOfTheTableUpToPageTen)
{
    EXPECT_EQ(40, bar->GetTypeCode());
    // Macro i + 7 in the first slot of each page i + 1.
    for (int page = 1; page <= 10; ++page) {
        // Pages count from 1 here. The page is set first because the drop that follows writes to
        // the controller's current page.
        controller->HandleMessage(S_TASK_MESSAGE(kTaskMacroController, TASK_KIND_DATA, CMacroController::CMD_SET_PAGE, page));
        Name(page + 6, (L"M" + std::to_wstring(page)).c_str());
        Drag(CMacroController::kListDragKind, page + 6);
        Entry(0x03, nullptr, bar, 0, 0);
    }
    // Page p holds macro p + 6, which the cell reports as p + 7: page 1 gives 8 and page 10 gives
    // 17. The fraction of 10.7 is dropped, and pages outside 1 to 10 show empty cells.
    const struct {
        double page;
        int32_t index;   // macro index + 1 of cell 0; -1 empty
    } cases[] = {{1, 8}, {10, 17}, {10.7, 17}, {0, -1}, {11, -1}, {-3, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // Only the label is changed, not the controller's page, which shows that the bar takes the
        // page to draw from its own label.
        bar->GetPageLabel()->SetFloatValue(static_cast<float>(c.page));
        bar->Refresh();
        ASSERT_NE(nullptr, Cell(0));
        EXPECT_EQ(c.index, Cell(0)->GetMacroIndex());
        EXPECT_EQ(-1, Cell(1)->GetMacroIndex());
    }
    bar->GetPageLabel()->SetValue(10);
    bar->Refresh();
    EXPECT_EQ(L"M10", Cell(0)->GetTooltipText());
}

TEST_F(MacroBar, SetSlotShowsMacroZeroAsIndexOneAndClearsAboveNinetyNine)
{
    Name(0, L"Zero");
    bar->SetSlot(3, 0);
    // A cell reports the macro index plus one, which keeps macro 0 apart from an empty cell's -1.
    EXPECT_EQ(1, Cell(3)->GetMacroIndex());
    EXPECT_EQ(L"Zero", Cell(3)->GetTooltipText());
    EXPECT_FLOAT_EQ(3.0f, Cell(3)->GetPosition().x);
    // The store ends at index 99, so 100 empties the cell, its tooltip included.
    bar->SetSlot(3, 100);
    EXPECT_EQ(-1, Cell(3)->GetMacroIndex());
    EXPECT_EQ(L"", Cell(3)->GetTooltipText());
    Name(5, L"");
    bar->SetSlot(2, 5);
    // A macro without a name still fills its cell; only the tooltip stays empty.
    EXPECT_EQ(6, Cell(2)->GetMacroIndex());
    EXPECT_EQ(L"", Cell(2)->GetTooltipText());
    // A cell outside the grid is left alone.
    bar->SetSlot(10, 5);
    bar->SetSlot(-1, 5);
}

TEST_F(MacroBar, KeyLabelsNameModifiersThenTheKeyAndStopAtTheFirstUnboundSlot)
{
    // The marker text tells a label that was left alone from one that was cleared.
    for (int i = 0; i < CMacroBar::kCells; ++i)
        bar->GetKeyLabel(i)->SetText(L"old");
    // Modifier bits 0x1 and 0x4 come out as texts 509 and 511 in front of key name 30; bit 0x2 on
    // the next action gives text 510.
    SetKey(118, 30, 0x1 | 0x4);
    SetKey(119, 2, 0x2);
    SetKey(120, 3, 0);
    SetKey(121, 4, 0);
    SetKey(122, 0, 0);    // slot 4 has no key
    // This slot has a key, yet its label must stay as it was, because the walk has already ended
    // at slot 4.
    SetKey(123, 6, 0);
    bar->ShowKeys();
    EXPECT_STREQ(L"t3:509t3:511k30", bar->GetKeyLabel(0)->GetText());
    EXPECT_STREQ(L"t3:510k2", bar->GetKeyLabel(1)->GetText());
    EXPECT_STREQ(L"k4", bar->GetKeyLabel(3)->GetText());
    for (int i = 4; i < CMacroBar::kCells; ++i)
        EXPECT_STREQ(L"old", bar->GetKeyLabel(i)->GetText()) << i;
    // Without a key for the first slot no label changes.
    SetKey(118, 0, 0);
    // Slot 1 is still bound to key 2 with a modifier, so its label would read t3:510k2 again if
    // the walk went past the first slot.
    bar->GetKeyLabel(1)->SetText(L"kept");
    bar->ShowKeys();
    EXPECT_STREQ(L"kept", bar->GetKeyLabel(1)->GetText());
}

TEST_F(MacroBar, TheControllerRefreshesABoundBarAndClearsABoundSlot)
{
    // Binding 0x00 is where the controller finds the bar; the test then calls only the controller
    // and expects the cells and the page label to follow.
    hub.Bind(CMacroController::Binding(0x00), bar);
    Name(4, L"Four");
    controller->PutInFirstFree(4);
    EXPECT_EQ(5, Cell(0)->GetMacroIndex());
    EXPECT_EQ(1, static_cast<int>(bar->GetPageLabel()->GetNumber()));
    // Stepping back from page 1 wraps to page 10, which is empty, and stepping forward from there
    // returns to page 1 with its macro.
    controller->ChangePage(-1);
    EXPECT_EQ(10, static_cast<int>(bar->GetPageLabel()->GetNumber()));
    EXPECT_EQ(-1, Cell(0)->GetMacroIndex());
    controller->ChangePage(1);
    EXPECT_EQ(5, Cell(0)->GetMacroIndex());
    // A slot bound under 0xB0001 + s is cleared with the table's slot s.
    auto* slot = dynamic_cast<CMacroSlot*>(bar->GetGrid()->GetCell(0));
    hub.Bind(CMacroController::Binding(0x01), slot);
    controller->ClearSlot(0);
    EXPECT_EQ(-1, Cell(0)->GetMacroIndex());
    // TearDown removes only the bar by name, so the slot bound here is taken out of the registry
    // by the test itself.
    hub.GetRegistry().RemoveControl(slot);
}

TEST_F(MacroBar, DroppingAMacroOrASlotWritesTheTableAndTheCells)
{
    Name(7, L"Seven");
    Name(8, L"");
    Drag(CMacroController::kListDragKind, 7);
    Entry(0x03, nullptr, bar, 0, 2);
    EXPECT_EQ(7, controller->GetSlot(2));
    EXPECT_EQ(8, Cell(2)->GetMacroIndex());
    EXPECT_FALSE(manager.IsDragging());
    Drag(CMacroController::kListDragKind, 8);
    Entry(0x03, nullptr, bar, 0, 5);
    // A named macro is announced by name, an unnamed one by its index plus one, so macro 8 reads
    // 9. The unnamed macro is placed all the same: slot 5 is expected to hold 8 further down.
    EXPECT_EQ((std::vector<std::pair<int, std::wstring>>{{1, L"t3:1237 Seven"}, {1, L"t3:1419 9"}}),
              messages.messages);
    // A slot dropped on itself keeps its macro; on another slot the two exchange.
    Drag(CMacroBar::kBarSlotDragKind, 2);
    // Source and target are the same slot here; writing the target and then emptying the source
    // would lose the macro.
    Entry(0x03, nullptr, bar, 0, 2);
    EXPECT_EQ(7, controller->GetSlot(2));
    EXPECT_EQ(8, Cell(2)->GetMacroIndex());
    Drag(CMacroBar::kBarSlotDragKind, 2);
    Entry(0x03, nullptr, bar, 0, 6);
    // Slot 6 was empty, so the exchange leaves slot 2 empty and moves macro 7 across.
    EXPECT_EQ(-1, controller->GetSlot(2));
    EXPECT_EQ(7, controller->GetSlot(6));
    EXPECT_EQ(-1, Cell(2)->GetMacroIndex());
    EXPECT_EQ(8, Cell(6)->GetMacroIndex());
    // Other drags, slots outside 0..9 and macro values outside the store do nothing.
    const struct {
        // In order: an unknown drag kind, a macro index above and one below the store, a target
        // slot past the page, and a source slot past the page.
        int32_t kind, value, slot;
    } ignored[] = {{5, 1, 1}, {CMacroController::kListDragKind, 100, 1}, {CMacroController::kListDragKind, -1, 1},
                   {CMacroController::kListDragKind, 7, 10}, {CMacroBar::kBarSlotDragKind, 10, 1}};
    for (const auto& c : ignored) {
        Drag(c.kind, c.value);
        Entry(0x03, nullptr, bar, 0, c.slot);
        // All ten slots are compared after each row: macro 8 in slot 5, macro 7 in slot 6, and -1
        // elsewhere.
        for (int s = 0; s < 10; ++s)
            EXPECT_EQ(s == 5 ? 8 : (s == 6 ? 7 : -1), controller->GetSlot(s)) << c.kind << " " << c.value;
        // Ended by hand so that no drag is left over for the next row or the test's end.
        manager.CancelDrag();
    }
}

TEST_F(MacroBar, ClearingTheDraggedSlotTakesOnlyABarSlotDrag)
{
    Name(3, L"Three");
    controller->PutInFirstFree(3);
    // The value 0 would also fit slot 0, so only the drag kind can keep the slot from being
    // cleared.
    Drag(CMacroController::kListDragKind, 0);
    Entry(0x05, nullptr, nullptr, 0, 0);
    EXPECT_EQ(3, controller->GetSlot(0));
    Drag(CMacroBar::kBarSlotDragKind, 0);
    Entry(0x05, nullptr, nullptr, 0, 0);
    EXPECT_EQ(-1, controller->GetSlot(0));
    EXPECT_FALSE(manager.IsDragging());
    // A page change ends a bar slot's drag.
    Drag(CMacroBar::kBarSlotDragKind, 1);
    Entry(0x08, nullptr, nullptr, 0, 0);
    EXPECT_FALSE(manager.IsDragging());
}

TEST_F(MacroBar, SavingReadsTheMacroWindowsFields)
{
    auto* editor = new CTestMacroWindow();
    manager.AddChild(editor);
    editor->Build();
    editor->name->SetEditText(L"Greeting!");
    editor->lines[0]->SetEditText(L"hello");
    editor->lines[2]->SetEditText(std::wstring(140, L'x').c_str());
    editor->icon->SetValue(2);
    // The number field counts from 1 and the store from 0, so 12 saves macro 11, while 0 and 101
    // lie outside 1 to 100 and save nothing.
    const struct {
        int32_t number;
        bool saved;
    } cases[] = {{0, false}, {101, false}, {12, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        editor->number->SetValue(c.number);
        Entry(0x00, nullptr, editor, 0, 0);
    }
    const S_MACRO* macro = CMacroController::GetMacro(11);
    EXPECT_STREQ(L"Greeting", macro->szName);
    EXPECT_STREQ(L"hello", macro->aszLines[0]);
    EXPECT_EQ(128u, std::wcslen(macro->aszLines[2]));
    EXPECT_EQ(2, macro->nIcon);
    // The first macro stays empty, so the number 0 was refused and not raised to 1.
    EXPECT_STREQ(L"", CMacroController::GetMacro(0)->szName);
}

TEST_F(MacroBar, HoveringAFilledBarSlotTellsTheHudPanelWhereTheCellIs)
{
    Name(4, L"Four");
    controller->PutInFirstFree(4);
    // Away from the origin, the cell's screen position differs from its position inside the bar,
    // so a mix-up of the two would show.
    bar->SetPosition(CUIPoint(40.0f, 30.0f));
    Entry(0x09, bar->GetGrid(), nullptr, 0, 1);   // an empty slot
    // Slots run from 0 to 9, so 10 is outside the page and sends no message, just like the empty
    // slot before it.
    Entry(0x09, bar->GetGrid(), nullptr, 0, 10);
    EXPECT_TRUE(hud.received.empty());
    Entry(0x09, bar->GetGrid(), nullptr, 0, 0);
    ASSERT_EQ(1u, hud.received.size());
    EXPECT_EQ(0x5007C, hud.received[0].command);
    EXPECT_EQ((std::vector<TaskPayloadWord>{15, 0, 0, 0}), hud.received[0].words);
    // The expected place is read from the cell itself, so the check holds whatever layout the grid
    // uses.
    const CUIPoint at = bar->GetGrid()->GetCell(0)->GetScreenPosition();
    EXPECT_FLOAT_EQ(at.x, hud.received[0].position.x);
    EXPECT_FLOAT_EQ(at.y, hud.received[0].position.y);
    EXPECT_FLOAT_EQ(bar->GetGrid()->GetCell(0)->GetSize().x, hud.received[0].size.x);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
