#pragma once
// The slash-command table: the command words the chat and command input offers, each with the
// task that carries it out (class code and id), the command code it is sent as, its argument
// count, a flags word and the text id of its description; followed by six text ids. Constant
// data: how a typed line is matched against it is the input's business.
#include <cstddef>
#include <cstdint>

struct S_SLASH_COMMAND {
    int32_t textId;         // description text; -1 for the last two rows
    const wchar_t* word;    // typed after the slash
    int32_t argCount;       // 0, 1 or 2
    int32_t classCode;      // the target task's class code
    int32_t targetId;
    int32_t command;        // the target's command code; a request id for the request router
    int32_t flags;
    int32_t reserved;
};
// 32 bytes in the 32-bit program, as the table was laid out.
static_assert(sizeof(void*) != 4 || sizeof(S_SLASH_COMMAND) == 32, "a slash-command row is 32 bytes");

constexpr size_t kSlashCommandCount = 88;
constexpr size_t kSlashTextIdCount = 6;

extern const S_SLASH_COMMAND g_aSlashCommands[kSlashCommandCount];
// The text ids of "questlog", "equip", "skill", "durability", "inventory" and "map".
extern const int32_t g_anSlashTextIds[kSlashTextIdCount];
