/*
 * Offers one Handle overload per clan message type, so the type of the decoded message picks the
 * code at compile time. The structs have no fields: what a handler works on comes in through the
 * context, the received record and the message. The replies answer the requests sent by
 * HandleGroup10, which files the requester's message under the serial of the request, with a
 * context word such as the id or the mark in word 0.
 */
#pragma once
// The clan replies of category 9, which complete the clan requests and apply a successful reply to
// the clan manager, and the clan notices of category 136, which change the clan manager and fire
// the clan events of group 14. An invitation that arrives while no message window shows it is
// declined at once with answer 254.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category136.h"
#include "Client/Net/Messages/Category9.h"

struct CCategory9Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_1& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_2& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_4& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_5& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_6& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_7& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_8& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_9& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_10& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_11& reply);
    // The pending record of this request can own a copy of the name asked for, cut to its first
    // nine units by CopyKeptName.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_14& reply);
    // HandleGroup10 registers this request even when the requester wants no reply, because a
    // pending name entry already stands in the clan manager and has to be confirmed or dropped.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_18& reply);
    // The list flag is set to 1 before this request goes out and is taken back at once only if the
    // send gives a serial below 1. While it is 1, neither this request nor 9_22 is sent again.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_19& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_20& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_21& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_22& reply);
};

struct CCategory136Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_136_2& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_136_3& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_136_4& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_136_5& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_136_6& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_136_8& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_136_9& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_136_10& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_136_11& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_136_12& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_136_13& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_136_36& notice);
};
