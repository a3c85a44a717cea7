// Server prompts on a real window and device under Wine, with the sample UI sheet and a fake
// prompt record: the hub that the game's window links build into the UI manager, hidden when the
// main menu closes as every world entry asks, still puts the next prompt on screen, and a real
// click on its button answers it; the six content windows' layouts (the measuring rules and the
// edge cases of each kind), the commands they hand the hub and the requests that follow. Each
// window's frame is kept as a BMP beside the test program (the paths are printed) and checked at
// its pixels.
#include "Client/Base/EventBus.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UISlotPanel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Windows/GameWindowLinks.h"
#include "Client/UI/Windows/InfoPopup/InfoChoicePopup.h"
#include "Client/UI/Windows/InfoPopup/InfoListPopup.h"
#include "Client/UI/Windows/InfoPopup/InfoPickPopup.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupSource.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupWindow.h"
#include "Client/UI/Windows/InfoPopup/InfoTextPopup.h"
#include "Client/UI/Windows/InfoPopup/InfoValuesPopup.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "MenuTestSupport.h"
#include "../UIDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;

struct S_ENTRY {
    std::wstring text;
    int32_t value;
};

class CPromptSource : public IInfoPopupSource {
public:
    const wchar_t* GetPromptText() override { return prompt.c_str(); }
    const wchar_t* GetChoiceString() override { return hasChoices ? choices.c_str() : nullptr; }
    int32_t TakePendingAnswer() override
    {
        const int32_t a = pending;
        pending = 0;
        return a;
    }
    bool IsNoticeQueueActive() override { return active; }
    void SetNoticeQueueActive(bool on) override { active = on; }
    void AdvanceNoticeQueue() override { ++advances; }
    int32_t GetListKind() override { return listKind; }
    int GetListCount() override { return int(entries.size()); }
    const wchar_t* GetListText(int i) override { return entries[size_t(i)].text.c_str(); }
    int32_t GetListValue(int i, int32_t mask) override
    {
        const int32_t v = entries[size_t(i)].value;
        if (listKind != 3)
            return v;
        return mask == 0xFF00 ? (v >> 8) & 0xFF : (mask == 0xFF ? v & 0xFF : 0);
    }
    int32_t GetValueWord(int k) override { return values[k]; }
    int32_t GetItemCount() override { return itemCount; }
    int32_t GetItemId(int m) override { return m < 6 ? items[m] : 0; }
    int32_t GetItemAmount(int m) override { return m < 6 ? amounts[m] : 0; }

    std::wstring prompt = L"The harbour master waves you over.";
    std::wstring choices;
    bool hasChoices = false;
    int32_t pending = 0;
    bool active = true;
    int advances = 0;
    int32_t listKind = 0;
    std::vector<S_ENTRY> entries;
    int32_t values[8] = {};
    int32_t itemCount = 0;
    int32_t items[6] = {};
    int32_t amounts[6] = {};
};

// The router keeps what each request carries in its parameter word 1 (a text for 0x3C09).
struct S_REQUEST {
    int32_t id;
    TaskPayloadWord value;
    std::wstring text;
};
std::vector<S_REQUEST> s_Requests;
void RecordRequest(const S_TASK_MESSAGE& msg)
{
    const CRequestBlock* block = RequestBlockOf(msg);
    S_REQUEST r{msg.nSubId, block != nullptr ? block->Word(1) : -1, L""};
    if (msg.nSubId == 0x3C09 && block != nullptr && block->Address<wchar_t>(1) != nullptr)
        r.text = block->Address<wchar_t>(1);
    s_Requests.push_back(r);
}

