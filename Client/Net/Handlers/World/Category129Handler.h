/*
 * Declares one static overload of Handle for each world notice of category 129, so that the type
 * of the notice alone selects the code that runs. The struct keeps no state: what a notice changes
 * lives in the game state, the characters and a few global services reached from the handlers. A
 * new notice needs its message type in Category129.h and an overload here.
 */
#pragma once
// World notices of category 129: the entry into the world, leaving it, the own character's and
// other actors' values, names and states. Their changes are told through events of group 7.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category129.h"

struct CCategory129Handler
{
    // The overloads return 1 even when the target is missing or the notice is ignored during
    // playback. None of them reads the received header, since notices carry no status to check.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_1& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_6& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_29& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_33& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_35& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_37& notice);
    // This notice names its character by actor id, while 129/48 shares its first mask bits but
    // applies to the own player only.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_47& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_48& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_50& notice);
    // Has to follow 129/50, which starts the recording this placement is written to.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_51& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_54& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_57& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_58& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_59& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_60& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_61& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_64& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_65& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_66& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_67& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_70& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_71& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_74& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_129_76& notice);
};
