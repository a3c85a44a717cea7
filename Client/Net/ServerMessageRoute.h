#pragma once
// The application's road for a decoded record (events 4 and 5): renumbering of replayed replies
// to the serials of this run's requests, then the category handler. The application's network
// event switch calls DispatchServerMessage.
#include "Client/Net/Messages/MsgHeader.h"

class IPacketPlayerLink;

// The category handlers (HandleCategory<N>), implemented by the application's category switch.
class ICategoryHandler
{
public:
    virtual ~ICategoryHandler() = default;
    // The handler's result; categories without a handler give 0.
    virtual int HandleCategory(int eventType, int category, int id, int status, S_MSG_HEADER* record) = 0;
};

// Ignores a null record (0). While a stream plays, a record of category 1..40 first takes the
// oldest intercepted serial of its (category, id), or 0. Then the category handler runs and its
// result is returned.
int DispatchServerMessage(int eventType, int category, int id, int status, S_MSG_HEADER* record,
                          IPacketPlayerLink* player, ICategoryHandler& handler);