// Tables the content windows read: the reward names, the joined titles, the items (column 0
// the icon, column 2 the count flag) and the order of the table prompt's codes.
bool LoadPromptTables()
{
    using tools::DataCell;
    std::string error;
    auto row = [](int32_t key, std::vector<DataCell> cells) {
        tools::DataRow r;
        r.keys.push_back(key);
        r.cells = std::move(cells);
        return r;
    };
    auto item = [](int32_t icon, int32_t countFlag) {
        std::vector<DataCell> cells(3, DataCell::MakeInt(0));
        cells[0] = DataCell::MakeInt(icon);
        cells[2] = DataCell::MakeInt(countFlag);
        return cells;
    };
    tools::DataTableSpec names, titles, items, order;
    names.rows.push_back(row(7, {DataCell::MakeText(u"Silver")}));
    titles.rows.push_back(row(1, {DataCell::MakeText(u"Harbourmaster"), DataCell::MakeText(u"Guardian")}));
    items.rows.push_back(row(1, item(2, 1)));
    items.rows.push_back(row(2, item(3, 0)));
    items.rows.push_back(row(3, item(5000, 1)));
    order.rows.push_back(row(1, {DataCell::MakeText(u"Urgent")}));
    std::vector<uint8_t> a, b, c, d, master;
    if (!tools::WriteDataTable(names, a, error) || !tools::WriteDataTable(titles, b, error) ||
        !tools::WriteDataTable(items, c, error) || !tools::WriteDataTable(order, d, error))
        return false;
    if (!tools::WriteMasterTable({{0x9E766DBEu, a}, {0xD12EA0A9u, b}, {0x03433C54u, c}, {0xC36D023Fu, d}}, master,
                                 error))
        return false;
    return g_DataTableRegistry.LoadMasterImage(master) == 1;
}

class InfoPopupDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        UIDeviceTestBase::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(LoadTestTable(1, 1500, {}));
        ASSERT_TRUE(LoadTable3({}));
        ASSERT_TRUE(LoadPromptTables());
        s_Requests.clear();
        router.onMessage = &RecordRequest;
        previousSource = SetInfoPopupSource(&source);
        // The UI again with the game's links: the hub is the program's own static window.
        SetUIManagerLinks(&gameLinks);
        manager.BuildUI();
        hub = dynamic_cast<CInfoPopupWindow*>(manager.GetInfoPopup());
        ASSERT_NE(nullptr, hub);
        Frames(2);
    }
    void TearDown() override
    {
        SetInfoPopupSource(previousSource);
        g_EventBus.Clear();
        g_DataTableRegistry.Unload();
        UnloadTextTable1();
        UnloadTextTable3();
        UIDeviceTestBase::TearDown();
    }
    std::vector<uint32_t> Shot(const wchar_t* name)
    {
        Frames(3);
        std::vector<uint32_t> px = ReadBackBuffer();
        const std::wstring path = SaveBmp(px, name);
        std::printf("prompt frame saved to %ls\n", path.c_str());
        return px;
    }
    // The share of an element's pixels that differ from the clear colour.
    static double DrawnShare(const std::vector<uint32_t>& px, const CUIElement* e)
    {
        const CUIPoint p = e->GetScreenPosition();
        const CUIPoint s = e->GetSize();
        int drawn = 0, all = 0;
        for (int y = int(p.y) + 1; y < int(p.y + s.y) - 1; ++y)
            for (int x = int(p.x) + 1; x < int(p.x + s.x) - 1; ++x) {
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
                    continue;
                const S_RGB c = At(px, x, y);
                ++all;
                drawn += (c.r != 0x30 || c.g != 0x30 || c.b != 0x30) ? 1 : 0;
            }
        return all > 0 ? double(drawn) / all : 0.0;
    }

    // Text table 3: "t3:<n>" for each id, the value formats of the value sheet, and overrides.
    static bool LoadTable3(const std::vector<std::pair<int, std::u16string>>& overrides)
    {
        std::vector<std::u16string> texts(1500);
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = U16("t3:" + std::to_string(i));
        texts[1281] = u"%d";
        texts[1282] = u"%d (%s)";
        texts[1412] = u"%d days";
        for (const auto& o : overrides)
            texts[size_t(o.first)] = o.second;
        return LoadTextTableImage(3, tools::WriteTextTable(tools::MakeTextTableSpec(3, texts)));
    }
    // Shows content kind 1..6 through its event and returns it (null when not shown).
    template <class T> T* Open(int kind)
    {
        static const S_EVENT_ID kEvents[7] = {{},
                                              kEventPromptDialog1,
                                              kEventPromptDialog2,
                                              kEventPromptDialog3,
                                              kEventPromptDialog4,
                                              kEventPromptDialog5,
                                              kEventPromptDialog6};
        g_EventBus.Fire(kEvents[kind], 0);
        Frames(2);
        return dynamic_cast<T*>(hub->GetCurrentPrompt());
    }
    static float Width(const CUIElement* e) { return e->GetSize().GetPixelX(); }
    static bool IsCentred(const CUIElement* e)
    {
        const CUIPoint p = e->GetScreenPosition();
        return std::abs(p.x + 0.5f * e->GetSize().x - 0.5f * kWidth) <= 1.0f &&
               std::abs(p.y + 0.5f * e->GetSize().y - 0.5f * kHeight) <= 1.0f;
    }
    static bool Near(S_RGB c, int r, int g, int b)
    {
        return std::abs(c.r - r) <= 24 && std::abs(c.g - g) <= 24 && std::abs(c.b - b) <= 24;
    }

    CPromptSource source;
    IInfoPopupSource* previousSource = nullptr;
    CGameWindowLinks gameLinks;
    CInfoPopupWindow* hub = nullptr;
    CTaskProbe router{kTaskRequestRouter};
};

