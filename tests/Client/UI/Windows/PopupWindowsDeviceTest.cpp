// The popup host's game windows on a real device under Wine, built by the UI manager with the
// sample sheet and texts: the skill popup's time (text 567 from 60 seconds, hidden at 0), the
// status card's bindings and width, the character popup's refresh, placement and departure,
// the table-entry popup's requirement row, the information card's setters, layout and
// countdown, and panels 9 and 12. One frame of them all is kept as a BMP (the path is printed)
// and checked at a few pixels.
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UIStatusCell.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/UIPopupMaker.h"
#include "Client/UI/Windows/Popups/CharacterInfoPopup.h"
#include "Client/UI/Windows/Popups/EntryInfoPopup.h"
#include "Client/UI/Windows/Popups/PopupGameSource.h"
#include "Client/UI/Windows/Popups/PopupPanel8.h"
#include "Client/UI/Windows/Popups/PopupPanel9.h"
#include "Client/UI/Windows/Popups/PopupWindowMaker.h"
#include "Client/UI/Windows/Popups/SkillInfoPopup.h"
#include "Client/UI/Windows/Popups/StatusValuesPopup.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "../PopupTextsSupport.h"
#include "../UIDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;
using tools::DataCell;

constexpr int32_t kSkill = 7;          // icon code 1, category 5
constexpr int32_t kRestrictedSkill = 8; // category 101: no time row
constexpr int32_t kEntry = 21;          // requires rank 3
constexpr int32_t kEntryWithoutRank = 22;

// Feeds the popups from fields a test can change between two updates. A character leaves the game
// by being erased from the map, after which FindCharacter answers false and does not touch out.
class CFakeGameSource : public IPopupGameSource {
public:
    bool FindCharacter(int32_t id, S_POPUP_CHARACTER& out) override
    {
        const auto it = characters.find(id);
        if (it == characters.end())
            return false;
        out = it->second;
        return true;
    }
    bool GetOwnRequirementByte(uint8_t& value) override
    {
        value = ownByte;
        return hasPlayer;
    }
    const CSkillBook* GetSkillBook() override { return &book; }

    std::map<int32_t, S_POPUP_CHARACTER> characters;
    bool hasPlayer = true;
    uint8_t ownByte = 2;
    CSkillBook book;
};

// A card whose every control fails to be made.
class CStarvedCard : public CPopupPanel8 {
protected:
    // The card makes its controls through these virtual hooks from Build, which runs after
    // construction; calls from the base constructor would not reach the overrides.
    CUILabel* NewLabel() override { return nullptr; }
    CUINumberLabel* NewNumberLabel() override { return nullptr; }
    CUITextView* NewTextView() override { return nullptr; }
};

// Builds five small tables in memory, packs them into one master image and loads that into the
// global registry, where the popups find their rows. False comes back as soon as one step fails.
bool WriteTables()
{
    auto I = DataCell::MakeInt;
    auto T = DataCell::MakeText;
    std::string error;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    // Encodes one table and keeps its image under the table's id; a failure returns false and,
    // through the && chain below, stops everything after it.
    auto add = [&](uint32_t id, std::vector<tools::DataRow> rows) {
        tools::DataTableSpec spec;
        spec.rows = std::move(rows);
        std::vector<uint8_t> image;
        if (!tools::WriteDataTable(spec, image, error))
            return false;
        tables.emplace_back(id, image);
        return true;
    };
    std::vector<uint8_t> master;
    // && runs left to right, so the five images are in tables before WriteMasterTable packs them
    // and before the registry loads the result. A skill's third and fourth values are its icon
    // code and category. An entry's fourth to sixth values are its two numbers and its rank: 12,
    // 34 and 3. Entry 22 asks for rank 9, for which the requirement table, holding only row 3, has
    // no text.
    return add(kSkillTableId, {{{kSkill}, {I(0), I(0), I(1), I(5)}}, {{kRestrictedSkill}, {I(0), I(0), I(1), I(101)}}}) &&
           add(kSkillTextTableId, {{{kSkill}, {T(u"Flame Strike"), T(u""), T(u"Burns the target."), T(u"")}},
                                  {{kRestrictedSkill}, {T(u"Guard Stance"), T(u""), T(u"Holds the line."), T(u"")}}}) &&
           add(CEntryInfoPopup::kTextTable, {{{kEntry}, {T(u"Old Lantern"), T(u"Lights long nights."), T(u"Tool")}},
                                             {{kEntryWithoutRank}, {T(u"Rope"), T(u"Strong."), T(u"Tool")}}}) &&
           add(CEntryInfoPopup::kValueTable, {{{kEntry}, {I(0), I(0), I(0), I(12), I(34), I(3)}},
                                              {{kEntryWithoutRank}, {I(0), I(0), I(0), I(5), I(6), I(9)}}}) &&
           add(CEntryInfoPopup::kRequirementTable, {{{3}, {T(u"Rank 3")}}}) &&
           tools::WriteMasterTable(tables, master, error) && g_DataTableRegistry.LoadMasterImage(master) == 1;
}

