// The match controller with the real hub and controls the test registers under its binding ids:
// the remaining time, the score gauges, the message line's timer and ring, the result picture and
// music, the side texts and the bindings that no control of this program fills.
#include "MatchTestSupport.h"

#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/Net/Handlers/Matches/MatchWindows.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "tools/DataWriters/Tables/UITableWriter.h"
#include "../../UIDrawTestSupport.h"

namespace CALYXO_TEST_FILE {

namespace {

TEST_F(MatchControllerTest, TheRemainingTimeIsShownInWholeMinutesRoundedUp)
{
    auto* label = controls.Bind(M::Binding(0x01), new CUINumberLabel());
    // Label and gauge share one binding id, so a single CMD_TIME has to fill both.
    auto* gauge = controls.Bind(M::Binding(0x01), new CUIGauge());
    // A started minute counts as a whole one: 61 s is 1.02 minutes and shows 2, while exactly 60 s
    // shows 1. Half a second still shows 1, and only 0 shows 0.
    const struct { float seconds; int32_t minutes; } cases[] = {{61.0f, 2}, {60.0f, 1}, {0.5f, 1}, {0.0f, 0}, {600.0f, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        source.remaining = c.seconds;
        Command(M::CMD_TIME);
        EXPECT_EQ(std::to_wstring(c.minutes), label->GetText());
        EXPECT_FLOAT_EQ(static_cast<float>(c.minutes), gauge->GetValue());
        // The gauge's full length is fixed at 15 minutes, whatever time remains.
        EXPECT_FLOAT_EQ(15.0f, gauge->GetMaximum());
    }
}

TEST_F(MatchControllerTest, AControlIsFilledAsSoonAsItIsBound)
{
    // The time is set before the control is bound and no command follows, so the text can only
    // come from the binding itself.
    source.remaining = 61.0f;
    auto* label = controls.Bind(M::Binding(0x01), new CUINumberLabel());
    EXPECT_EQ(std::wstring(L"2"), label->GetText());
}

TEST_F(MatchControllerTest, TheFrameUpdateRefreshesTheTimeOnlyWhenTheMinuteChanges)
{
    auto* label = controls.Bind(M::Binding(0x01), new CUINumberLabel());
    source.remaining = 61.0f;
    Frame(0.0f);
    EXPECT_EQ(std::wstring(L"2"), label->GetText());
    // A marker text that the controller would never write. It survives the step from 61 to 60.5 s,
    // since both round up to 2 minutes, and is replaced at 60.0 s, when the minute becomes 1.
    label->SetText(L"kept");
    source.remaining = 60.5f;
    Frame(0.0f);
    EXPECT_EQ(std::wstring(L"kept"), label->GetText());
    source.remaining = 60.0f;
    Frame(0.0f);
    EXPECT_EQ(std::wstring(L"1"), label->GetText());
}

TEST_F(MatchControllerTest, WithBothScoresZeroTheGaugesShowOneOfTwoAndZeroOfOne)
{
    auto* both = controls.Bind(M::Binding(0x06), new CUIGauge());
    auto* side1 = controls.Bind(M::Binding(0x04), new CUIGauge());
    auto* side2 = controls.Bind(M::Binding(0x05), new CUIGauge());
    // With no points the sum would give a maximum of 0. The shared gauge shows 1 of 2 instead, an
    // even split, and the side gauges 0 of 1.
    Command(M::CMD_SCORES);
    EXPECT_FLOAT_EQ(1.0f, both->GetValue());
    EXPECT_FLOAT_EQ(2.0f, both->GetMaximum());
    for (CUIGauge* g : {side1, side2}) {
        EXPECT_FLOAT_EQ(0.0f, g->GetValue());
        EXPECT_FLOAT_EQ(1.0f, g->GetMaximum());
    }
    source.sides[0].nScore = 3;
    source.sides[1].nScore = 1;
    // The maximum is now the sum of both scores, 3 + 1 = 4. The shared gauge shows side 1's part,
    // 3 of 4, and side 2's gauge shows 1 of 4.
    Command(M::CMD_SCORES);
    EXPECT_FLOAT_EQ(3.0f, both->GetValue());
    EXPECT_FLOAT_EQ(4.0f, both->GetMaximum());
    EXPECT_FLOAT_EQ(1.0f, side2->GetValue());
    EXPECT_FLOAT_EQ(4.0f, side2->GetMaximum());
}

// The score gauge's own skin follows side 2 and the skin it fills from follows side 1.
TEST_F(MatchControllerTest, TheScoreGaugeTakesOneSkinBySideTwoAndItsFillBySideOne)
{
    // Skins 0..229 whose first piece is their own number.
    uitest::CMemoryFiles files;
    std::vector<tools::S_UI_IMAGE_ENTRY> images;
    std::vector<std::vector<int32_t>> skins;
    for (int32_t k = 0; k < 230; ++k) {
        images.push_back({0x300, 0, static_cast<uint16_t>(k * 4), 0, 4, 4});
        // Only the first piece is set, and it equals the skin's index. Reading `anPieces[0]` back
        // from the gauge therefore tells which skin was chosen.
        skins.push_back({k, -1, -1, -1, -1, -1, -1, -1, -1});
    }
    files.files[UI_FILE_IMAGE_LIST] = tools::BuildUIImageList(images);
    files.files[UI_FILE_FRAME_SKINS] = tools::BuildUIFrameSkins(skins);
    ASSERT_TRUE(g_UIImageTable.Load(&files));
    auto* gauge = controls.Bind(M::Binding(0x06), new CUIGauge());
    // In modes 0 and 1 the side ids 1, 2, 3 and 4 stand for skins 224, 220, 225 and 221, in either
    // role. Sides 2 and 3 in mode 1 thus give fill 220 and own skin 225. Mode 2 has skins of its
    // own: 201 for side 1 as the fill and 210 for side 2 as the gauge's own.
    const struct { int32_t mode, side1, side2, own, fill; } cases[] = {
        {2, 1, 2, 210, 201}, {1, 2, 3, 225, 220}, {1, 4, 1, 224, 221}, {0, 3, 4, 221, 225},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.side1 * 10 + c.side2);
        source.mode = c.mode;
        source.sides[0].nId = c.side1;
        source.sides[1].nId = c.side2;
        Command(M::CMD_SCORES);
        EXPECT_EQ(c.own, gauge->GetBackgroundSkin().anPieces[0]);
        EXPECT_EQ(c.fill, gauge->GetFrameSkin().anPieces[0]);
    }
    // The image table is global, so it is emptied again to keep these numbered skins out of later
    // tests.
    g_UIImageTable.Clear();
}

TEST_F(MatchControllerTest, ASecondMessageCutsTheTimerToThreeOrRestartsItAtFive)
{
    // The first message finds an empty queue, so it is shown at once and gets the full 5 s.
    controller->QueueMessage(1, 1);
    EXPECT_FLOAT_EQ(5.0f, controller->GetMessageTimer());
    ASSERT_EQ(1u, Infos().size());
    EXPECT_EQ(std::wstring(L"Gate taken"), Infos()[0]);
    // 4 s left: the second message cuts the first to 3 s.
    Frame(1.0f);
    controller->QueueMessage(0, 8);
    EXPECT_FLOAT_EQ(3.0f, controller->GetMessageTimer());
    // 2 s left: a third message puts 5 s back and shows nothing at once.
    Frame(1.0f);
    controller->QueueMessage(0, 9);
    EXPECT_FLOAT_EQ(5.0f, controller->GetMessageTimer());
    EXPECT_EQ(1u, Infos().size());
    // The head's time runs out: the next message is shown, with 3 s while three or more are queued... here two.
    Frame(5.5f);
    EXPECT_EQ(2, controller->GetMessages().Count());
    EXPECT_FLOAT_EQ(5.0f, controller->GetMessageTimer());
    ASSERT_EQ(2u, Infos().size());
    EXPECT_EQ(std::wstring(L"event 8"), Infos()[1]);
}

TEST_F(MatchControllerTest, TheSeventeenthMessageDropsTheOldest)
{
    // Codes 8 to 18 make 11 messages and the second loop adds 6 more, 17 in all. The queue holds
    // 16, so the first code 8 is dropped and 9 becomes the head.
    for (int32_t code = 8; code <= 18; ++code)
        controller->QueueMessage(0, code);
    for (int32_t i = 0; i < 6; ++i)
        controller->QueueMessage(0, 8 + i);
    EXPECT_EQ(16, controller->GetMessages().Count());
    EXPECT_EQ(9, controller->GetMessages().Head().nValue);
}

TEST_F(MatchControllerTest, AMessageWhoseRowHasAnEmptyTextIsNotQueued)
{
    const struct { int32_t type; int32_t value; int count; } cases[] = {
        {1, 2, 0},  // row present, text empty
        {1, 9, 1},  // no row: queued, shows nothing
        {4, 1, 0},  // column 3 empty
        {3, 1, 1},  // column 2 "Tower lost"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.value);
        // `Activate` empties the queue, so each count belongs to one case only; the third case
        // expects 0 right after one that left a message.
        controller->Activate();
        controller->QueueMessage(c.type, c.value);
        EXPECT_EQ(c.count, controller->GetMessages().Count());
    }
}

TEST_F(MatchControllerTest, TheMessageLineFadesOverTheLastTwoSeconds)
{
    auto* line = controls.Bind(M::Binding(0x0A), new CUILabel());
    // The command's word becomes the value of a type 3 message, so this one shows the text of row
    // 1 for that type.
    Command(M::CMD_QUEUE_3, 1);
    EXPECT_TRUE(line->IsVisible());
    EXPECT_EQ(std::wstring(L"Tower lost"), line->GetText());
    EXPECT_EQ(255, line->GetTextColour().a);
    Frame(4.0f);
    // 1 s left: 255 - 1 x 127.5.
    EXPECT_EQ(127, line->GetTextColour().a);
    // This passes the remaining 1 s. No other message is waiting, so the line is hidden.
    Frame(1.5f);
    EXPECT_FALSE(line->IsVisible());
}

TEST_F(MatchControllerTest, ResultKindAndOwnSideChooseThePictureAndTheMusic)
{
    // Kind 3 gives image 1860 to side 1 and image 1861 to side 2, while own sides 3 and 4 get
    // nothing. Kinds 5 and 8 have pictures of their own and use the locked music call. Kinds 1 and
    // 9 do nothing. The lists also fix the order, picture before music.
    const struct { int32_t kind; int32_t own; std::vector<std::string> calls; } cases[] = {
        {3, 1, {"image 1860", "music 48"}}, {7, 1, {"image 1860", "music 48"}}, {4, 2, {"image 1860", "music 48"}},
        {3, 2, {"image 1861", "music 49"}}, {6, 1, {"image 1861", "music 49"}},
        {5, 1, {"image 1862", "locked music 50"}}, {8, 2, {"image 1863", "locked music 50"}},
        {3, 3, {}}, {3, 4, {}}, {1, 1, {}}, {9, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.own);
        source.calls.clear();
        source.resultKind = c.kind;
        source.ownSide = c.own;
        Command(M::CMD_RESULT);
        EXPECT_EQ(c.calls, source.calls);
    }
}

TEST_F(MatchControllerTest, TheStartBannerNeedsStartValueOneAndStateTwo)
{
    // One case fulfils both conditions and each of the others breaks exactly one, so neither
    // condition can be dropped unnoticed.
    const struct { int32_t start; int32_t state; bool shown; } cases[] = {{1, 2, true}, {0, 2, false}, {1, 3, false}, {1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start * 10 + c.state);
        source.calls.clear();
        services.sounds.clear();
        source.startValue = c.start;
        source.state = c.state;
        Command(M::CMD_PHASE);
        EXPECT_EQ(c.shown ? std::vector<std::string>{"image 1864"} : std::vector<std::string>{}, source.calls);
        // Only sound 906 is counted, so other sounds played by the phase command do not disturb
        // the check.
        EXPECT_EQ(c.shown ? 1 : 0, static_cast<int>(std::count(services.sounds.begin(), services.sounds.end(), 906)));
    }
}

TEST_F(MatchControllerTest, TheResultTextsFollowTheKindAndTheResultRow)
{
    auto* own = controls.Bind(M::Binding(0x35), new CUILabel());
    auto* winner = controls.Bind(M::Binding(0x36), new CUILabel());
    // The key selects the row that supplies texts such as "Side one wins". The row is used for
    // kinds 3 and 4; the other kinds listed here take their texts from table 3.
    source.resultKey = 5;
    const struct { int32_t kind; int32_t ownSide; std::wstring own; std::wstring winner; } cases[] = {
        {1, 1, L"t3:453 t3:513", L"t3:513"},
        {3, 1, L"t3:453 Side one wins", L"t3:515 Red"},
        {4, 2, L"t3:453 Side two loses", L"t3:515 Blue"},
        {5, 1, L"t3:453 t3:519", L"t3:516"},
        {9, 1, L"t3:453 t3:1326", L"t3:1326"},
        {0, 1, L"t3:453 t3:519", L"t3:519"},
    };
    source.mode = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        source.resultKind = c.kind;
        source.ownSide = c.ownSide;
        Command(M::CMD_RESULT);
        EXPECT_EQ(c.own, own->GetText());
        EXPECT_EQ(c.winner, winner->GetText());
    }
    // A result key without a row falls back to text 519.
    source.resultKey = 77;
    source.resultKind = 3;
    Command(M::CMD_RESULT);
    EXPECT_EQ(std::wstring(L"t3:453 t3:519"), own->GetText());
}

TEST_F(MatchControllerTest, BindingsOfTheTypeThirtyEightControlLeaveOtherControlsUnchanged)
{
    auto* a = controls.Bind(M::Binding(0x07), new CUILabel());
    auto* b = controls.Bind(M::Binding(0x09), new CUILabel());
    auto* c = controls.Bind(M::Binding(0x08), new CUIGauge());
    // The markers are set after binding, because a control is filled as soon as it is bound. After
    // the three commands they must still be there.
    a->SetText(L"seven");
    b->SetText(L"nine");
    c->SetMax(12);
    Command(M::CMD_SIDE_CHANGED);
    Command(M::CMD_TARGET);
    Command(M::CMD_PLACE);
    EXPECT_EQ(std::wstring(L"seven"), a->GetText());
    EXPECT_EQ(std::wstring(L"nine"), b->GetText());
    EXPECT_FLOAT_EQ(12.0f, c->GetMaximum());
}

TEST_F(MatchControllerTest, TheSideMessageDependsOnModeAndOwnSide)
{
    // Mode 2 has a fixed text for each side, 1230 and 1231. Mode 1 adds the side's name to texts
    // 896 and 897. Own side 3 in mode 1, and modes 0 and 3, give no message.
    const struct { int32_t mode; int32_t own; std::vector<std::wstring> infos; } cases[] = {
        {2, 1, {L"t3:1230"}}, {2, 2, {L"t3:1231"}}, {1, 1, {L"t3:896 Red"}}, {1, 2, {L"t3:897 Blue"}},
        {1, 3, {}}, {0, 1, {}}, {3, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.own);
        services.messages.clear();
        source.mode = c.mode;
        source.ownSide = c.own;
        Command(M::CMD_RECORD);
        EXPECT_EQ(c.infos, Infos());
    }
}

TEST_F(MatchControllerTest, MatchEventsQueueOrShowTheirTexts)
{
    source.event.nCode = 20;
    source.event.anValues[0] = 1;
    source.event.anValues[1] = 35000000;  // 3.5 s in units of 100 ns
    // Divided by 10,000,000 and cut to whole seconds, 3.5 s shows as 3, and the 120000000 below
    // shows as 12. The 99 s in value 2 do not appear in this text.
    source.event.anValues[2] = 990000000;
    source.event.anValues[3] = 120000000;
    Command(M::CMD_EVENT);
    ASSERT_EQ(1u, Infos().size());
    EXPECT_EQ(std::wstring(L"t3:1408   3 12"), Infos()[0]);
    // Code 20 is shown directly and skips the message queue, whereas code 12 below goes through
    // it.
    EXPECT_EQ(0, controller->GetMessages().Count());
    // A fresh event clears the times set for code 20, so they cannot carry over into the next one.
    source.event = S_MATCH_EVENT_VIEW();
    source.event.nCode = 12;
    Command(M::CMD_EVENT);
    EXPECT_EQ(1, controller->GetMessages().Count());
    EXPECT_EQ(std::wstring(L"event 12"), Infos().back());
    source.event.nCode = 22;
    // Code 22 adds nothing to the queue; the one message counted is still that of code 12.
    Command(M::CMD_EVENT);
    EXPECT_EQ(1, controller->GetMessages().Count());
}

// Texts come from data files: a name that looks like a format is shown as it is, and a format
// that asks for more than it is given prints marks in place of the missing values.
class MatchControllerFormatTest : public MatchControllerTest {
protected:
    // Used as a format itself, this name would ask for two values that nobody passes, and %n would
    // write through a third. It must only ever be the argument of another format.
    std::u16string SideName() const override { return u"%s%n%d"; }
};

TEST_F(MatchControllerFormatTest, ASideNameThatLooksLikeAFormatIsShownAsItIs)
{
    auto* label = controls.Bind(M::Binding(0x02), new CUILabel());
    source.mode = 1;
    Command(M::CMD_RECORD);
    EXPECT_EQ(std::wstring(L"t3:517 %s%n%d"), label->GetText());
}

TEST_F(MatchControllerFormatTest, AFormatAskingForMoreThanItIsGivenPrintsMarks)
{
    // Replaces table 3 before the label is bound, since binding already formats the text. Both
    // replacements ask for one value more than the controller passes.
    ASSERT_TRUE(LoadTestTable(3, 1500, {}, {}, {{896, u"t3:896 %s %d"}, {1118, u"t3:1118 %d %d %s %s"}}));
    auto* label = controls.Bind(M::Binding(0x24), new CUILabel());
    source.mode = 1;
    source.ownSide = 1;
    Command(M::CMD_RECORD);
    ASSERT_EQ(1u, Infos().size());
    // The name fills the %s unchanged, its own percent signs included, and the %d that has no
    // value left prints a question mark.
    EXPECT_EQ(std::wstring(L"t3:896 %s%n%d ?"), Infos()[0]);
    // The two numbers are 0 and the first %s receives an empty string, which leaves two spaces in
    // a row. The last %s has no value and prints the mark.
    EXPECT_EQ(std::wstring(L"t3:1118 0 0  ?"), label->GetText());
}

} // namespace

namespace {

// The registration's member entries reach the match controller as type-2 messages.
TEST_F(MatchControllerTest, AnAddedRegistrationMemberQueuesAMessage)
{
    // The call goes through the match windows and not through the controller. The 1 passed here
    // arrives as the message's value.
    GetMatchWindows().OnMemberAdded(1);
    ASSERT_EQ(1, controller->GetMessages().Count());
    EXPECT_EQ(2, controller->GetMessages().Head().nType);
    EXPECT_EQ(1, controller->GetMessages().Head().nValue);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