TEST_F(InfoPopupDeviceTest, APromptAfterTheMainMenuClosedIsDrawnAndItsButtonAnswersAClick)
{
    // What a world entry sends the UI manager when no HUD exists: the hub is hidden with it.
    manager.HandleMessage(S_TASK_MESSAGE(kTaskUIManager, TASK_KIND_DATA, UI_CMD_CLOSE_MAIN_MENU, 1));
    ASSERT_TRUE(hub->IsOwnHidden());

    g_EventBus.Fire(kEventPromptMessage, 0);
    auto* box = dynamic_cast<CUIMessageBox*>(hub->GetCurrentPrompt());
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(box->IsVisible()) << "the prompt is built but hidden with its hub";
    std::vector<uint32_t> px = Shot(L"prompt_plain.bmp");
    EXPECT_GT(DrawnShare(px, box), 0.9) << "the plain prompt's box is not drawn";
    CUITextButton* ok = box->GetButton(0);
    ASSERT_NE(nullptr, ok);
    source.active = true;
    EXPECT_GT(DrawnShare(px, ok), 0.9) << "the prompt's OK button is not drawn";

    // A real click on OK closes the box and lets the queue go on.
    ASSERT_EQ(RunXdotool(L"version"), 0) << "xdotool could not be run";
    for (int attempt = 0; attempt < 2 && hub->GetCurrentPrompt() != nullptr; ++attempt)
        ClickAt(ScreenPoint(ok, 0.5f * ok->GetSize().x, 0.5f * ok->GetSize().y));
    EXPECT_EQ(nullptr, hub->GetCurrentPrompt()) << "the click on OK did not answer the prompt";
    EXPECT_EQ(1, source.advances);

    // The choice box that comes next is drawn as well.
    source.prompt = L"Will you help unload the boat?";
    source.choices = L"Yes|Not now";
    source.hasChoices = true;
    s_Requests.clear();
    g_EventBus.Fire(kEventPromptChoices, 0);
    box = dynamic_cast<CUIMessageBox*>(hub->GetCurrentPrompt());
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(2, box->GetButtonCount());
    px = Shot(L"prompt_choice.bmp");
    EXPECT_GT(DrawnShare(px, box->GetButton(0)), 0.9) << "the choice box's first button is not drawn";
    EXPECT_GT(DrawnShare(px, box->GetButton(1)), 0.9) << "the choice box's second button is not drawn";
}

TEST_F(InfoPopupDeviceTest, LayoutsFollowTheMeasuringRules)
{
    // A prompt wider than 280 pixels wraps at 294: the block never passes 294 + 60.
    source.prompt = L"A prompt long enough to pass two hundred and eighty pixels on one line of the view.";
    ASSERT_GT(CInfoPopupContent::TextWidth(source.prompt.c_str()), 280);
    EXPECT_EQ(294, CInfoPopupContent::PromptBlock(source.prompt.c_str()));
    source.choices = L"a|b";
    source.hasChoices = true;
    auto* choice = Open<CInfoChoicePopup>(1);
    ASSERT_NE(nullptr, choice);
    EXPECT_EQ(354.0f, Width(choice));
    EXPECT_EQ(294, choice->GetPromptView()->GetClientWidth());
    // No choice wider than 140 pixels: the buttons are 180 wide, the Cancel button too.
    ASSERT_EQ(2, choice->GetChoiceCount());
    EXPECT_EQ(180.0f, Width(choice->GetChoiceButton(0)));
    EXPECT_EQ(180.0f, Width(choice->GetCancelButton()));
    EXPECT_TRUE(IsCentred(choice));

    // Kind 2 is always 354 wide (its edit row decides), whatever the prompt; kind 3 is 228 wide
    // with a short prompt.
    struct S_CASE {
        int kind;
        const wchar_t* prompt;
        float width;
    };
    const S_CASE cases[] = {{2, L"Short?", 354.0f}, {2, source.prompt.c_str(), 354.0f}, {3, L"Short?", 228.0f}};
    const std::wstring longPrompt = source.prompt;
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.kind);
        source.prompt = c.prompt == longPrompt.c_str() ? longPrompt : c.prompt;
        auto* entry = Open<CInfoTextPopup>(c.kind);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(c.width, Width(entry));
        EXPECT_FALSE(entry->GetOkButton()->IsDisabled()) << "OK starts enabled";
        EXPECT_TRUE(IsCentred(entry));
    }
}

