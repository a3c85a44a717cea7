#pragma once
// What the category-143 handlers ask of parts that are not theirs: the party manager (whom a
// target call reaches), the deferred notice queue, the HUD's server-text panel and the system
// lines about the own character's money and an actor's item gain. The program's parts install
// their own answers; the defaults answer "nothing there" (no party, no queue) or show through the
// user interface's system messages.
#include <cstdint>

struct S_MSG_HEADER;

class ITargetNoticeServices {
public:
    virtual ~ITargetNoticeServices() = default;

    // The party slot of an own party member, or the slot of an own raid group's member; false
    // when the actor is none.
    virtual bool FindPartySlot(int32_t actorId, int32_t& slot);
    virtual bool FindRaidSlot(int32_t actorId, int32_t& slot);

    // True when the notice is kept to be shown later (the queue then owns a copy); false when it
    // is to be shown at once.
    virtual bool QueueNotice(int32_t category, int32_t id, int32_t status, const S_MSG_HEADER& record);

    // The server text on the HUD's text panel, at once.
    virtual void ShowPanelText(const wchar_t* text);

    // A system line of the text table with an actor's name and an amount (money gain or loss).
    virtual void PrintActorSystemMessage(int32_t textId, const wchar_t* name, int32_t amount);
    // The line of an actor's item gain: the actor's name, the item and the count.
    virtual void ShowActorItemMessage(const wchar_t* name, int32_t itemId, int32_t count);
};

ITargetNoticeServices& GetTargetNoticeServices();
// Installs the services (null puts the defaults back); returns what was installed before.
ITargetNoticeServices* SetTargetNoticeServices(ITargetNoticeServices* services);
