#pragma once
// The party replies of category 4, which complete the party requests and apply a successful
// leave, leadership or removal to the party manager, and the party notices of category 131, which
// change the party manager and fire the party events of group 9 ((9, 1) when a notice cannot be
// applied). An invitation that arrives while the game UI is down, or that the manager refuses, is
// declined at once with answer 254.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category131.h"
#include "Client/Net/Messages/Category4.h"

struct S_PARTY_MEMBER_INFO;

struct CCategory4Handler
{
    // The result a successful reply completes with when the party cannot apply it.
    static constexpr int32_t kNotApplied = 2400;

    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_1& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_2& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_3& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_4& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_6& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_7& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_8& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_9& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_10& reply);
};

struct CCategory131Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_131_1& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_131_2& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_131_3& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_131_4& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_131_5& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_131_6& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_131_7& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_131_8& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_131_9& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_131_10& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_131_11& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_131_12& notice);
};

// The party requests of request group 5 (request ids 5120 + n) the handlers and the party window
// send.
enum EPartyRequestId : int32_t
{
    PARTY_REQUEST_INVITE = 5122,
    PARTY_REQUEST_INVITE_BY_NAME = 5123,
    PARTY_REQUEST_DECLINE = 5124,
    PARTY_REQUEST_CANCEL_INVITE = 5125,
    PARTY_REQUEST_ACCEPT = 5128,
    PARTY_REQUEST_LEAVE = 5129,
    PARTY_REQUEST_CHANGE_LEADER = 5130,
    PARTY_REQUEST_KICK = 5131,
};

// The party member a notice entry describes, as the party manager takes it.
S_PARTY_MEMBER_INFO ToPartyMemberInfo(const S_PARTY_MEMBER_ENTRY& entry);
S_PARTY_MEMBER_INFO ToPartyMemberInfo(const S_PARTY_STATUS_ENTRY& entry);