// Installs the fake source and the popup maker around the device fixture, so the host's popups
// work on the sample tables and texts and exist when a test starts.
class PopupWindowsDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        ResetUserOptions();
        ASSERT_TRUE(popuptest::LoadPopupTexts());
        ASSERT_TRUE(WriteTables());
        // Each record takes its row references from the loaded tables, so this has to follow
        // WriteTables. The third reference is left empty.
        for (int32_t id : {kSkill, kRestrictedSkill}) {
            const CTableRowRef main = g_DataTableRegistry.GetTableFD38E805()->FindRow(&id);
            const CTableRowRef text = g_DataTableRegistry.GetTableE3347FA5()->FindRow(&id);
            source.book.AddRecord(uint32_t(id), main, text, CTableRowRef());
        }
        // Source and maker go in before the base SetUp, because the popups are expected to stand
        // in the host as soon as that returns; a maker installed later would come too late to
        // build them. Both setters return what they replace, for TearDown.
        m_pPrevSource = SetPopupGameSource(&source);
        m_pPrevMaker = SetUIPopupMaker(&maker);
        UIDeviceTestBase::SetUp();
    }
    void TearDown() override
    {
        // The UI goes down first, while the popups can still reach their source and maker. The
        // skill records are cleared before the tables they refer to are unloaded.
        UIDeviceTestBase::TearDown();
        SetUIPopupMaker(m_pPrevMaker);
        SetPopupGameSource(m_pPrevSource);
        source.book.ClearRecords();
        g_DataTableRegistry.Unload();
        popuptest::UnloadPopupTexts();
    }
    template <class T>
    T* Popup(int kind)
    {
        return dynamic_cast<T*>(g_UIPopupHost.GetPopup(kind));
    }
    // An effect cell that shows its skill popup (kind 5) under the mouse.
    CUIStatusCell* AddEffectCell(int32_t skill, int32_t time)
    {
        auto* cell = new CUIStatusCell();
        manager.AddChild(cell);
        cell->SetPosition(CUIPoint(10, 400));
        cell->SetSize(CUIPoint(32, 32));
        cell->Show();
        cell->SetPopupKind(CSkillInfoPopup::kPopupKind);
        // The skill popup reads these two back from the cell on its updates, so a test changes the
        // popup by changing the cell.
        cell->SetEffectId(skill);
        cell->SetShownValue(time);
        return cell;
    }
    // Draws the tree as it stands (no update, so popups shown by hand stay).
    static bool AnyPixel(const std::vector<uint32_t>& px, int x0, int y0, int w, int h,
                         const std::function<bool(S_RGB)>& test)
    {
        // Points outside the frame are skipped, so a rectangle that hangs over an edge is tested
        // on its visible part, and one fully outside gives false.
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && test(At(px, x, y)))
                    return true;
        return false;
    }
    static bool AnyPixelIn(const std::vector<uint32_t>& px, const CUIElement* e, const std::function<bool(S_RGB)>& test)
    {
        const CUIPoint p = e->GetScreenPosition();
        return AnyPixel(px, int(p.x), int(p.y), int(e->GetSize().x), int(e->GetSize().y), test);
    }

    CFakeGameSource source;
    CPopupWindowMaker maker;

private:
    IPopupGameSource* m_pPrevSource = nullptr;
    IUIPopupMaker* m_pPrevMaker = nullptr;
};

S_POPUP_CHARACTER Player(int32_t level, int32_t cls, int32_t life, int32_t lifeMax)
{
    S_POPUP_CHARACTER c;
    c.nLevel = level;
    c.bPlayer = 1;
    c.nClass = cls;
    c.nLife = life;
    c.nLifeMax = lifeMax;
    c.nSecond = 10;
    c.nSecondMax = 40;
    return c;
}

} // namespace

TEST_F(PopupWindowsDeviceTest, TheHostBuildsEveryGameKindAndTheCardBindsOnce)
{
    ASSERT_NE(Popup<CSkillInfoPopup>(5), nullptr);
    ASSERT_NE(Popup<CStatusValuesPopup>(6), nullptr);
    ASSERT_NE(Popup<CCharacterInfoPopup>(7), nullptr);
    ASSERT_NE(Popup<CPopupPanel8>(8), nullptr);
    ASSERT_NE(Popup<CPopupPanel9>(9), nullptr);
    ASSERT_NE(Popup<CEntryInfoPopup>(10), nullptr);
    ASSERT_NE(Popup<CPopupPanel12>(12), nullptr);
    const auto* bound = g_UIControllerManager.GetRegistry().Find(CPopupPanel8::kBindingId);
    ASSERT_NE(bound, nullptr);
    // One entry exactly: a card built or bound twice would leave a second pointer under the same
    // id.
    ASSERT_EQ(bound->size(), 1u);
    EXPECT_EQ((*bound)[0].pControl, Popup<CPopupPanel8>(8));
    EXPECT_EQ(Popup<CPopupPanel8>(8)->GetTypeCode(), UI_CONTROL_BOUND_POPUP);
    // The status card's numbers: ids 3 and 5 on the first row, 4 and 6 on the second.
    CStatusValuesPopup* status = Popup<CStatusValuesPopup>(6);
    // Numbers 0 and 1 make up the first row under ids 3 and 5, while ids 4 and 6 share number 2.
    // The last entry of each id's list is checked, the one bound most recently.
    const struct {
        int32_t id;
        int number;
    } bindings[] = {{3, 0}, {5, 1}, {4, 2}, {6, 2}};
    for (const auto& b : bindings) {
        const auto* list = g_UIControllerManager.GetRegistry().Find(b.id);
        ASSERT_NE(list, nullptr) << b.id;
        EXPECT_EQ(list->back().pControl, status->GetNumber(b.number)) << b.id;
    }
}

