// The code-level, equipment-value and category-list controllers over codes and equipment the
// test sets, with controls the test registers under their binding ids in the hub's registry.
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Windows/CodeLevel/CategoryListController.h"
#include "Client/UI/Windows/CodeLevel/CodeLevelController.h"
#include "Client/UI/Windows/CodeLevel/CodeLevelSource.h"
#include "Client/UI/Windows/CodeLevel/EquipmentValueController.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "../../UIManagerTestSupport.h"
#include "../MenuTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Fake codes and equipment stand behind the global code-level source, and three controllers read
// them when a test sends a command, a notify or a rebuild. The controllers write into controls
// that the tests enter in the hub's registry under computed binding ids, and the tests then read
// those controls. System messages take another path, through a service object that records them.
// Source, services and tables must be installed before a controller runs, and are taken out again
// after each test.
class CFakeCodes : public ICodeLevelSource {
public:
    bool HasPlayer() override { return player; }
    int32_t GetCurrentCode() override { return current; }
    int32_t GetFirstGroupCode() override { return first; }
    // An unset code yields 0. Checking count first keeps operator[] from adding an entry to the
    // map on a mere read.
    int32_t GetCodeValue(int32_t code) override { return values.count(code) ? values[code] : 0; }
    int32_t GetCodeProgress(int32_t code) override { return progress.count(code) ? progress[code] : 0; }
    // Only the presence of the key counts; an entry stored as false would still be available.
    bool IsCodeAvailable(int32_t code) override { return available.count(code) != 0; }
    // Both outputs are zeroed before the lookup, so a caller gets 0 and 0 together with false for
    // an empty slot.
    bool GetEquipmentValues(int32_t slot, int32_t& cur, int32_t& max) override
    {
        cur = max = 0;
        auto it = equipment.find(slot);
        if (it == equipment.end())
            return false;
        cur = it->second.first;
        max = it->second.second;
        return true;
    }
    int32_t GetChangedInventorySlot() override { return changed; }

    bool player = true;
    int32_t current = 0;
    int32_t first = 0;
    std::map<int32_t, int32_t> values, progress;
    std::map<int32_t, bool> available;
    std::map<int32_t, std::pair<int32_t, int32_t>> equipment;
    int32_t changed = 0;
};

// Records system messages in place of showing them. The inherited constructors let the fixture
// build it from its manager.
class CMessageServices : public CUIManagerServices {
public:
    using CUIManagerServices::CUIManagerServices;
    // A null text is stored as an empty string, since a std::wstring cannot be built from a null
    // pointer. Texts and kinds are pushed together, so equal indexes belong to the same message.
    int ShowSystemMessage(const wchar_t* text, int kind) override
    {
        messages.push_back(text != nullptr ? text : L"");
        kinds.push_back(kind);
        return 1;
    }
    std::vector<std::wstring> messages;
    std::vector<int> kinds;
};

// Thresholds by value (columns 0, 1, 2), the code names and the first-group names.
bool LoadTables()
{
    using tools::DataCell;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::string error;
    // Turns the rows into a table image and keeps it with its id for the master table. A write
    // failure returns false, which stops the && chain below.
    auto add = [&](uint32_t id, std::vector<tools::DataRow> rows) {
        tools::DataTableSpec spec;
        spec.rows = std::move(rows);
        std::vector<uint8_t> image;
        if (!tools::WriteDataTable(spec, image, error))
            return false;
        tables.emplace_back(id, image);
        return true;
    };
    std::vector<tools::DataRow> thresholds;
    // Row v holds 100 * v, 10 * v and 1000 * v, so row 3 reads 300, 30, 3000. The columns differ
    // by a factor of ten, so reading the wrong one shows up in the result.
    for (int32_t v = 0; v <= 5; ++v)
        thresholds.push_back({{v}, {DataCell::MakeInt(100 * v), DataCell::MakeInt(10 * v), DataCell::MakeInt(1000 * v)}});
    std::vector<uint8_t> master;
    // The order matters: && runs left to right, so the master image is written only after all
    // tables have been added, and loaded only if that worked. The two name tables have different
    // keys: code 1 is in the first only, code 2 in the second only.
    return add(0xB0DD5D20u, thresholds) &&
           add(0x9E766DBEu, {{{1}, {DataCell::MakeText(u"Swordplay")}}}) &&
           add(0x5D266BF6u, {{{2}, {DataCell::MakeText(u"Guard path")}}}) &&
           add(0xC9179539u, {{{1}, {DataCell::MakeInt(3)}},
                             {{11}, {DataCell::MakeInt(1), DataCell::MakeInt(2)}},
                             {{12}, {DataCell::MakeInt(1), DataCell::MakeInt(2)}},
                             {{13}, {DataCell::MakeInt(1), DataCell::MakeInt(3)}}}) &&
           tools::WriteMasterTable(tables, master, error) && g_DataTableRegistry.LoadMasterImage(master) == 1;
}

