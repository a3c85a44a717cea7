/*
 * Picks the handler of a raid message by its C++ type, through static Handle overloads in one
 * struct per message category. Neither struct holds data: a handler works from the context, the
 * receive record and the message it is given. A raid request begins as a task message with one of
 * the ids below, which CNetRequestTask::HandleGroup6 turns into a socket request and files under
 * the serial the socket returns. The category 5 reply carries a serial back, and completing that
 * serial is what answers the task that asked.
 */
#pragma once
// The raid replies of category 5, which complete the raid requests and apply a successful one to
// the raid in the party manager, and the raid notices of category 132, which change the raid and
// fire the raid events of group 10 ((10, 1) when a notice cannot be applied). An invitation that
// arrives while the game UI is down, or that the manager refuses, is declined at once with 254.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category132.h"
#include "Client/Net/Messages/Category5.h"

// A plain overload wins over the template for the same type, so S_RES_5_STATUS<16> reaches its own
// function while S_RES_5_STATUS<9> falls to the template. Removing one of the S_RES_5_STATUS
// overloads therefore still compiles, but its reply is then merely completed with the status.
struct CCategory5Handler
{
    // The result a successful reply completes with when the raid cannot apply it.
    static constexpr int32_t kNotApplied = 2600;

    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<1>& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<2>& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_3& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_4& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<6>& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_7& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_8& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<16>& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<17>& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<18>& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<19>& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<20>& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<21>& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<22>& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<23>& reply);
    // 5, 9 to 13 and 15: completed with their status.
    template <uint8_t I>
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<I>& reply)
    {
        // The status is passed on as received, so a refusal completes the request in the same way
        // as a success. The serial must be the reply's own, since the waiting record is filed
        // under it.
        context.Complete(reply.serial, received.status);
        return 1;
    }
};

// There is no template here to catch the rest: a notice type that matches none of these overloads
// fails to compile where it is dispatched. A new notice needs its overload first.
struct CCategory132Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_1& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_2& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_3& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_4& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_5& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_6& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_7& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_9& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_10& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_12& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_14& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_15& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_16& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_17& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_18& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_19& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_20& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_21& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_22& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_23& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_24& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_25& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_26& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_29& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_41& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_42& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_43& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_132_44& notice);
};

// The raid requests of request group 6 (request ids 6144 + sub-id) the handlers and the raid
// windows send.
enum ERaidRequestId : int32_t
{
    // The router takes the low ten bits as the sub-id: 6146 & 1023 is 2, and sub-id 2 sends
    // message 5/1. The id and the message number do not run in step.
    RAID_REQUEST_CREATE = 6146,
    RAID_REQUEST_INVITE = 6147,
    // Block word 1 is the address of a UTF-16 name; without one nothing is sent.
    RAID_REQUEST_INVITE_BY_NAME = 6148,
    RAID_REQUEST_DECLINE = 6149,
    // Block words 1 and 2 are row and place. The router looks up the member there and drops the
    // request when the place is empty.
    RAID_REQUEST_CANCEL_RESERVATION = 6150,
    RAID_REQUEST_5_2 = 6151,
    RAID_REQUEST_ACCEPT = 6152,
    // Needs no block: the position sent is the own one in the raid, and without one nothing goes
    // out.
    RAID_REQUEST_DISSOLVE = 6154,
    RAID_REQUEST_LEAVE = 6155,
    RAID_REQUEST_CHANGE_LEADER = 6157,
    RAID_REQUEST_KICK = 6158,
    // Only the row is given; the member at place 0 stands for the group, so nothing is sent while
    // that place is empty.
    RAID_REQUEST_REMOVE_GROUP = 6159,
    // Words 1 and 2 are the source, 3 and 4 the target, each sent as row * 5 + place, so (1, 3)
    // becomes 8. The source must hold a member; an empty target goes out with id 0.
    RAID_REQUEST_MOVE = 6160,
    RAID_REQUEST_SET_FORMATION = 6162,
    RAID_REQUEST_CLEAR_FORMATION = 6163,
    RAID_REQUEST_5_7 = 6164,
    RAID_REQUEST_5_8 = 6165,
    RAID_REQUEST_5_9 = 6166,
    RAID_REQUEST_5_10 = 6167,
    RAID_REQUEST_5_11 = 6168,
    RAID_REQUEST_OFFER_ANSWER = 6169,
    RAID_REQUEST_5_13 = 6170,
};

// Answers a raid offer at once through request 6169 (message 5/12), keeping no reply.
void SendRaidOfferAnswer(int32_t id, uint8_t answer);
