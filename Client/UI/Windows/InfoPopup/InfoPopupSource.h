#pragma once
// What the info popup hub reads of the game state: the server prompt (its prompt text, choice
// string and pending answer word), the deferred notice queue, and the content windows of the six
// prompt kinds. The program installs the game state's side at game set-up; tests install fakes.
// Without one a prompt is empty and no queue waits.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class IInfoPopupSource;

// A content window of the hub: filled from the prompt record, true when it was built.
class CInfoPopupContent : public CUIWindow {
public:
    CInfoPopupContent(int32_t classCode, int32_t id) : CUIWindow(classCode, id) {}
    virtual bool Fill(IInfoPopupSource& source) = 0;
    virtual void Reset() {}
};

class IInfoPopupSource {
public:
    virtual ~IInfoPopupSource() = default;

    // The prompt text and the choice string ('|' between choices; null when there is none).
    virtual const wchar_t* GetPromptText();
    virtual const wchar_t* GetChoiceString() { return nullptr; }
    // The pending answer word, cleared as it is taken.
    virtual int32_t TakePendingAnswer() { return 0; }
    virtual bool IsNoticeQueueActive() { return false; }
    virtual void AdvanceNoticeQueue() {}
    // The content window of kind 1..6 with (6, id); null when there is none.
    virtual CInfoPopupContent* CreateContent(int kind, int32_t id);
};

IInfoPopupSource& GetInfoPopupSource();
IInfoPopupSource* SetInfoPopupSource(IInfoPopupSource* pSource);
