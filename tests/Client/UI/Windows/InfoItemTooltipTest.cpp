// The item slots of the server prompts (0x4001A and 0x4001F) and the tooltip popup: an item shows
// its tooltip with a record made for its id, a slot without an item hides the popup.
#include "Client/Data/UserOptions.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/InfoPopup/InfoItemTooltip.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Drives ShowInfoItemTooltip against a real CTooltipPopup whose data comes from test doubles.
// CSources is installed as the global tooltip source, builds real item windows and notes the id of
// every record it is asked for, so a test can tell whether a record was made and for which item.
// The popup is reached through g_UIPopupHost, which is why the fixture registers it there. The
// sources must be installed before the popup is created and stay until it is destroyed.
class CRecord : public ITooltipItemRecord {
public:
    explicit CRecord(uint32_t id) : m_uId(id) {}
    uint32_t GetItemId() const override { return m_uId; }
    int32_t GetCategory() const override { return 0; }
    uint32_t GetSkillId() const override { return 0; }
    int32_t GetEquipmentType() const override { return 0; }
    void Load(uint32_t id) override { m_uId = id; }
    // The id is the only state a record has, as the other properties are fixed at 0, so copying it
    // copies the whole record.
    void CopyFrom(const ITooltipItemRecord& other) override { m_uId = other.GetItemId(); }

private:
    uint32_t m_uId;
};

// The least skill window the popup can work with: it is its own window element, and a single child
// control serves as both frame and title label, so none of the getters returns null.
class CSkillWindow : public CUIControl, public ITooltipSkillWindow {
public:
    CSkillWindow()
    {
        m_pFrame = new CUIControl();
        AddChild(m_pFrame);
    }
    CUIElement* GetWindow() override { return this; }
    CUIElement* GetFrame() override { return m_pFrame; }
    CUIElement* GetTitleLabel() override { return m_pFrame; }
    void BuildBody(const ITooltipItemRecord&) override {}

private:
    CUIControl* m_pFrame = nullptr;
};

// Real item windows; records that the test counts.
class CSources : public ITooltipSources {
public:
    std::vector<uint32_t> made;
    ITooltipItemWindow* CreateItemWindow(float size, int32_t title, int32_t id) override
    {
        // The built-in window does the real layout, which gives the size check in the first test
        // something to measure.
        return GetBuiltInTooltipSources().CreateItemWindow(size, title, id);
    }
    // The popup shows items only while its skill window exists.
    ITooltipSkillWindow* CreateSkillWindow(float, int32_t, int32_t) override { return new CSkillWindow(); }
    std::unique_ptr<ITooltipItemRecord> CreateRecord(uint32_t itemId) override
    {
        made.push_back(itemId);
        return std::make_unique<CRecord>(itemId);
    }
    // Nothing is ever worn here; state is written without a check, so callers must pass a valid
    // pointer.
    const ITooltipItemRecord* GetWornItem(int32_t, int32_t* state) override
    {
        *state = 0;
        return nullptr;
    }
    bool HasSkill(uint32_t) override { return false; }
};

class InfoItemTooltipTest : public ::testing::Test {
protected:
    // Creating the popup already asks the sources for a record, so the log is emptied afterwards
    // and a test sees only the records its own calls cause.
    void SetUp() override
    {
        ResetUserOptions();
        m_pPrevSources = SetTooltipSources(&sources);
        popup = new CTooltipPopup();
        ASSERT_EQ(1, popup->Create(CTooltipPopup::kTextSize));
        sources.made.clear();  // the popup's own copy record
        m_pPrevPopup = g_UIPopupHost.SetPopup(CTooltipPopup::kPopupKind, popup);
    }
    // Undoes SetUp in reverse: the popup leaves the host before it is destroyed, and the sources
    // are restored last because they are a member of this fixture.
    void TearDown() override
    {
        g_UIPopupHost.SetPopup(CTooltipPopup::kPopupKind, m_pPrevPopup);
        popup->Destroy();
        SetTooltipSources(m_pPrevSources);
        ResetUserOptions();
    }

    CSources sources;
    CTooltipPopup* popup = nullptr;

private:
    ITooltipSources* m_pPrevSources = nullptr;
    CUIElement* m_pPrevPopup = nullptr;
};

TEST_F(InfoItemTooltipTest, AnItemSlotShowsTheItemAndAnEmptyOneHidesThePopup)
{
    EXPECT_EQ(1, ShowInfoItemTooltip(1, 101));
    EXPECT_FALSE(popup->IsOwnHidden());
    EXPECT_EQ(0, popup->GetKind());
    // The popup's id is 1, not the item id 101, which shows up only in the record made for it.
    EXPECT_EQ(1u, popup->GetId());
    EXPECT_EQ(std::vector<uint32_t>{101}, sources.made);
    EXPECT_GT(popup->GetSize().GetPixelX(), 0.0f);

    EXPECT_EQ(0, ShowInfoItemTooltip(0, 0));
    EXPECT_TRUE(popup->IsOwnHidden());
    EXPECT_EQ(0, ShowInfoItemTooltip(0, -1));
    // The log still holds just 101, so neither 0 nor -1 led to a record.
    EXPECT_EQ(std::vector<uint32_t>{101}, sources.made);
}

TEST_F(InfoItemTooltipTest, WithoutThePopupNothingIsShown)
{
    g_UIPopupHost.SetPopup(CTooltipPopup::kPopupKind, nullptr);
    EXPECT_EQ(0, ShowInfoItemTooltip(1, 101));
    // With no popup registered the call gives up before it makes a record.
    EXPECT_TRUE(sources.made.empty());
    // Puts the host back as SetUp left it, so TearDown starts from the usual state.
    g_UIPopupHost.SetPopup(CTooltipPopup::kPopupKind, popup);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