// Shown over an element, the skill, status, character and entry popups stand at the element's
// top-right corner, not at the hover point (the character popup then keeps its own 25 pixels
// below the point it is given).
TEST_F(PopupWindowsDeviceTest, ThePanelPopupsStandAtTheirElementsTopRightCorner)
{
    // The element's right edge is 200 + 40 = 240 and its top 150, while the hover point is 215,
    // 160, so the two placements cannot be confused. For kind 7 the expected top is 150 + 25 =
    // 175.
    const struct {
        int kind;
        float below;
    } cases[] = {{5, 0.0f}, {6, 0.0f}, {7, 25.0f}, {10, 0.0f}};
    for (const auto& c : cases) {
        CUIControl* element = new CUIControl();
        manager.AddChild(element);
        element->SetPosition(CUIPoint(200, 150));
        element->SetSize(CUIPoint(40, 20));
        element->Show();
        element->SetPopupKind(c.kind);
        ASSERT_TRUE(element->ShowTooltip(CUIPoint(215, 160))) << c.kind;
        const CUIElement* popup = g_UIPopupHost.GetPopup(c.kind);
        ASSERT_NE(nullptr, popup) << c.kind;
        EXPECT_EQ(240.0f, popup->GetPosition().x) << c.kind;
        EXPECT_EQ(150.0f + c.below, popup->GetPosition().y) << c.kind;
        element->HideTooltipNow();
    }
    // Panel 9 is shown where it is asked to be.
    CUIControl* element = new CUIControl();
    manager.AddChild(element);
    element->SetPosition(CUIPoint(200, 150));
    element->SetSize(CUIPoint(40, 20));
    element->Show();
    element->SetPopupKind(9);
    ASSERT_TRUE(element->ShowTooltip(CUIPoint(215, 160)));
    EXPECT_EQ(215.0f, g_UIPopupHost.GetPopup(9)->GetPosition().x);
    element->HideTooltipNow();
}

// From 60 on the text shows the time divided by 60, fraction dropped, plus 1: 60, 61 and 119 read
// 2 min, and 120 reads 3 min. Below 60 the seconds appear as they are.
TEST_F(PopupWindowsDeviceTest, TheSkillTimeShowsSecondsUpTo59AndWholeMinutesAfter)
{
    CSkillInfoPopup* popup = Popup<CSkillInfoPopup>(5);
    ASSERT_NE(popup, nullptr);
    CUIStatusCell* cell = AddEffectCell(kSkill, 60);
    // The cell has to be the tooltip element before the updates below, since that is where the
    // popup gets its time from.
    ASSERT_TRUE(cell->ShowTooltip(CUIPoint(50, 100)));
    ASSERT_EQ(popup->Fill(kSkill, 60), 1);
    const struct {
        int32_t time;
        const wchar_t* shown;
    } cases[] = {{60, L"2 min"}, {59, L"59 s"}, {1, L"1 s"}, {61, L"2 min"}, {119, L"2 min"}, {120, L"3 min"}};
    for (const auto& c : cases) {
        cell->SetShownValue(c.time);
        popup->UpdateState();
        EXPECT_STREQ(popup->GetTimeLabel()->GetText(), c.shown) << c.time;
        EXPECT_TRUE(popup->GetTimeLabel()->IsVisible()) << c.time;
    }
    // kNoTime hides the time and its caption; it is a separate case from 0, which closes the
    // popup.
    cell->SetShownValue(CSkillInfoPopup::kNoTime);
    popup->UpdateState();
    EXPECT_TRUE(popup->GetTimeLabel()->IsOwnHidden());
    EXPECT_TRUE(popup->GetTimeCaption()->IsOwnHidden());
}

// Time 3 first shows that an update alone does not close the popup. Then the cell's value drops to
// 0, and the popup hides itself on its next update without anyone calling the host.
TEST_F(PopupWindowsDeviceTest, TheSkillPopupHidesWhenTheTimeReachesZero)
{
    CSkillInfoPopup* popup = Popup<CSkillInfoPopup>(5);
    CUIStatusCell* cell = AddEffectCell(kSkill, 3);
    ASSERT_TRUE(cell->ShowTooltip(CUIPoint(50, 100)));
    popup->Fill(kSkill, 3);
    popup->UpdateState();
    EXPECT_TRUE(popup->IsVisible());
    cell->SetShownValue(0);
    popup->UpdateState();
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_EQ(popup->GetTime(), 0);
}

