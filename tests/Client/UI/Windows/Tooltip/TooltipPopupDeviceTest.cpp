// The tooltip popup on the real UI device, with item windows, a skill window and item records
// the test supplies: which windows show for each mode, kind and item, the frame sizes, the
// comparison refresh, the placement kept on screen, and a frame of A and B side by side kept as a
// BMP beside the test program (the path is printed).
#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UIColorBox.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/UIPopupMaker.h"
#include "Client/UI/Windows/Popups/PopupWindowMaker.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"
#include "../../UIDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;

// The defaults describe a plain item: no skill, type 0 and a body one line high. Ids that are not
// in the catalogue get these values.
struct S_TEST_ITEM {
    int32_t category = 0;
    uint32_t skill = 0;
    int32_t type = 0;
    int lines = 1;  // the body's height in 20-pixel lines
};

// The test's catalogue of items by id.
std::map<uint32_t, S_TEST_ITEM>& Catalogue()
{
    // Created on first use and shared by all tests in the program, so the fixture refills it in
    // SetUp.
    static std::map<uint32_t, S_TEST_ITEM> s_Items;
    return s_Items;
}

// A record that holds an id and a copy of its catalogue entry. The entry is looked up on loading,
// so the catalogue has to be filled before records are made.
class CTestRecord : public ITooltipItemRecord {
public:
    explicit CTestRecord(uint32_t id) { Load(id); }
    uint32_t GetItemId() const override { return m_uId; }
    int32_t GetCategory() const override { return m_Item.category; }
    uint32_t GetSkillId() const override { return m_Item.skill; }
    int32_t GetEquipmentType() const override { return m_Item.type; }
    void Load(uint32_t id) override
    {
        m_uId = id;
        auto it = Catalogue().find(id);
        // An unknown id is no error: the record keeps the id and takes the default item.
        m_Item = it != Catalogue().end() ? it->second : S_TEST_ITEM{};
    }
    // Copies by id through the interface, so it works for any record type and looks the entry up
    // again.
    void CopyFrom(const ITooltipItemRecord& other) override { Load(other.GetItemId()); }
    int Lines() const { return m_Item.lines; }

private:
    uint32_t m_uId = 0;
    S_TEST_ITEM m_Item;
};

// The record interface does not offer a line count, so the window finds it by id. Unknown ids
// count as one line, like the default item.
int LinesOf(const ITooltipItemRecord& r)
{
    auto it = Catalogue().find(r.GetItemId());
    return it != Catalogue().end() ? it->second.lines : 1;
}

// A window whose frame is a colour box 120 pixels wide and 20 pixels per line of its item.
class CTestItemWindow : public CUIControl, public ITooltipItemWindow, public ITooltipSkillWindow {
public:
    // One class serves as item window A, item window B and skill window, told apart by colour and
    // window id. It draws a plain box and notes what it was asked to build, so tests can check the
    // calls as well as the pixels.
    CTestItemWindow(uint32_t colour, int32_t windowId) : m_nWindowId(windowId)
    {
        m_pFrame = new CUIColorBox();
        m_pFrame->SetColour(CColor32::FromArgb(colour));
        m_pFrame->SetBorderColour(CColor32::FromArgb(colour));
        AddChild(m_pFrame);
        m_pTitle = new CUILabel();
        // Lies above the window's top edge, so showing a title needs extra room there; the popup
        // makes it by lifting the frames.
        m_pTitle->SetPosition(CUIPoint(8.0f, -16.0f));
        AddChild(m_pTitle);
    }
    CUIElement* GetWindow() override { return this; }
    CUIElement* GetFrame() override { return m_pFrame; }
    CUIElement* GetTitleLabel() override { return m_pTitle; }
    float FitTitleLabel() override { return 14.0f; }
    void BuildBody(const ITooltipItemRecord& item) override { Body(item, L"body"); }
    void BuildEquipmentBody(const ITooltipItemRecord& item, const ITooltipItemRecord* compareWith,
                            const ITooltipItemRecord* base) override
    {
        Body(item, L"equipment");
        // Keeps ids and not pointers, as the records may be gone when the test looks. 0 stands for
        // a null argument and is not used as an id in the catalogue.
        m_uComparedWith = compareWith != nullptr ? compareWith->GetItemId() : 0;
        m_uBase = base != nullptr ? base->GetItemId() : 0;
    }
    void BuildNameOnly(const ITooltipItemRecord& item) override
    {
        m_LastBody = L"name";
        m_uItem = item.GetItemId();
        // A size that no body has, since bodies are 120 wide, so a name tooltip cannot be mistaken
        // for one.
        m_pFrame->SetSize(CUIPoint(70.0f, 30.0f));
        ++m_nBuilds;
    }

