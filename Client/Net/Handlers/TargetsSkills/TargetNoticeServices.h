#pragma once
// What the category-143 handlers ask of parts that are not theirs: the party manager (whom a
// target call reaches), the HUD's server-text panel and the system lines about the own
// character's money and an actor's item gain. The program's parts install their own answers; the
// defaults answer "nothing there" (no party) or show through the user interface's system
// messages.
#include <cstdint>

class ITargetNoticeServices {
public:
    virtual ~ITargetNoticeServices() = default;

    // The party slot of an own party member, or the slot of an own raid group's member; false
    // when the actor is none.
    virtual bool FindPartySlot(int32_t actorId, int32_t& slot);
    virtual bool FindRaidSlot(int32_t actorId, int32_t& slot);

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