TEST_F(PopupWindowsDeviceTest, TheSkillPopupFillsItselfAgainForAnotherSkillAndKnowsTheBook)
{
    CSkillInfoPopup* popup = Popup<CSkillInfoPopup>(5);
    EXPECT_EQ(popup->Fill(99, 5), 0);
    ASSERT_EQ(popup->Fill(kSkill, 30), 1);
    EXPECT_STREQ(popup->GetNameLabel()->GetText(), L"Flame Strike");
    EXPECT_EQ(popup->GetDescription()->GetText(), L"Burns the target.");
    EXPECT_EQ(popup->GetIcon()->GetIcon().x, g_UIImageTable.GetImage(1168).x);
    EXPECT_EQ(popup->GetIcon()->GetIcon().y, g_UIImageTable.GetImage(1168).y);
    EXPECT_GE(popup->GetSize().x, CSkillInfoPopup::kMinWidth + 8.0f);
    // The popup still holds skill 7 when a cell with skill 8 becomes the tooltip element. The
    // update then has to take over the cell's skill by itself, as the test makes no Fill call for
    // skill 8.
    CUIStatusCell* cell = AddEffectCell(kRestrictedSkill, 30);
    ASSERT_TRUE(cell->ShowTooltip(CUIPoint(50, 100)));
    popup->UpdateState();
    EXPECT_EQ(popup->GetSkillId(), kRestrictedSkill);
    EXPECT_STREQ(popup->GetNameLabel()->GetText(), L"Guard Stance");
    // Categories 101 to 105 show no time row.
    EXPECT_TRUE(popup->GetTimeLabel()->IsOwnHidden());
    EXPECT_STREQ(GetSkillDescription(source.book.FindSkill(kSkill)), L"Burns the target.");
    // A record without a text row and a null record both give a null description, so a caller has
    // to check the result.
    CSkillRecord noText;
    EXPECT_EQ(GetSkillDescription(&noText), nullptr);
    EXPECT_EQ(GetSkillDescription(nullptr), nullptr);
}

// A one-digit value leaves the card at its minimum width; nine digits push the number's right edge
// past it, and the card then ends 8 pixels to the right of that edge. The height does not follow.
TEST_F(PopupWindowsDeviceTest, TheStatusCardWidensWithItsFirstNumber)
{
    CStatusValuesPopup* status = Popup<CStatusValuesPopup>(6);
    CUIControl* element = new CUIControl();
    manager.AddChild(element);
    element->Show();
    element->SetPopupKind(6);
    ASSERT_TRUE(element->ShowTooltip(CUIPoint(100, 100)));
    status->GetNumber(0)->SetValue(5);
    status->UpdateState();
    EXPECT_EQ(status->GetSize().x, CStatusValuesPopup::kMinWidth);
    status->GetNumber(0)->SetValue(123456789);
    status->UpdateState();
    const CUINumberLabel* first = status->GetNumber(0);
    EXPECT_EQ(status->GetSize().x, first->GetPosition().x + first->GetSize().x + 8.0f);
    EXPECT_GT(status->GetSize().x, CStatusValuesPopup::kMinWidth);
    EXPECT_EQ(status->GetSize().y, CStatusValuesPopup::kHeight);
}

// Erasing the character clears the popup's id on the next update but leaves it visible with its
// last texts. What closes it is the tooltip element: once that is hidden, the next update hides
// the popup too.
TEST_F(PopupWindowsDeviceTest, ADepartedCharacterKeepsItsPopupUntilThePanelUpdate)
{
    CCharacterInfoPopup* popup = Popup<CCharacterInfoPopup>(7);
    source.characters[42] = Player(12, 2, 30, 60);
    CUIControl* element = new CUIControl();
    manager.AddChild(element);
    element->Show();
    element->SetPopupKind(7);
    popup->SetCharacterId(42);
    ASSERT_TRUE(element->ShowTooltip(CUIPoint(100, 100)));
    popup->UpdateState();
    EXPECT_STREQ(popup->GetLevelLabel()->GetText(), L"Lv 12");
    EXPECT_EQ(popup->GetIcon()->GetIcon().x, g_UIImageTable.GetImage(241).x);
    EXPECT_EQ(popup->GetGauge(0)->GetMaximum(), 60.0f);
    EXPECT_EQ(popup->GetGauge(0)->GetValue(), 30.0f);
    EXPECT_EQ(popup->GetGauge(1)->GetValue(), 10.0f);

    source.characters.erase(42);
    popup->UpdateState();
    EXPECT_EQ(popup->GetCharacterId(), 0);
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_STREQ(popup->GetLevelLabel()->GetText(), L"Lv 12");
    // The element it served goes: the panel update puts the popup away.
    element->Hide();
    popup->UpdateState();
    EXPECT_FALSE(popup->IsVisible());
}

