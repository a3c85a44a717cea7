#include "Client/App/Benchmark/BenchmarkScoreWindow.h"

#include "Client/App/Benchmark/BenchmarkReport.h"
#include "Client/App/Benchmark/BenchmarkScore.h"
#include "Client/App/Benchmark/NoticeFeed.h"
#include "Client/Data/TextTables.h"
#include "Client/GameState/HudNotice.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/Visual/Overlay/FloatingTexts.h"

namespace {

constexpr int kEscapeKey = 1;
constexpr int32_t kEndButtonCode = 1;
constexpr int32_t kLoopButtonCode = 2;
constexpr int32_t kNoticeTypeSkipped = 1;

enum : int {
    TEXT_LOOP_OFF = 432,
    TEXT_LOOP_ON = 433,
    TEXT_END_TITLE = 439,
    TEXT_END_MESSAGE = 440,
    TEXT_LOOP_TITLE = 441,
    TEXT_LOOP_START = 442,
    TEXT_LOOP_STOP = 443,
};

} // namespace

CBenchmarkScoreWindow::CBenchmarkScoreWindow() : CUIWindow(kTaskBenchmarkScore) {}

void CBenchmarkScoreWindow::OpenEndConfirmation()
{
    ReportQuestion(
        ShowConfirmBox(GetText1(TEXT_END_TITLE), GetText1(TEXT_END_MESSAGE), CODE_END_CONFIRMED, CODE_END_KEPT));
}

void CBenchmarkScoreWindow::OpenLoopConfirmation()
{
    const int message = IsReplayLoopEnabled() ? TEXT_LOOP_STOP : TEXT_LOOP_START;
    ReportQuestion(ShowConfirmBox(GetText1(TEXT_LOOP_TITLE), GetText1(message), CODE_LOOP_CONFIRMED, CODE_LOOP_KEPT));
}

void CBenchmarkScoreWindow::ReportQuestion(const CUIMessageBox* box)
{
    // An unattended run answers the question by the rectangles of its two buttons.
    if (box == nullptr)
        return;
    ReportBenchmarkRect("score-question-yes", box->GetButton(0));
    ReportBenchmarkRect("score-question-no", box->GetButton(1));
}

bool CBenchmarkScoreWindow::IsEndConfirmationAnswer(const S_TASK_MESSAGE& msg) const
{
    // The box sends its first button's code to this window's own pair, with the button's index
    // as the first argument: what tells the answer from any other message of that code is that
    // this window's end confirmation is there to give it (a box answered is only marked closed,
    // so it is still a child while its message is handled).
    if (msg.anParam[0] != 0)
        return false;
    for (int i = 0; i < GetChildCount(); ++i) {
        const auto* box = dynamic_cast<const CUIMessageBox*>(GetChildAt(i));
        if (box == nullptr || box->GetButtonCount() < 1)
            continue;
        const S_TASK_MESSAGE& first = box->GetDescription().aCommands[0];
        if (first.nClassCode == GetClassCode() && first.nId == GetId() && first.nKind == TASK_KIND_DATA &&
            first.nSubId == CODE_END_CONFIRMED)
            return true;
    }
    return false;
}

int CBenchmarkScoreWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    // The window answers its own codes only: the base window's handling never runs for it, so
    // no window command or UI event addressed to it hides, closes or moves anything.
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    switch (msg.nSubId) {
    case CODE_END_CONFIRMED:
        if (!IsEndConfirmationAnswer(msg))
            break;
        // The reset closes this window and its box; closing only marks them, so nothing this
        // handler runs in goes away before it returns.
        ResetBenchmarkReplay();
        break;
    case CODE_LOOP_CONFIRMED: {
        SetReplayLoopEnabled(!IsReplayLoopEnabled());
        if (CUITextButton* loop = GetBenchmarkScoreState().pLoopButton)
            loop->SetCaption(GetText1(IsReplayLoopEnabled() ? TEXT_LOOP_ON : TEXT_LOOP_OFF));
        break;
    }
    case kHudNoticeSentController:
        if (msg.anParam[0] != kNoticeTypeSkipped)
            ForwardNoticeToMessageList(msg, g_FloatingTexts);
        break;
    default:
        // The boxes' second buttons (1 and 4) and anything else.
        break;
    }
    return 1;
}

int CBenchmarkScoreWindow::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    if (CUIInput::IsKeyDown(ev, kEscapeKey))
        OpenEndConfirmation();
    return 0;
}

int CScoreButtonListener::HandleMessage(const S_TASK_MESSAGE& msg)
{
    CBenchmarkScoreWindow* window = GetBenchmarkScoreState().pScoreWindow;
    if (msg.nKind != TASK_KIND_DATA || window == nullptr)
        return 1;
    if (msg.nSubId == kEndButtonCode)
        window->OpenEndConfirmation();
    else if (msg.nSubId == kLoopButtonCode)
        window->OpenLoopConfirmation();
    return 1;
}
