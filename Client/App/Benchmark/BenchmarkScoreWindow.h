#pragma once
// The score window (9, 90000) that covers the screen while the recorded runs replay, and the
// bare element that takes its two buttons' clicks. The window is also where most server notices
// are addressed during a run; it passes them on.
#include "Client/UI/UIWindow.h"

class CBenchmarkScoreWindow : public CUIWindow {
public:
    // Codes its confirmation boxes and the listener send.
    enum : int32_t {
        CODE_END_CONFIRMED = 0,
        CODE_END_KEPT = 1,
        CODE_LOOP_CONFIRMED = 2,
        CODE_LOOP_KEPT = 4,
    };

    CBenchmarkScoreWindow();

    // The answer of its own end confirmation resets the benchmark, the loop confirmation flips
    // the loop flag, server notices are passed on; every other message (the boxes' second
    // buttons, a code 0 that is not the end confirmation's answer, UI events) does nothing: the
    // base window handling does not run for this window. Returns 1.
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    // The first unhandled press of Escape opens the end confirmation; the event stays unhandled.
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;

    void OpenEndConfirmation();
    void OpenLoopConfirmation();

private:
    bool IsEndConfirmationAnswer(const S_TASK_MESSAGE& msg) const;
    static void ReportQuestion(const CUIMessageBox* box);
};

// Receives the notifications of the score window's end (code 1) and loop (code 2) buttons; it
// is never put into the UI tree.
class CScoreButtonListener : public CUIElement {
public:
    CScoreButtonListener() : CUIElement(kTaskNone) {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
};
