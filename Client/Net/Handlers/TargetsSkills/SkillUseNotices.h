#pragma once
// The category-150 items as the application takes them: the skill-use handler applies each one to
// the game state, and a code flag (65) for the own player also shows the code's name as a
// system message.
#include "Client/Net/Handlers/TargetsSkills/SkillUseHandler.h"
#include "Client/Net/Handlers/HandlerContext.h"

constexpr int kCodeFlagOnText = 1033;    // text table 3
constexpr int kCodeFlagOffText = 1055;   // text table 3

struct CSkillUseNotices
{
    template <class R>
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, R& notice)
    {
        return context.pGameState ? CCategory150Handler::Handle(*context.pGameState, notice) : 0;
    }
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_150_65& notice);
};