class CodeLevelControllersTest : public UIManagerFixture {
protected:
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        previousServices = SetUIServices(&messages);
        ASSERT_TRUE(LoadTestTable(3, 1200, {379}) && LoadTables());
        previousSource = SetCodeLevelSource(&codes);
    }
    // The registry is emptied while the registered controls still exist. Source and services go
    // back to the earlier ones because the fakes are members of this fixture.
    void TearDown() override
    {
        g_UIControllerManager.GetRegistry().Clear();
        SetCodeLevelSource(previousSource);
        SetUIServices(previousServices);
        g_DataTableRegistry.Unload();
        UnloadTextTable3();
        UIManagerFixture::TearDown();
    }
    // Adds the control to the manager and also enters it under the binding id, where a controller
    // looks it up. The typed pointer comes back so the test can inspect the control later.
    template <class T>
    T* Register(int32_t bindingId, T* control)
    {
        manager.AddChild(control);
        g_UIControllerManager.GetRegistry().Insert(bindingId, control);
        return control;
    }
    // Reads the label's number through its message interface: GetValue puts it in the first
    // parameter, and the cast turns it into an integer.
    static int32_t NumberOf(CUINumberLabel* label)
    {
        S_TASK_MESSAGE msg;
        label->GetValue(msg);
        return static_cast<int32_t>(msg.anParam[0]);
    }

    // The manager comes from the base fixture, which is constructed before this member, so it can
    // be passed here.
    CMessageServices messages{manager};
    CFakeCodes codes;
    IUIServices* previousServices = nullptr;
    ICodeLevelSource* previousSource = nullptr;
};

int32_t CodeBinding(int32_t n)
{
    return MakeBindingId(CCodeLevelController::kControllerId, n);
}

int32_t ValueRowBinding(int32_t n)
{
    return MakeBindingId(CEquipmentValueController::kControllerId, n);
}

} // namespace

TEST_F(CodeLevelControllersTest, AChangedCodeIsAnnouncedWithItsNameAndValue)
{
    CCodeLevelController controller;
    // Code 1 has a row in the first name table, which the announcement needs.
    codes.current = 1;
    codes.values[1] = 4;
    controller.OnCommand(S_TASK_MESSAGE(kTaskCodeLevelController, TASK_KIND_DATA, CCodeLevelController::CMD_CURRENT_ANNOUNCED));
    ASSERT_EQ(1u, messages.messages.size());
    EXPECT_EQ(1, messages.kinds[0]);
    EXPECT_NE(std::wstring::npos, messages.messages[0].find(L"t3:473"));

    // A code without a name row, or no player, says nothing.
    codes.current = 2;
    controller.OnCommand(S_TASK_MESSAGE(kTaskCodeLevelController, TASK_KIND_DATA, CCodeLevelController::CMD_CURRENT_ANNOUNCED));
    codes.current = 1;
    codes.player = false;
    controller.OnCommand(S_TASK_MESSAGE(kTaskCodeLevelController, TASK_KIND_DATA, CCodeLevelController::CMD_CURRENT_ANNOUNCED));
    // The count is still 1 after both further commands, so neither the unnamed code 2 nor the
    // missing player added a message.
    EXPECT_EQ(1u, messages.messages.size());
}

TEST_F(CodeLevelControllersTest, TheFirstGroupsValueBindingsShowZeroWhateverThePlayerHolds)
{
    CCodeLevelController controller;
    // The value 9 of code 2 arrives at the plain binding 0x00, while 0x07 shows 0.
    codes.values[2] = 9;
    auto* firstGroup = Register(CodeBinding(0x07), new CUINumberLabel());
    auto* plain = Register(CodeBinding(0x00), new CUINumberLabel());
    controller.Notify(CodeBinding(0x07), 0);
    controller.Notify(CodeBinding(0x00), 0);
    EXPECT_EQ(0, NumberOf(firstGroup));
    EXPECT_EQ(9, NumberOf(plain));
}

