#pragma once
// The category-150 handler: casts begun, actions performed and ended with their results, skill
// levels learned and forgotten, the own player's code tables and effect displays from the data
// tables. Changes the windows show are announced in event group 29.
#include "Client/Net/Messages/MsgHeader.h"

#include <cstdint>

class CGameStateTask;

constexpr uint32_t kSkillEventGroup = 29;
constexpr uint32_t kSkillEffectTableId = 0x6620AE8Eu;   // per skill: cast and action effects
constexpr uint32_t kSkillResultTableId = 0xCCCDE191u;   // per skill or effect key: result effects
constexpr uint32_t kCodeTextTableId = 0x9E766DBEu;      // per code: its name

// 1 when the id was handled, 0 otherwise.
int HandleCategory150(CGameStateTask& gameState, int category, int id, int status, S_MSG_HEADER* record);

// Entry 0..17 of the own player's code tables for codes 1-6, 51-57 and 101-105; -1 for others.
int32_t CodeTableEntry(int32_t code);
