#pragma once
// The category handlers of the movement records: replies of category 6 and notices of category
// 133 (the stand-alone ones and the packed-run items alike). Each finds the actor the record names
// and moves it; what a record changes of the own player's controls goes through the player
// control. One Handle per record type of the categories' rows; each returns 1, the record taken.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category133.h"
#include "Client/Net/Messages/Category6.h"

class CGameStateTask;

struct CCategory6Handler
{
    // Replies: the request's pending record is taken and removed; with status 1 the queried
    // character moves. A serial that is not pending does nothing.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_6_26& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_6_48& reply);
    // The path follower comes with the player control: the reply releases its request.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_6_128& reply);
    // Replies whose requests ask nothing back release their pending record, so the table does
    // not fill with requests that are never answered otherwise.
    template <uint8_t I>
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_RES_6_HEADER<I>& reply)
    {
        return DropReply(context, reply.serial);
    }

private:
    static int DropReply(S_HANDLER_CONTEXT& context, uint16_t serial);
};

struct CCategory133Handler
{
    // Other characters' turns, references, placements, moves, steps and chases.
    static int Handle(CGameStateTask& gameState, const S_NTF_133_1& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_2& notice);
    // The own player's placements, forced move, knock-back, dash and slide, and its controls
    // taken and given back, go through the player controller.
    static int Handle(CGameStateTask& gameState, const S_NTF_133_3& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_4& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_5& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_6& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_7& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_8& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_9& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_31& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_32& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_10& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_11& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_12& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_13& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_14& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_15& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_16& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_17& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_22& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_25& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_130& notice);
    // Accepted without action.
    static int Handle(CGameStateTask&, const S_NTF_133_18&) { return 1; }
    // The server's course for the own player's last approach request, at the normal and the fast
    // pace.
    static int Handle(CGameStateTask& gameState, const S_NTF_133_19& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_20& notice);
    // The position query, boarding and leaving a carrier, relocation, and the carriers' leaps and
    // turns in place.
    static int Handle(CGameStateTask& gameState, const S_NTF_133_21& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_23& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_24& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_26& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_27& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_28& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_29& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_30& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_128& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_133_129& notice);
};