// A character with bKind3 set gets its icon from its type byte, 3 giving image 1557, and a player
// from the class, where 9 lies outside 1 to 6 and falls back to image 246.
TEST_F(PopupWindowsDeviceTest, TheCharacterPopupShowsKindAndClassIconsAndKeepsOddGaugeValuesOut)
{
    CCharacterInfoPopup* popup = Popup<CCharacterInfoPopup>(7);
    CUIControl* element = new CUIControl();
    manager.AddChild(element);
    element->Show();
    element->SetPopupKind(7);
    ASSERT_TRUE(element->ShowTooltip(CUIPoint(100, 100)));
    S_POPUP_CHARACTER npc;
    npc.bKind3 = 1;
    npc.nTypeByte = 3;
    npc.nLife = 500;   // above its maximum: kept out
    npc.nLifeMax = 80;
    npc.nSecondMax = 0; // no maximum: kept out
    source.characters[5] = npc;
    source.characters[6] = Player(3, 9, 1, 1); // a class outside 1..6
    const struct {
        int32_t id;
        int image;
    } cases[] = {{5, 1557}, {6, 246}};
    for (const auto& c : cases) {
        popup->SetCharacterId(c.id);
        popup->UpdateState();
        EXPECT_EQ(popup->GetIcon()->GetIcon().x, g_UIImageTable.GetImage(c.image).x) << c.id;
    }
    popup->SetCharacterId(5);
    popup->UpdateState();
    EXPECT_EQ(popup->GetGauge(0)->GetMaximum(), 80.0f);
    // An upper bound and not an exact value: what matters is that life 500 against a maximum of 80
    // did not get into the gauge, which may keep a value set earlier.
    EXPECT_LE(popup->GetGauge(0)->GetValue(), 80.0f);
}

TEST_F(PopupWindowsDeviceTest, TheCharacterPopupStaysOnTheScreen)
{
    CCharacterInfoPopup* popup = Popup<CCharacterInfoPopup>(7);
    // First case: 100 + 25 = 125. Second: from x 600 the popup would run past the right edge, so
    // it is moved left until one pixel stays free there. Third: 440 + 25 plus the popup's height
    // would pass the bottom, so it goes above the point with 6 pixels between. The bare kWidth is
    // the screen's, the qualified one the popup's.
    const struct {
        float x, y, ex, ey;
    } cases[] = {
        {100, 100, 100, 125},                                        // 25 below the point
        {600, 100, float(kWidth) - CCharacterInfoPopup::kWidth - 1, 125}, // moved left
        {100, 440, 100, 440 - CCharacterInfoPopup::kHeight - 6},    // above the point
    };
    for (const auto& c : cases) {
        popup->SetPosition(CUIPoint(c.x, c.y));
        EXPECT_EQ(popup->GetPosition().x, c.ex) << c.x << "," << c.y;
        EXPECT_EQ(popup->GetPosition().y, c.ey) << c.x << "," << c.y;
    }
}

TEST_F(PopupWindowsDeviceTest, TheEntryPopupColoursItsRequirementByTheOwnRank)
{
    CEntryInfoPopup* popup = Popup<CEntryInfoPopup>(10);
    // Own rank 3 against a required 3 is enough, so the comparison is "at least". Entry 22 has no
    // row for its rank 9 in the requirement table and therefore shows "None".
    const struct {
        bool player;
        uint8_t rank;
        int32_t entry;
        const wchar_t* text;
        uint32_t colour;
    } cases[] = {
        {true, 2, kEntry, L"Rank 3 or higher", CEntryInfoPopup::kUnmetColour},
        {true, 3, kEntry, L"Rank 3 or higher", CEntryInfoPopup::kMetColour},
        {true, 9, kEntryWithoutRank, L"None", CEntryInfoPopup::kMetColour},
    };
    for (const auto& c : cases) {
        source.hasPlayer = c.player;
        source.ownByte = c.rank;
        popup->Fill(c.entry);
        EXPECT_STREQ(popup->GetRequirementLabel()->GetText(), c.text) << int(c.rank);
        if (c.entry == kEntry) {
            EXPECT_EQ(popup->GetRequirementLabel()->GetTextColour().ToArgb(), c.colour) << int(c.rank);
        }
    }
    popup->Fill(kEntry);
    EXPECT_STREQ(popup->GetNameLabel()->GetText(), L"Old Lantern");
    EXPECT_STREQ(popup->GetKindLabel()->GetText(), L"Tool");
    EXPECT_EQ(popup->GetNumber(0)->GetNumber(), 12.0);
    EXPECT_EQ(popup->GetNumber(1)->GetNumber(), 34.0);
    // The requirement panel sits under the description and the popup ends with it.
    const CUIControl* panel = popup->GetRequirementPanel();
    const CUITextView* description = popup->GetDescription();
    // A taller description moves the panel down and makes the popup taller, as each is placed from
    // the end of the one above: 4 pixels of gap, then the panel, then the popup's lower edge.
    EXPECT_EQ(panel->GetPosition().y, description->GetPosition().y + description->GetSize().y + 4.0f);
    EXPECT_EQ(popup->GetSize().x, CEntryInfoPopup::kWidth);
    EXPECT_EQ(popup->GetSize().y, panel->GetPosition().y + panel->GetSize().y);
    // Without an own player the requirement row is left as it was.
    source.hasPlayer = false;
    // "Rank 3 or higher" comes from the Fill before; had the row been rewritten, entry 22 would
    // read "None".
    popup->Fill(kEntryWithoutRank);
    EXPECT_STREQ(popup->GetRequirementLabel()->GetText(), L"Rank 3 or higher");
}