TEST_F(InfoPopupDeviceTest, TheTableKeepsItsHeaderWidthsAndRefusesAnUnknownListKind)
{
    source.prompt = L"Pick one.";
    // A header wider than its entries keeps the header's width; an empty list still shows the
    // headers and an empty list.
    LoadTable3({{830, u"A very wide header for all the names"}});
    source.listKind = 0;
    source.entries = {{L"ab", 0}};
    ASSERT_GT(CInfoPopupContent::TextWidth(L"A very wide header for all the names"), 10 * 14);
    auto* list = Open<CInfoListPopup>(4);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(CInfoPopupContent::TextWidth(L"A very wide header for all the names"), list->GetColumnWidth(0));
    EXPECT_EQ(std::max(2 * 14, CInfoPopupContent::TextWidth(L"t3:1008")), list->GetColumnWidth(1));
    EXPECT_EQ(1, list->GetListView()->GetItemCount());
    source.entries.clear();
    list = Open<CInfoListPopup>(4);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(0, list->GetListView()->GetItemCount());
    EXPECT_EQ(CInfoPopupContent::TextWidth(L"A very wide header for all the names"), list->GetColumnWidth(0));
    // List kinds 1 (one button, the queue's flag cleared) and 2 (OK and Cancel, the flag set).
    source.active = true;
    source.listKind = 1;
    list = Open<CInfoListPopup>(4);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(nullptr, list->GetCancelButton());
    EXPECT_FALSE(source.active);
    source.listKind = 2;
    list = Open<CInfoListPopup>(4);
    ASSERT_NE(nullptr, list);
    EXPECT_NE(nullptr, list->GetCancelButton());
    EXPECT_TRUE(source.active);
    // A list kind outside the four rows of the column table: the prompt is not shown.
    for (int32_t kind : {-1, 4, 255}) {
        source.listKind = kind;
        EXPECT_EQ(nullptr, Open<CInfoListPopup>(4)) << kind;
    }
}

// Keeps the quads the renderer is asked for, instead of the device.
class CQuadRecorder : public IUIDrawRecorder {
public:
    void OnQuad(const S_UI_QUAD& q) override { quads.push_back(q); }
    void OnTriangle(const float (&)[6], const CColor32 (&)[3]) override {}
    void OnScissor(bool, const S_UI_CLIP_RECT&) override {}
    std::vector<S_UI_QUAD> quads;
};

// The table's row frames stand between its row insets, 6 pixels from the list's left edge and 24
// from its right (the scroll bar's side), not across the list's full width.
TEST_F(InfoPopupDeviceTest, TheTablesRowFramesStandBetweenTheRowInsets)
{
    source.prompt = L"Pick one.";
    source.listKind = 0;
    source.entries = {{L"Mend", 1}, {L"Carry", 2}};
    auto* list = Open<CInfoListPopup>(4);
    ASSERT_NE(nullptr, list);
    CUIListView* view = list->GetListView();
    view->SetSelection(0, 0, false);
    // The selection frame's quads are the ones a draw with the frame adds to one without it.
    CQuadRecorder plain, framed;
    IUIDrawRecorder* previous = g_UIRenderer.SetRecorder(&plain);
    view->SetControlStateBits(UI_LIST_NO_SELECTION_FRAME, true);
    view->Draw();
    g_UIRenderer.SetRecorder(&framed);
    view->SetControlStateBits(UI_LIST_NO_SELECTION_FRAME, false);
    view->Draw();
    g_UIRenderer.SetRecorder(previous);
    ASSERT_GT(framed.quads.size(), plain.quads.size());
    const size_t added = framed.quads.size() - plain.quads.size();
    size_t first = 0;
    while (first < plain.quads.size() && framed.quads[first].fLeft == plain.quads[first].fLeft &&
           framed.quads[first].fTop == plain.quads[first].fTop &&
           framed.quads[first].fRight == plain.quads[first].fRight &&
           framed.quads[first].fBottom == plain.quads[first].fBottom)
        ++first;
    float left = 1e9f, right = -1e9f;
    for (size_t i = first; i < first + added; ++i) {
        left = std::min(left, framed.quads[i].fLeft);
        right = std::max(right, framed.quads[i].fRight);
    }
    const float x = view->GetScreenPosition().GetPixelX();
    const float w = view->GetSize().GetPixelX();
    EXPECT_NEAR(x + 6.0f, left, 1.0f);
    EXPECT_NEAR(x + w - 24.0f, right, 1.0f);
}