    int32_t m_nWindowId;
    std::wstring m_LastBody;
    uint32_t m_uItem = 0, m_uComparedWith = 0, m_uBase = 0;
    // Counts builds of any kind; the refresh test uses it to see whether window B was built again.
    int m_nBuilds = 0;

private:
    void Body(const ITooltipItemRecord& item, const wchar_t* kind)
    {
        m_LastBody = kind;
        m_uItem = item.GetItemId();
        // The height follows from the item alone: item 200 with 3 lines gives 60, item 201 with 5
        // lines gives 100.
        m_pFrame->SetSize(CUIPoint(120.0f, 20.0f * float(LinesOf(item))));
        ++m_nBuilds;
    }

    CUIColorBox* m_pFrame = nullptr;
    CUILabel* m_pTitle = nullptr;
};

// Opaque ARGB colours, with A mainly red and B mainly blue, so that one sampled pixel tells which
// window was drawn there.
constexpr uint32_t kColourA = 0xFFD02020u;
constexpr uint32_t kColourB = 0xFF2040D0u;
constexpr uint32_t kColourSkill = 0xFF20C040u;

// Sources that remember the windows they create, so tests can look at them, and that let a test
// choose the worn items, their state and the known skills.
class CTestSources : public ITooltipSources {
public:
    ITooltipItemWindow* CreateItemWindow(float, int32_t, int32_t windowId) override
    {
        // The window id alone decides between A and B. The pointers name the windows created last,
        // so a second popup replaces those of the first.
        auto* w = new CTestItemWindow(windowId == CTooltipPopup::kWindowA ? kColourA : kColourB, windowId);
        (windowId == CTooltipPopup::kWindowA ? a : b) = w;
        return w;
    }
    ITooltipSkillWindow* CreateSkillWindow(float, int32_t, int32_t windowId) override
    {
        skill = new CTestItemWindow(kColourSkill, windowId);
        return skill;
    }
    std::unique_ptr<ITooltipItemRecord> CreateRecord(uint32_t itemId) override
    {
        ++recordsMade;
        return std::make_unique<CTestRecord>(itemId);
    }
    // Answers with one state for all slots, and sets it even when the slot holds nothing.
    const ITooltipItemRecord* GetWornItem(int32_t slot, int32_t* stateWord) override
    {
        auto it = worn.find(slot);
        *stateWord = wornState;
        return it != worn.end() ? it->second.get() : nullptr;
    }
    bool HasSkill(uint32_t skillId) override { return skills.count(skillId) != 0; }

    // Plain pointers for looking at the windows; they are handed to the popup on creation and are
    // not deleted here.
    CTestItemWindow *a = nullptr, *b = nullptr, *skill = nullptr;
    std::map<int32_t, std::unique_ptr<CTestRecord>> worn;
    int32_t wornState = 1;
    std::set<uint32_t> skills;
    int recordsMade = 0;
};

// Items: 100 not worn; 200 a sword (type 1) of 3 lines, 201 the worn sword of 5 lines, 202 a
// sword of 7 lines; 300 type 10; 400 a scroll with skill 77, 401 one with skill 78.
void FillCatalogue()
{
    // Each entry is category, skill, type and lines. Item 203, a sword of 6 lines, is the one
    // newly put on in the refresh test.
    Catalogue() = {{100, {0, 0, 0, 2}}, {200, {0, 0, 1, 3}}, {201, {0, 0, 1, 5}}, {202, {0, 0, 1, 7}},
                   {300, {0, 0, 10, 4}}, {400, {57, 77, 0, 2}}, {401, {57, 78, 0, 2}}, {203, {0, 0, 1, 6}}};
}