TEST_F(PopupWindowsDeviceTest, TheCardsSettersFollowTheirTexts)
{
    CPopupPanel8* card = Popup<CPopupPanel8>(8);
    // A null subline is replaced by a standard text, while a null body further down just becomes
    // empty.
    card->SetSubline(nullptr);
    EXPECT_STREQ(card->GetSubline()->GetText(), L"No details");
    card->SetSubline(L"Second line");
    EXPECT_STREQ(card->GetSubline()->GetText(), L"Second line");
    card->SetHeadline(L"Formation");
    EXPECT_STREQ(card->GetHeadline()->GetText(), L"Formation");
    card->SetValue(250);
    EXPECT_STREQ(card->GetValueLabel()->GetText(), L"250");
    // Kinds 1 to 6 name a list entry; 0, 7 and -1 try both sides of that range.
    const struct {
        int32_t kind;
        const wchar_t* text;
    } kinds[] = {{0, L"No kind"}, {7, L"No kind"}, {-1, L"No kind"}, {1, L"Warrior"}, {3, L"Archer"}, {6, L"Rogue"}};
    for (const auto& k : kinds) {
        card->SetKind(k.kind);
        EXPECT_STREQ(card->GetKindLabel()->GetText(), k.text) << k.kind;
    }
    card->SetBody(nullptr);
    EXPECT_EQ(card->GetBody()->GetText(), L"");
}

TEST_F(PopupWindowsDeviceTest, ACardKindMissingFromTheListShowsTheNoKindText)
{
    // The list now ends at kind 2, so kind 3, within 1 to 6 but past its end, must also fall back.
    // The card was built with the former list, yet kind 2 then reads "Guardian": the text is
    // looked up when SetKind is called.
    ASSERT_TRUE(popuptest::LoadPopupTexts({}, {{CPopupPanel8::kKindList, {u"-", u"Warrior", u"Guardian"}}}));
    CPopupPanel8* card = Popup<CPopupPanel8>(8);
    card->SetKind(3);
    EXPECT_STREQ(card->GetKindLabel()->GetText(), L"No kind");
    card->SetKind(2);
    EXPECT_STREQ(card->GetKindLabel()->GetText(), L"Guardian");
}

TEST_F(PopupWindowsDeviceTest, RelayoutAfterBuildingHidesTheCountdownRowAndEndsBelowTheBody)
{
    // Made on the heap: Destroy deletes the card.
    auto* card = new CPopupPanel8();
    ASSERT_EQ(card->Build(), 1);
    EXPECT_EQ(card->GetSize().x, CPopupPanel8::kWidth);
    EXPECT_EQ(card->GetSize().y, CPopupPanel8::kHeight);
    // A countdown that was never started counts as expired, and that is why the layout below hides
    // its row.
    EXPECT_TRUE(card->IsCountdownExpired());
    card->Relayout(1);
    const CUITextView* body = card->GetBody();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(card->GetCountdownCaption()->IsOwnHidden());
    EXPECT_TRUE(card->GetCountdownNumber()->IsOwnHidden());
    // Without the row the card ends 5 pixels below the body, so the height from Build holds only
    // until the first layout.
    EXPECT_EQ(card->GetSize().y, body->GetPosition().y + body->GetSize().y + 5.0f);
    EXPECT_EQ(card->GetSize().x, CPopupPanel8::kWidth);
    card->Destroy();
}

TEST_F(PopupWindowsDeviceTest, ARunningCountdownShowsItsRowCountsDownAndExpires)
{
    CPopupPanel8* card = Popup<CPopupPanel8>(8);
    card->SetBody(L"Hold the gate.");
    // The clock is set by hand: started at 100000 ms for 3 seconds, the countdown ends at 103000.
    // At 101500 there are 1.5 seconds left and the number shows 2; at 103000 exactly it already
    // counts as expired.
    SetAppTimeMs(100000);
    card->StartCountdown(3);
    card->Relayout(1);
    ASSERT_TRUE(card->GetCountdownCaption()->IsVisible() || card->IsOwnHidden());
    // The card itself may be hidden, which makes its children invisible, so the caption's own flag
    // is what tells whether the row is on.
    EXPECT_FALSE(card->GetCountdownCaption()->IsOwnHidden());
    const CUITextView* body = card->GetBody();
    EXPECT_EQ(card->GetCountdownCaption()->GetPosition().y, body->GetPosition().y + body->GetSize().y + 5.0f);
    SetAppTimeMs(101500);
    card->UpdateState();
    EXPECT_EQ(card->GetCountdownNumber()->GetNumber(), 2.0);
    EXPECT_FALSE(card->IsCountdownExpired());
    SetAppTimeMs(103000);
    // This update does the layout too: without another Relayout call the row is gone and the
    // height is back to 5 pixels below the body.
    card->UpdateState();
    EXPECT_TRUE(card->IsCountdownExpired());
    EXPECT_TRUE(card->GetCountdownCaption()->IsOwnHidden());
    EXPECT_EQ(card->GetSize().y, body->GetPosition().y + body->GetSize().y + 5.0f);
}