TEST_F(InfoPopupDeviceTest, TheValueSheetLeavesLongLinesEmptyAndWidensForHiddenLines)
{
    source.prompt = L"Your reward.";
    // Value 1 set and no row for the key value 0: the row of caption 1072 with an empty value.
    source.values[1] = 5;
    auto* sheet = Open<CInfoValuesPopup>(5);
    ASSERT_NE(nullptr, sheet);
    ASSERT_EQ(1, sheet->GetShownRowCount());
    EXPECT_EQ(std::wstring(L"t3:1072"), sheet->GetRowCaption(0)->GetText());
    EXPECT_EQ(std::wstring(L""), sheet->GetRowValue(0)->GetText());
    const float narrow = Width(sheet);
    EXPECT_EQ(228.0f, narrow);
    // With the reward's row the line is "5 (Silver)".
    source.values[0] = 7;
    sheet = Open<CInfoValuesPopup>(5);
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(std::wstring(L"5 (Silver)"), sheet->GetRowValue(0)->GetText());
    // Line 6 joins at most seven characters of each title column.
    source.values[5] = 1;
    source.values[6] = 3;
    std::wstring lines[CInfoValuesPopup::kLines];
    CInfoValuesPopup::MakeLines(source, lines);
    EXPECT_EQ(std::wstring(L"3 (HarbourGuardia)"), lines[6]);
    // A line of 32 characters or more is left empty rather than cut; lines 0, 5 and 7 are never
    // shown but widen the window.
    LoadTable3({{1281, u"A value line much too long to fit %d"}});
    source.values[0] = 0;
    source.values[5] = 0;
    source.values[6] = 0;
    source.values[3] = 9;
    CInfoValuesPopup::MakeLines(source, lines);
    EXPECT_EQ(std::wstring(L""), lines[3]);
    LoadTable3({{1281, u"Twenty-four wide %d"}});
    source.values[3] = 0;
    source.values[7] = 123456;
    sheet = Open<CInfoValuesPopup>(5);
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(1, sheet->GetShownRowCount());
    const int hidden = CInfoPopupContent::TextWidth(L"Twenty-four wide 123456");
    EXPECT_EQ(float(CInfoPopupContent::WindowWidth(hidden + 140)), Width(sheet));
    EXPECT_GT(Width(sheet), narrow);
}