// Fixture with a popup already made and registered, sword 201 worn in slot 0, skill 77 known and
// mode 3 chosen. Tests change these before calling Hover and one of the show methods.
class TooltipPopupDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        UIDeviceTestBase::SetUp();
        if (HasFatalFailure())
            return;
        // Comes before the worn record is made below, since a record reads its entry when it is
        // constructed.
        FillCatalogue();
        ResetUserOptions();
        g_UserOptions.OptionBytes[CTooltipPopup::kTooltipModeOption] = 3;
        // Installed before the popup is created, so that its windows come from these sources and
        // a, b and skill are set.
        m_pPrevSources = SetTooltipSources(&sources);
        sources.worn[0] = std::make_unique<CTestRecord>(201);
        sources.skills.insert(77);
        popup = new CTooltipPopup();
        manager.AddChild(popup);
        ASSERT_EQ(1, popup->Create(CTooltipPopup::kTextSize));
        // Registers the popup for the kind that the slot asks for, and keeps the one registered
        // before for TearDown.
        m_pPrevPopup = g_UIPopupHost.SetPopup(CTooltipPopup::kPopupKind, popup);
        slot = new CUIControl();
        manager.AddChild(slot);
        slot->SetPosition(CUIPoint(100.0f, 120.0f));
        slot->SetSize(CUIPoint(32.0f, 32.0f));
        slot->SetPopupKind(CTooltipPopup::kPopupKind);
        slot->Show();
        Frames(1);
    }
    void TearDown() override
    {
        // Takes the test's popup out of the host while it still exists, before the device is torn
        // down.
        g_UIPopupHost.SetPopup(CTooltipPopup::kPopupKind, m_pPrevPopup);
        SetTooltipSources(m_pPrevSources);
        ResetUserOptions();
        UIDeviceTestBase::TearDown();
    }
    // The pointer comes to rest on the slot: the popup host shows kind 3 beside it.
    void Hover()
    {
        // Hiding first gives each case a closed popup, so that nothing of the case before can make
        // a check pass.
        popup->Hide();
        slot->ShowTooltipByKeyboard();
    }
    float W() const { return popup->GetSize().GetPixelX(); }
    float H() const { return popup->GetSize().GetPixelY(); }

    CTestSources sources;
    CTooltipPopup* popup = nullptr;
    CUIControl* slot = nullptr;

private:
    ITooltipSources* m_pPrevSources = nullptr;
    CUIElement* m_pPrevPopup = nullptr;
};

} // namespace