TEST_F(PopupWindowsDeviceTest, ACardWhoseControlsCannotBeMadeStillBuildsAndBindsEmpty)
{
    auto* card = new CStarvedCard();
    // Build answers 1 and registers the card although every control came back null, so the getters
    // may return null on a built card.
    EXPECT_EQ(card->Build(), 1);
    EXPECT_EQ(card->GetHeadline(), nullptr);
    EXPECT_EQ(card->GetSubline(), nullptr);
    EXPECT_EQ(card->GetValueLabel(), nullptr);
    EXPECT_EQ(card->GetKindLabel(), nullptr);
    EXPECT_EQ(card->GetBody(), nullptr);
    EXPECT_EQ(card->GetCountdownCaption(), nullptr);
    EXPECT_EQ(card->GetCountdownNumber(), nullptr);
    // The setters and the layout pass the missing controls by.
    card->SetHeadline(L"x");
    card->SetSubline(nullptr);
    card->SetValue(1);
    card->SetKind(2);
    card->SetBody(L"y");
    card->Relayout(1);
    const auto* bound = g_UIControllerManager.GetRegistry().Find(CPopupPanel8::kBindingId);
    ASSERT_NE(bound, nullptr);
    // The host's own card is registered under the same id, so this one is the last in the list,
    // not the only one.
    EXPECT_EQ(bound->back().pControl, card);
    card->Destroy();
}

TEST_F(PopupWindowsDeviceTest, PanelsNineAndTwelveAreBuiltHidden)
{
    CPopupPanel9* nine = Popup<CPopupPanel9>(9);
    CPopupPanel12* twelve = Popup<CPopupPanel12>(12);
    for (CUIPanel* panel : {static_cast<CUIPanel*>(nine), static_cast<CUIPanel*>(twelve)}) {
        EXPECT_TRUE(panel->IsOwnHidden());
        EXPECT_EQ(panel->GetSize().x, 300.0f);
        EXPECT_EQ(panel->GetSize().y, 60.0f);
    }
    ASSERT_NE(nine->GetTextView(), nullptr);
    EXPECT_EQ(nine->GetTextView()->GetPosition().x, 5.0f);
    EXPECT_FALSE(nine->GetTextView()->HasStyle(UI_STYLE_MOUSE_TARGET));
    for (int i = 0; i < CPopupPanel12::kLineCount; ++i)
        ASSERT_NE(twelve->GetLine(i), nullptr) << i;
    EXPECT_EQ(twelve->GetLine(CPopupPanel12::kLineCount), nullptr);
}

