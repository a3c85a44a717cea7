/*
 * Passes a decoded record to its category handler, first swapping in a serial from this run during
 * a replay, so the handler can match the reply to its request.
 */
#include "Client/Net/ServerMessageRoute.h"

#include "Client/Net/PacketPlayerLink.h"

int DispatchServerMessage(int eventType, int category, int id, int status, S_MSG_HEADER* record,
                          IPacketPlayerLink* player, ICategoryHandler& handler)
{
    if (!record)
        return 0;
    if (player && player->IsPacketPlaying() && category >= 1 && category <= 40)
        record->serial =
            player->TakePendingRequestSerial(static_cast<uint8_t>(category), static_cast<uint8_t>(id));
    return handler.HandleCategory(eventType, category, id, status, record);
}