TEST_F(TooltipPopupDeviceTest, EdgeListOfModesKindsAndItems)
{
    const struct {
        const char* name;
        int mode;
        int kind;
        uint32_t item;
        int compare;
        int32_t wornState;
        bool shown;
        bool aShown, bShown, skillShown;
        // Frames are 120 wide. A plain item keeps 120, equipment and skill items add 3, and a
        // comparison gives 123 + 120 = 243. The height is that of the taller frame, plus 19 for
        // the titles when B shows: items 200 and 201 give 100 + 19, items 202 and 201 give 140 +
        // 19.
        float width, height;
        // The worn slot looked at, or -1 for none. It can be 0 while window B stays hidden, as in
        // mode 1 or when the worn slot is not in state 1.
        int comparedSlot;
    } cases[] = {
        {"mode 0 shows nothing", 0, 1, 200, 1, 1, false, true, false, true, 0, 0, -1},
        {"plain item: A's frame", 3, 1, 100, 1, 1, true, true, false, false, 120, 40, -1},
        {"equipment compared", 3, 1, 200, 1, 1, true, true, true, false, 243, 100 + 19, 0},
        {"mode 1 never compares", 1, 1, 200, 1, 1, true, true, false, false, 123, 60, 0},
        {"no compare asked", 3, 1, 200, 0, 1, true, true, false, false, 123, 60, -1},
        {"worn slot not in state 1", 3, 1, 200, 1, 2, true, true, false, false, 123, 60, 0},
        {"type 10 is never compared", 3, 1, 300, 1, 1, true, true, false, false, 123, 80, -1},
        {"B taller than A", 3, 1, 200, 1, 1, true, true, true, false, 243, 119, 0},
        {"A taller than B", 3, 1, 202, 1, 1, true, true, true, false, 243, 140 + 19, 0},
        {"skill item in the book", 3, 1, 400, 1, 1, true, false, false, true, 123, 40, -1},
        {"skill item not in the book", 3, 1, 401, 1, 1, false, false, false, true, 0, 0, -1},
        {"kind 8 builds its own record", 3, 8, 200, 1, 1, true, true, true, false, 243, 119, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_UserOptions.OptionBytes[CTooltipPopup::kTooltipModeOption] = static_cast<uint8_t>(c.mode);
        sources.wornState = c.wornState;
        Hover();
        // Lives for the whole pass, as the popup is given its address.
        const CTestRecord record(c.item);
        // Kind 8 gets an item id as second argument and no record, so the popup has to make one.
        // The other cases pass a slot number and a ready record.
        const int result = popup->ShowTooltip(c.kind, c.kind == 8 ? c.item : 4u, c.kind == 8 ? nullptr : &record, c.compare);
        Frames(1);
        EXPECT_EQ(c.shown, popup->IsVisible());
        EXPECT_EQ(c.shown ? 1 : 0, result);
        // A tooltip that was refused has no defined content, so the flags and sizes in its row are
        // not looked at.
        if (!c.shown)
            continue;
        EXPECT_EQ(c.kind, popup->GetKind());
        EXPECT_EQ(c.comparedSlot, popup->GetComparedSlot());
        EXPECT_EQ(c.aShown, sources.a->IsVisible());
        EXPECT_EQ(c.bShown, sources.b->IsVisible());
        EXPECT_EQ(c.skillShown, sources.skill->IsVisible());
        EXPECT_FLOAT_EQ(c.width, W());
        EXPECT_FLOAT_EQ(c.height, H());
        if (c.aShown) {
            EXPECT_EQ(c.item, sources.a->m_uItem);
            // Item 100 has type 0 and gets the plain body; the other items shown in window A have
            // a type and get the equipment body.
            EXPECT_EQ(std::wstring(c.item == 100 ? L"body" : L"equipment"), sources.a->m_LastBody);
        }
        if (c.bShown) {
            // In window B the roles are swapped: it shows the worn sword, compared with the item
            // under the pointer, and the worn sword is its own base.
            EXPECT_EQ(201u, sources.b->m_uItem);
            EXPECT_EQ(c.item, sources.b->m_uComparedWith);
            EXPECT_EQ(201u, sources.b->m_uBase);
            // Equal frame heights, both lifted by their titles.
            EXPECT_FLOAT_EQ(sources.a->GetFrame()->GetSize().GetPixelY(), sources.b->GetFrame()->GetSize().GetPixelY());
            EXPECT_FLOAT_EQ(-19.0f, sources.a->GetFrame()->GetPosition().GetPixelY());
            // Window B starts after A's 120 pixels and a gap of 3.
            EXPECT_FLOAT_EQ(123.0f, sources.b->GetPosition().GetPixelX());
            EXPECT_TRUE(sources.a->GetTitleLabel()->IsVisible());
        }
    }
}

TEST_F(TooltipPopupDeviceTest, Mode0LeavesTheNameTooltipHiddenTooAndOtherModesShowOnlyTheName)
{
    const CTestRecord record(202);
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        g_UserOptions.OptionBytes[CTooltipPopup::kTooltipModeOption] = static_cast<uint8_t>(mode);
        Hover();
        // The result is 1 for modes 1 to 3 alike: this call shows the name whatever body the mode
        // would choose.
        EXPECT_EQ(mode == 0 ? 0 : 1, popup->ShowNameTooltip(2, 5, &record));
        Frames(1);
        EXPECT_EQ(mode != 0, popup->IsVisible());
        if (mode == 0)
            continue;
        EXPECT_EQ(std::wstring(L"name"), sources.a->m_LastBody);
        EXPECT_FALSE(sources.b->IsVisible());
        // Exactly the frame of the name body. Item 202 is equipment, yet neither the 3 extra
        // pixels nor window B is added.
        EXPECT_FLOAT_EQ(70.0f, W());
        EXPECT_FLOAT_EQ(30.0f, H());
    }
}

