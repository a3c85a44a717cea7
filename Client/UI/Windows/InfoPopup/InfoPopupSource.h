#pragma once
// What the info popup hub reads of the game state: the server prompt (its prompt text, choice
// string and pending answer word, the received list with its list kind, the value words and the
// item list), the deferred notice queue, and the content windows of the six prompt kinds. The
// program installs the game state's side at game set-up; tests install fakes. Without one a
// prompt is empty, no queue waits and the lists are empty.
#include <cstdint>

class CInfoPopupContent;

class IInfoPopupSource {
public:
    static constexpr int kMaxItems = 6;
    static constexpr int kValueWords = 8;

    virtual ~IInfoPopupSource() = default;

    // The prompt text and the choice string ('|' between choices; null when there is none).
    virtual const wchar_t* GetPromptText();
    virtual const wchar_t* GetChoiceString() { return nullptr; }
    // The pending answer word, cleared as it is taken.
    virtual int32_t TakePendingAnswer() { return 0; }
    virtual bool IsNoticeQueueActive() { return false; }
    virtual void SetNoticeQueueActive(bool /*active*/) {}
    virtual void AdvanceNoticeQueue() {}

    // The received list of the table prompt: its list kind, its entries' texts and values (for
    // list kind 3 the value's second byte with mask 0xFF00, its low byte with mask 0xFF).
    virtual int32_t GetListKind() { return 0; }
    virtual int GetListCount() { return 0; }
    virtual const wchar_t* GetListText(int /*i*/) { return L""; }
    virtual int32_t GetListValue(int /*i*/, int32_t /*mask*/) { return 0; }

    // The value sheet and the item pick: eight value words and up to six items (id and count).
    virtual int32_t GetValueWord(int /*k*/) { return 0; }
    virtual int32_t GetItemCount() { return 0; }
    virtual int32_t GetItemId(int /*m*/) { return 0; }
    virtual int32_t GetItemAmount(int /*m*/) { return 0; }

    // The content window of kind 1..6 with (6, id); null for another kind.
    virtual CInfoPopupContent* CreateContent(int kind, int32_t id);
};

IInfoPopupSource& GetInfoPopupSource();
IInfoPopupSource* SetInfoPopupSource(IInfoPopupSource* pSource);