TEST_F(InfoPopupDeviceTest, ItemCountsAreHeldToSixAndAPickWithoutItemsIsNotShown)
{
    source.prompt = L"Take one.";
    // Kind 6 with no items is not shown at all.
    source.itemCount = 0;
    EXPECT_EQ(nullptr, Open<CInfoPickPopup>(6));
    // A count above six sizes six slots in both kinds.
    source.itemCount = 9;
    source.items[0] = 1;
    source.items[1] = 3;
    source.amounts[0] = 4;
    auto* pick = Open<CInfoPickPopup>(6);
    ASSERT_NE(nullptr, pick);
    EXPECT_EQ(6, pick->GetSlotCount());
    EXPECT_EQ(6 * 44 - 2, int(Width(pick->GetSlotPanel())));
    // Item 1's icon is image 2 + 414 with its count; item 3 names an icon outside the image
    // table: the empty image.
    CUISlot* first = pick->GetSlotPanel()->GetCell(0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(g_UIImageTable.GetImage(416).nTextureId, first->GetButton()->GetIcon().nTextureId);
    EXPECT_EQ(4, first->GetButton()->GetCount());
    EXPECT_EQ(1, first->GetEntry());
    EXPECT_LT(pick->GetSlotPanel()->GetCell(1)->GetButton()->GetIcon().nTextureId, 0);
    source.itemCount = 9;
    auto* sheet = Open<CInfoValuesPopup>(5);
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(6, sheet->GetSlotCount());
}

TEST_F(InfoPopupDeviceTest, AColourIndexPastThePaletteDrawsInTheViewsTextColour)
{
    ASSERT_LT(CUITextView::GetPaletteSize(), 99);
    source.prompt = std::wstring(L"Look ") + wchar_t(27) + L"h99here";
    auto* entry = Open<CInfoTextPopup>(2);
    ASSERT_NE(nullptr, entry);
    CUITextView* view = entry->GetPromptView();
    bool found = false;
    for (const S_UI_TEXT_SEGMENT& seg : view->GetSegments())
        if (seg.nColour == 99) {
            found = true;
            EXPECT_EQ(view->GetTextColour().ToArgb(), view->GetSegmentColour(seg).ToArgb());
        }
    EXPECT_TRUE(found) << "the marked segment is missing";
}

TEST_F(InfoPopupDeviceTest, ContentWindowsHandTheirAnswersToTheHub)
{
    source.prompt = L"Answer.";
    // Kind 2: OK is disabled exactly while the text is empty; OK sends the text.
    auto* text = Open<CInfoTextPopup>(2);
    ASSERT_NE(nullptr, text);
    CUIEditBox* edit = text->GetEditBox();
    edit->SetEditText(L"ok");
    edit->SetEditText(L"");
    EXPECT_TRUE(text->GetOkButton()->IsDisabled());
    edit->SetEditText(L"ok");
    EXPECT_FALSE(text->GetOkButton()->IsDisabled());
    text->GetOkButton()->FireNotify(UI_BUTTON_NOTIFY_CLICK);
    ASSERT_EQ(1u, s_Requests.size());
    EXPECT_EQ(0x3C09, s_Requests[0].id);
    EXPECT_EQ(std::wstring(L"ok"), s_Requests[0].text);
    EXPECT_EQ(nullptr, hub->GetCurrentPrompt());

    // Kind 3: the number is sent as it stands.
    auto* number = Open<CInfoNumberPopup>(3);
    ASSERT_NE(nullptr, number);
    static_cast<CUINumberEditBox*>(number->GetEditBox())->SetInt(42);
    number->GetOkButton()->FireNotify(UI_BUTTON_NOTIFY_CLICK);
    ASSERT_EQ(2u, s_Requests.size());
    EXPECT_EQ(0x3C0A, s_Requests[1].id);
    EXPECT_EQ(42, s_Requests[1].value);

    // Kind 4 of list kind 3: the chosen row's value (its code) + 1.
    source.listKind = 3;
    source.entries = {{L"Mend", 0x0701}, {L"Carry", 0x0B01}};
    auto* list = Open<CInfoListPopup>(4);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(std::wstring(L"Urgent"), CInfoListPopup::ValueText(3, 1));
    list->GetListView()->SetSelection(1, 0, false);
    list->GetOkButton()->FireNotify(UI_BUTTON_NOTIFY_CLICK);
    ASSERT_EQ(3u, s_Requests.size());
    EXPECT_EQ(0x3C26, s_Requests[2].id);
    EXPECT_EQ(11 + 1, s_Requests[2].value);

    // Kind 6: OK waits for a selection, then sends the slot + 1.
    source.itemCount = 2;
    source.items[0] = 1;
    source.items[1] = 2;
    auto* pick = Open<CInfoPickPopup>(6);
    ASSERT_NE(nullptr, pick);
    EXPECT_TRUE(pick->GetOkButton()->IsDisabled());
    pick->GetSlotPanel()->SelectCell(1);
    EXPECT_FALSE(pick->GetOkButton()->IsDisabled());
    pick->GetOkButton()->FireNotify(UI_BUTTON_NOTIFY_CLICK);
    ASSERT_EQ(4u, s_Requests.size());
    EXPECT_EQ(0x3C2A, s_Requests[3].id);
    EXPECT_EQ(2, s_Requests[3].value);

    // Kind 1: a choice sends its index + 1.
    source.choices = L"left|right";
    source.hasChoices = true;
    auto* choice = Open<CInfoChoicePopup>(1);
    ASSERT_NE(nullptr, choice);
    choice->GetChoiceButton(1)->FireNotify(UI_BUTTON_NOTIFY_CLICK);
    ASSERT_EQ(5u, s_Requests.size());
    EXPECT_EQ(0x3C08, s_Requests[4].id);
    EXPECT_EQ(2, s_Requests[4].value);

    // The window's own cancel (notification 13) reaches the hub only while the queue is active.
    source.pending = 7;
    source.active = false;
    choice = Open<CInfoChoicePopup>(1);
    ASSERT_NE(nullptr, choice);
    choice->FireNotify(13);
    EXPECT_EQ(5u, s_Requests.size());
    EXPECT_EQ(choice, hub->GetCurrentPrompt());
    source.active = true;
    choice->FireNotify(13);
    ASSERT_EQ(6u, s_Requests.size());
    EXPECT_EQ(0x3C0E, s_Requests[5].id);
    EXPECT_EQ(7, s_Requests[5].value);
    EXPECT_EQ(nullptr, hub->GetCurrentPrompt());

    // Kinds 0 to 2 answer with the chosen entry's value as well (the source's row value of these
    // kinds is 0: it only colours the rows).
    for (int32_t kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        s_Requests.clear();
        source.listKind = kind;
        source.entries = {{L"North", 4}, {L"South", 9}};
        auto* table = Open<CInfoListPopup>(4);
        ASSERT_NE(nullptr, table);
        table->GetListView()->SetSelection(1, 0, false);
        table->GetOkButton()->FireNotify(UI_BUTTON_NOTIFY_CLICK);
        ASSERT_EQ(1u, s_Requests.size());
        EXPECT_EQ(0x3C26, s_Requests[0].id);
        EXPECT_EQ(9 + 1, s_Requests[0].value);
    }
}

TEST_F(InfoPopupDeviceTest, EachContentWindowIsDrawnWithItsTitlePromptControlsAndIcons)
{
    source.prompt = L"The harbour master asks.";
    source.choices = L"Yes|No";
    source.hasChoices = true;
    source.listKind = 3;
    source.entries = {{L"Mend the pier", 0x0701}, {L"Carry crates", 0x0B01}};
    source.values[0] = 7;
    source.values[1] = 5;
    source.values[2] = 2;
    source.itemCount = 2;
    source.items[0] = 1;
    source.items[1] = 2;
    source.amounts[0] = 3;
    const wchar_t* names[7] = {nullptr,
                               L"prompt_choice_list.bmp",
                               L"prompt_text.bmp",
                               L"prompt_number.bmp",
                               L"prompt_table.bmp",
                               L"prompt_values.bmp",
                               L"prompt_pick.bmp"};
    for (int kind = 1; kind <= 6; ++kind) {
        SCOPED_TRACE(kind);
        auto* window = Open<CInfoPopupContent>(kind);
        ASSERT_NE(nullptr, window);
        EXPECT_TRUE(IsCentred(window));
        const std::vector<uint32_t> px = Shot(names[kind]);
        EXPECT_GT(DrawnShare(px, window), 0.9) << "the window's frame is not drawn";
        EXPECT_GT(DrawnShare(px, window->GetPromptView()), 0.9) << "the prompt's view is not drawn";
        const CUIPoint p = window->GetScreenPosition();
        if (kind >= 2) {
            // The title bar's gold face (skin 144) at its middle, left of the centred title.
            const float barY = kind <= 3 ? window->GetPromptView()->GetPosition().GetPixelY() +
                                               window->GetPromptView()->GetSize().GetPixelY() + 6.0f
                                         : 14.0f;
            const S_RGB bar = At(px, int(p.x + 20.0f), int(p.y + barY + 11.0f));
            EXPECT_TRUE(bar.r > 120 && bar.r > bar.b + 40) << "no title bar: " << bar.r << "," << bar.g << "," << bar.b;
        }
        if (kind == 6) {
            // The first slot's green gem (item icon 2 = image 416) at the middle of its button.
            const CUIElement* button = static_cast<CInfoPickPopup*>(window)->GetSlotPanel()->GetCell(0)->GetButton();
            const CUIPoint b = button->GetScreenPosition();
            EXPECT_TRUE(Near(At(px, int(b.x + 20.0f), int(b.y + 20.0f)), 60, 200, 90)) << "no item icon in the pick";
        }
        if (kind == 5) {
            const CUIElement* slot = static_cast<CInfoValuesPopup*>(window)->GetSlot(0)->GetButton();
            const CUIPoint b = slot->GetScreenPosition();
            EXPECT_TRUE(Near(At(px, int(b.x + 20.0f), int(b.y + 20.0f)), 60, 200, 90)) << "no item icon on the sheet";
        }
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