TEST_F(TooltipPopupDeviceTest, RefreshComparisonActsOnlyForTheComparedEquipmentSlot)
{
    const CTestRecord shown(200);
    Hover();
    // Shows sword 200 from slot 12, compared with the worn sword in slot 0. Slot 0 is therefore
    // the one that a refresh has to name.
    ASSERT_EQ(1, popup->ShowTooltip(1, 12, &shown, 1));
    const int builds = sources.b->m_nBuilds;
    // Not placed among the worn items of the sources, so its id can reach window B only through
    // the record passed to the refresh.
    const CTestRecord newWorn(203);
    // The slots that must be ignored come first, while B still shows 201; one of them is 12, the
    // slot of the shown item. Slot 0 comes twice to catch a lift or a height that adds up.
    const struct {
        uint32_t slot;
        bool rebuilds;
    } cases[] = {{1, false}, {11, false}, {12, false}, {0, true}, {0, true}};
    int expected = builds;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        popup->RefreshComparison(c.slot, &newWorn);
        expected += c.rebuilds ? 1 : 0;
        EXPECT_EQ(expected, sources.b->m_nBuilds);
        if (c.rebuilds) {
            EXPECT_EQ(203u, sources.b->m_uItem);
            EXPECT_EQ(200u, sources.b->m_uComparedWith);
            // B's six lines against A's three: A is lifted once, not again on each refresh.
            EXPECT_FLOAT_EQ(120.0f + 19.0f, H());
            EXPECT_FLOAT_EQ(-19.0f, sources.a->GetFrame()->GetPosition().GetPixelY());
            // Window A's frame is stretched to match B: from -19 to 120 it measures 139, although
            // its own body has just 60.
            EXPECT_FLOAT_EQ(H(), sources.a->GetFrame()->GetSize().GetPixelY());
        } else {
            EXPECT_EQ(201u, sources.b->m_uItem);
            EXPECT_FLOAT_EQ(100.0f + 19.0f, H());
        }
    }
}

TEST_F(TooltipPopupDeviceTest, ItemSlotsPassTheCompareOptionByte48)
{
    g_UIPopupHost.SetPopup(CTooltipPopup::kPopupKind, popup);
    const CTestRecord record(200);
    const struct {
        uint8_t byte48, byte179;
        bool compared;
    } cases[] = {{1, 0, true}, {0, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.byte48));
        g_UserOptions.OptionBytes[CTooltipPopup::kTooltipCompareOption] = c.byte48;
        // Always the opposite of byte 48, so the test fails if the comparison follows this byte.
        g_UserOptions.OptionBytes[179] = c.byte179;
        Hover();
        // No compare argument is given here, so the user option has to decide it.
        EXPECT_EQ(1, CTooltipPopup::ShowItemTooltip(1, 12, &record));
        Frames(1);
        EXPECT_EQ(c.compared, sources.b->IsVisible());
    }
}

TEST_F(TooltipPopupDeviceTest, PlacementKeepsThePopupOnScreen)
{
    // The first place leaves little room on the right, the second little below, and the third is
    // near the top left corner, where the lifted titles must not leave the screen.
    const struct {
        float x, y;
    } places[] = {{600.0f, 100.0f}, {300.0f, 440.0f}, {10.0f, 10.0f}};
    const CTestRecord record(200);
    for (const auto& p : places) {
        SCOPED_TRACE(p.x);
        slot->SetPosition(CUIPoint(p.x, p.y));
        Hover();
        ASSERT_EQ(1, popup->ShowTooltip(1, 12, &record, 1));
        Frames(2);
        CUIPoint topLeft, bottomRight;
        // Bounds of all children and not just the popup's own size, because the frames and titles
        // stand above its origin.
        popup->GetSubtreeBounds(&topLeft, &bottomRight);
        EXPECT_LE(bottomRight.GetPixelX(), float(kWidth));
        EXPECT_GE(topLeft.GetPixelY(), 0.0f);
        EXPECT_LE(bottomRight.GetPixelY(), float(kHeight));
        // With a comparison W() is 243. A slot at x = 600 would need 600 + 32 + 243 = 875 pixels;
        // when the screen is narrower, the popup goes to the left of the slot and ends at its left
        // edge, starting at 357.
        if (p.x + 32.0f + W() > float(kWidth)) {
            EXPECT_FLOAT_EQ(p.x - W(), popup->GetScreenPosition().GetPixelX());
        }
    }
}

