#pragma once
// The category-150 handler: casts begun, actions performed and ended with their results, skill
// levels learned and forgotten, the own player's code tables and effect displays from the data
// tables. Changes the windows show are announced in the skill event group. One Handle per record
// type; each returns 1 when the record was applied (items 38 and 72: 0 when the level was already
// as the item says).
#include "Client/Net/Messages/Category150.h"

#include <cstdint>

class CGameStateTask;

constexpr uint32_t kSkillEffectTableId = 0x6620AE8Eu;   // per skill: cast and action effects
constexpr uint32_t kSkillResultTableId = 0xCCCDE191u;   // per skill or effect key: result effects
constexpr uint32_t kCodeTextTableId = 0x9E766DBEu;      // per code: its name

struct CCategory150Handler
{
    static int Handle(CGameStateTask& gameState, const S_NTF_150_33& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_150_34& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_150_35& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_150_36& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_150_38& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_150_39& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_150_40& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_150_46& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_150_47& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_150_48& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_150_49& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_150_50& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_150_64& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_150_65& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_150_72& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_150_73& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_150_74& notice);
};

// Entry 0..17 of the own player's code tables for codes 1-6, 51-57 and 101-105; -1 for others.
int32_t CodeTableEntry(int32_t code);