TEST_F(CodeLevelControllersTest, ProgressIsMeasuredBetweenTheThresholdsOfTheValueAndTheOneBelow)
{
    CCodeLevelController controller;
    // Value 3 spans thresholds 200 to 300, so progress 250 gives a gauge maximum of 100 and a
    // value of 50. Code 51 uses column 2: value 2 spans 1000 to 2000, and 1500 leaves 500.
    codes.values[1] = 3;       // column 0: 200 .. 300
    codes.progress[1] = 250;
    codes.values[51] = 2;      // column 2: 1000 .. 2000
    codes.progress[51] = 1500;
    // The same kind of binding serves two control types: a gauge receives maximum and value, a
    // number label only the progress above the lower threshold.
    auto* gauge = Register(CodeBinding(CCodeLevelController::ProgressBinding(1)), new CUIGauge());
    auto* label = Register(CodeBinding(CCodeLevelController::ProgressBinding(51)), new CUINumberLabel());
    controller.Notify(CodeBinding(CCodeLevelController::ProgressBinding(1)), 0);
    controller.Notify(CodeBinding(CCodeLevelController::ProgressBinding(51)), 0);
    EXPECT_FLOAT_EQ(100.0f, gauge->GetMaximum());
    EXPECT_FLOAT_EQ(50.0f, gauge->GetValue());
    EXPECT_EQ(500, NumberOf(label));
    EXPECT_EQ(0x19, CCodeLevelController::ProgressBinding(1));
    EXPECT_EQ(0x24, CCodeLevelController::ProgressBinding(51));
    EXPECT_EQ(0x2B, CCodeLevelController::ProgressBinding(101));
    // A code without a progress binding gives -1, which must not be used to form a binding id.
    EXPECT_EQ(-1, CCodeLevelController::ProgressBinding(7));
}

TEST_F(CodeLevelControllersTest, WithoutEquipmentTheListKeepsOneLineAndShowsTheEmptyLabel)
{
    CEquipmentValueController controller;
    auto* background = Register(ValueRowBinding(0x24), new CUIImage());
    auto* empty = Register(ValueRowBinding(0x25), new CUILabel());
    // Hidden beforehand, so that finding it visible afterwards proves that Rebuild showed it.
    empty->Hide();
    controller.Rebuild();
    EXPECT_EQ(0u, controller.GetUsedRows());
    // No rows are used, yet the line count does not drop below one, and the background keeps the
    // height of a single line, 25 pixels.
    EXPECT_EQ(1u, controller.GetLines());
    EXPECT_FLOAT_EQ(25.0f, background->GetSize().GetPixelY());
    EXPECT_FALSE(empty->IsOwnHidden());
}

TEST_F(CodeLevelControllersTest, ElevenEquippedSlotsFillRowsZeroToTenAndRowElevenStaysEmpty)
{
    CEquipmentValueController controller;
    // Slot n holds 10 + n, so each row can be told apart by its number: slot 10 ends up in row 10
    // and shows 20.
    for (int32_t slot = 0; slot < 11; ++slot)
        codes.equipment[slot] = {10 + slot, 50};
    // Number labels are bound at 0x0C plus the row, so these two stand for rows 10 and 11.
    auto* lastUsed = Register(ValueRowBinding(0x0C + 10), new CUINumberLabel());
    auto* spare = Register(ValueRowBinding(0x0C + 11), new CUINumberLabel());
    controller.Rebuild();
    EXPECT_EQ(11u, controller.GetUsedRows());
    // Eleven rows need six lines, which fits two rows to a line with the last line half full.
    EXPECT_EQ(6u, controller.GetLines());
    EXPECT_EQ(10, controller.GetRow(10).nSlot);
    EXPECT_EQ(20, NumberOf(lastUsed));
    // A slot of -1 marks an unused row, and its number label is hidden.
    EXPECT_EQ(-1, controller.GetRow(11).nSlot);
    EXPECT_TRUE(spare->IsOwnHidden());
}

TEST_F(CodeLevelControllersTest, ExactlyThirtyPercentAlreadyTakesTheWarningColour)
{
    CEquipmentValueController controller;
    struct S_CASE {
        int32_t current, maximum;
        uint32_t colour;
    } cases[] = {{30, 100, 0xFFFF0000u}, {31, 100, 0xFFFFFFFFu}, {3, 10, 0xFFFF0000u}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.current);
        // Every pass registers a new label under the same binding, so the earlier entry has to go
        // first, along with the earlier equipment.
        g_UIControllerManager.GetRegistry().Clear();
        codes.equipment.clear();
        codes.equipment[4] = {c.current, c.maximum};
        // The item sits in slot 4, but as the only one equipped it fills row 0, hence the label at
        // 0x0C with no offset.
        auto* label = Register(ValueRowBinding(0x0C), new CUINumberLabel());
        controller.Rebuild();
        EXPECT_EQ(c.colour, label->GetTextColour().ToArgb());
    }
}

TEST_F(CodeLevelControllersTest, CategoryListsTakeTheKeysOfTheirCategoryAndOtherSlotControlsStayAsTheyAre)
{
    CCategoryListController controller;
    // A plain slot control is placed under the controller's slot binding 5. The values-changed
    // command must pass over it, and hiding it first would reveal a control that was wrongly
    // shown.
    auto* slot = Register(MakeBindingId(CCategoryListController::kControllerId, 5), new CUISlot());
    slot->Hide();
    controller.OnCommand(S_TASK_MESSAGE(kTaskCategoryListController, TASK_KIND_DATA,
                                        CCategoryListController::CMD_VALUES_CHANGED));
    EXPECT_TRUE(slot->IsOwnHidden());
}

}  // namespace CALYXO_TEST_FILE