TEST_F(TooltipPopupDeviceTest, WindowsAAndBAreDrawnSideBySide)
{
    const CTestRecord record(200);
    slot->SetPosition(CUIPoint(40.0f, 60.0f));
    Hover();
    ASSERT_EQ(1, popup->ShowTooltip(1, 12, &record, 1));
    Frames(3);
    const std::vector<uint32_t> px = ReadBackBuffer();
    const std::wstring path = SaveBmp(px, L"tooltip-compare.bmp");
    std::printf("tooltip frame: %ls\n", path.c_str());
    const CUIPoint origin = popup->GetScreenPosition();
    const int x0 = int(origin.GetPixelX()), y0 = int(origin.GetPixelY());
    // Samples one row at four places: 60 is the middle of A, 121 lies in the gap from 120 to 122,
    // 183 is the middle of B, and 250 is past the total width of 243.
    const S_RGB a = At(px, x0 + 60, y0 + 40);
    const S_RGB gap = At(px, x0 + 121, y0 + 40);
    const S_RGB b = At(px, x0 + 123 + 60, y0 + 40);
    const S_RGB outside = At(px, x0 + 250, y0 + 40);
    EXPECT_GT(a.r, 150);
    EXPECT_LT(a.b, 80);
    EXPECT_GT(b.b, 150);
    EXPECT_LT(b.r, 80);
    // The gap and the area beyond B show the clear colour, so neither the popup nor a window draws
    // a background there.
    EXPECT_EQ(0x30, gap.r);
    EXPECT_EQ(0x30, outside.b);
}

TEST_F(TooltipPopupDeviceTest, HideShrinksThePopupToNothing)
{
    const CTestRecord record(100);
    Hover();
    ASSERT_EQ(1, popup->ShowTooltip(1, 12, &record, 1));
    EXPECT_GT(W(), 0.0f);
    popup->Hide();
    // A hidden popup takes up no space; its size comes back with the next show call.
    EXPECT_FLOAT_EQ(0.0f, W());
    EXPECT_FLOAT_EQ(0.0f, H());
    EXPECT_TRUE(popup->IsOwnHidden());
}

TEST_F(TooltipPopupDeviceTest, ThePopupHostBuildsKind3WithItsMaker)
{
    CPopupWindowMaker maker;
    // The maker is a local object, so the previous one is put back straight after Build, before
    // anything else could use it.
    IUIPopupMaker* previous = SetUIPopupMaker(&maker);
    g_UIPopupHost.Build(&manager);
    SetUIPopupMaker(previous);
    CTooltipPopup* built = CTooltipPopup::Find();
    ASSERT_NE(nullptr, built);
    // The host made a new popup and did not reuse the one from SetUp, which still exists beside
    // it.
    EXPECT_NE(popup, built);
    EXPECT_EQ(&manager, built->GetParent());
    EXPECT_TRUE(built->IsOwnHidden());
    ASSERT_NE(nullptr, built->GetItemWindowA());
    // The cast holds because the fixture's sources are still installed and made this popup's
    // windows too.
    EXPECT_EQ(CTooltipPopup::kWindowA, static_cast<CTestItemWindow*>(built->GetItemWindowA())->m_nWindowId);
    EXPECT_TRUE(static_cast<CTestItemWindow*>(built->GetItemWindowB())->IsOwnHidden());
    // Shown through the host by kind and position, without a slot or an item.
    EXPECT_EQ(1, g_UIPopupHost.Show(CTooltipPopup::kPopupKind, CUIPoint(50.0f, 60.0f)));
    EXPECT_TRUE(built->IsVisible());
}

}  // namespace CALYXO_TEST_FILE