TEST_F(PopupWindowsDeviceTest, ThePopupsDrawOnTheDevice)
{
    CSkillInfoPopup* skill = Popup<CSkillInfoPopup>(5);
    CStatusValuesPopup* status = Popup<CStatusValuesPopup>(6);
    CCharacterInfoPopup* character = Popup<CCharacterInfoPopup>(7);
    CPopupPanel8* card = Popup<CPopupPanel8>(8);
    CPopupPanel9* nine = Popup<CPopupPanel9>(9);
    CEntryInfoPopup* entry = Popup<CEntryInfoPopup>(10);

    ASSERT_EQ(skill->Fill(kSkill, 45), 1);
    status->GetNumber(0)->SetValue(1234);
    status->GetNumber(2)->SetValue(56);
    // The controller shows one of the first row's two numbers at a time.
    status->GetNumber(1)->SetVisible(false);
    source.characters[42] = Player(12, 2, 45, 60);
    character->SetCharacterId(42);
    // Own rank 1 is below the required 3, so the requirement is drawn in the unmet colour looked
    // for below.
    source.ownByte = 1;
    entry->Fill(kEntry);
    card->SetHeadline(L"Wedge formation");
    card->SetSubline(L"Front line");
    card->SetValue(3);
    card->SetKind(2);
    card->SetBody(L"Holds the road.");
    card->Relayout(0);
    nine->GetTextView()->SetText(L"A scrolling line");
    // The popups are placed and shown by hand (the host shows one at a time); an element with
    // the character popup's kind is the tooltip element, so the panels' update keeps them.
    CUIControl* element = new CUIControl();
    manager.AddChild(element);
    element->Show();
    element->SetPopupKind(7);
    ASSERT_TRUE(element->ShowTooltip(CUIPoint(400, 35)));
    const struct {
        CUIElement* popup;
        float x, y;
    } places[] = {{skill, 8, 60}, {status, 280, 60}, {character, 400, 60}, {entry, 8, 250}, {card, 300, 120},
                  {nine, 330, 380}};
    // SetPosition is called as CUIElement's own, past overrides such as the character popup's,
    // which would add 25 pixels or move the popup back onto the screen. This way each popup is put
    // exactly at its listed point.
    auto placeAll = [&] {
        for (const auto& p : places) {
            p.popup->CUIElement::SetPosition(CUIPoint(p.x, p.y));
            p.popup->Show();
        }
    };
    placeAll();
    Frame();
    // Frame may hide or move popups that no tooltip element serves, so they are placed and shown
    // once more; only drawing follows.
    placeAll();
    // No effect cell serves the skill popup here to give it a time, so the text is written by hand
    // and the label fitted to it.
    skill->GetTimeLabel()->SetText(L"45 s");
    skill->GetTimeLabel()->FitToText();

    Draw();
    const std::vector<uint32_t> px = Draw();
    const std::wstring path = SaveBmp(px, L"popup_windows.bmp");
    std::printf("popup windows frame saved to %ls\n", path.c_str());

    // The cleared frame is grey 0x30 in all three channels. The three distances are added, so 0x38
    // in each gives 24 and still passes for the background, while one step more counts as drawn.
    auto differs = [](S_RGB c) { return std::abs(c.r - 0x30) + std::abs(c.g - 0x30) + std::abs(c.b - 0x30) > 24; };
    // Every popup drew its background over the cleared frame, inside its lower right corner.
    for (const CUIElement* p : std::initializer_list<const CUIElement*>{skill, status, character, entry, card, nine}) {
        const CUIPoint s = p->GetScreenPosition();
        EXPECT_TRUE(differs(At(px, int(s.x + p->GetSize().x - 4), int(s.y + p->GetSize().y - 4))))
            << "no background at " << s.x << "," << s.y;
    }
    // The skill icon: a white star in the middle of violet.
    const CUIImageButton* icon = skill->GetIcon();
    const S_RGB star = At(px, int(icon->GetScreenPosition().x + 20), int(icon->GetScreenPosition().y + 21));
    EXPECT_GT(star.r, 200);
    EXPECT_GT(star.g, 200);
    const S_RGB violet = At(px, int(icon->GetScreenPosition().x + 4), int(icon->GetScreenPosition().y + 4));
    EXPECT_GT(violet.b, violet.g + 40);
    // The skill's name and its gold captions.
    EXPECT_TRUE(AnyPixelIn(px, skill->GetNameLabel(), [](S_RGB c) { return c.r > 200 && c.g > 200 && c.b > 200; }));
    EXPECT_TRUE(AnyPixelIn(px, skill->GetTimeCaption(), [](S_RGB c) { return c.r > 200 && c.g > 170 && c.b < 170; }));
    // The status card's first number, and the character's red class badge (class 2) and level.
    EXPECT_TRUE(AnyPixelIn(px, status->GetNumber(0), [](S_RGB c) { return c.r > 200 && c.g > 200; }));
    const CUIImageButton* badge = character->GetIcon();
    const S_RGB red = At(px, int(badge->GetScreenPosition().x + 4), int(badge->GetScreenPosition().y + 4));
    EXPECT_GT(red.r, red.b + 60);
    EXPECT_TRUE(AnyPixelIn(px, character->GetLevelLabel(), [](S_RGB c) { return c.r > 200 && c.g > 200; }));
    // The life gauge (45 of 60) is filled blue over its first three quarters, dark after.
    const CUIPoint gauge = character->GetGauge(0)->GetScreenPosition();
    // Both samples lie on the same row of the gauge, x 20 in the filled part and x 70 in the empty
    // last quarter, so the fill is what sets them apart.
    const S_RGB filled = At(px, int(gauge.x + 20), int(gauge.y + 3));
    const S_RGB empty = At(px, int(gauge.x + 70), int(gauge.y + 3));
    EXPECT_GT(filled.b, empty.b + 40);
    // The entry popup: green name, red unmet requirement, the gold coin and the blue gem.
    EXPECT_TRUE(AnyPixelIn(px, entry->GetNameLabel(), [](S_RGB c) { return c.g > 200 && c.r < 100; }));
    EXPECT_TRUE(AnyPixelIn(px, entry->GetRequirementLabel(), [](S_RGB c) { return c.r > 200 && c.g < 80; }));
    const CUIPoint panel = entry->GetRequirementPanel()->GetScreenPosition();
    // The icons' row starts 8 pixels under the requirement label, and 20 more reach into the icon;
    // likewise 82 and 182 are the icons' left edges and the added 20 leads inside.
    const float iconY = entry->GetRequirementLabel()->GetSize().y + 8.0f + 20.0f;
    const S_RGB coin = At(px, int(panel.x + 82 + 20), int(panel.y + iconY));
    EXPECT_GT(coin.r, coin.b + 80);
    const S_RGB gem = At(px, int(panel.x + 182 + 20), int(panel.y + iconY));
    EXPECT_GT(gem.b, gem.r + 80);
    // The card's green headline and its white kind (its labels keep the size of their empty
    // texts at building, so the text is looked for to their right).
    const CUIPoint headline = card->GetHeadline()->GetScreenPosition();
    EXPECT_TRUE(AnyPixel(px, int(headline.x), int(headline.y), 100, 14,
                         [](S_RGB c) { return c.g > 200 && c.r < 100; }));
    const CUIPoint kind = card->GetKindLabel()->GetScreenPosition();
    EXPECT_TRUE(AnyPixel(px, int(kind.x), int(kind.y), 60, 14,
                         [](S_RGB c) { return c.r > 200 && c.g > 200 && c.b > 200; }));
}

}  // namespace CALYXO_TEST_FILE
