#pragma once
// The login, world-entry, world-time, weather, chat, state-word and scene-event records as they travel on
// the wire, each writing its fields in wire order after its header.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Reply 1/1: the account value after the status (status 1 only).
std::vector<uint8_t> WriteLoginReply(uint16_t serial, int16_t status, uint8_t accountValue);

// Reply 34/1 and notice 151/1: the weather value.
std::vector<uint8_t> WriteWeatherReply(uint16_t serial, int32_t weather);
// The answer of a category-6 movement request that carries nothing back (6/3, 6/10, 6/12, ...).
std::vector<uint8_t> WriteMoveAnswerReply(uint8_t id, uint16_t serial, int16_t status);
std::vector<uint8_t> WriteWeatherNotice(int32_t weather);

// Reply 24/1 (value1 before the day) and notices 146/1 and 146/2 (the day first).
std::vector<uint8_t> WriteWorldTimeReply(uint16_t serial, int32_t value1, int32_t day, int16_t minute, int16_t hour);
std::vector<uint8_t> WriteWorldTimeNotice(int32_t day, int16_t minute, int16_t hour);
std::vector<uint8_t> WriteWorldTimeValueNotice(int32_t day, int32_t value1, int16_t minute, int16_t hour);

// Reply 2/52: the actor ids, then the indices, pair by pair.
struct IndexPair {
    int32_t actorId;
    int16_t index;
};
std::vector<uint8_t> WriteIndexTableReply(uint16_t serial, const std::vector<IndexPair>& pairs);

// Replies 2/43 to 2/46: inventory list 0 carries two inventory words before its entries.
struct InventoryEntry {
    uint32_t value0High = 0, value0Low = 0;
    int16_t value1 = 0;
    uint8_t slot = 0;
    int32_t itemId = 0, value3 = 0, value4 = 0, value5 = 0, value6 = 0;
    uint8_t value7 = 0;
    bool hasTail = true;
    int32_t value8 = 0, value9 = 0;
};
std::vector<uint8_t> WriteInventoryListReply(uint8_t id, uint16_t serial, int32_t word1, int32_t word2,
                                             const std::vector<InventoryEntry>& entries);

// Chat notices of category 130: a line from an actor id (ids 1-3 and 5-9), from a name (4, 13),
// a system line with its code (11), a named line with an id (12), a world line (14).
std::vector<uint8_t> WriteChatFromActor(uint8_t id, int32_t senderId, const std::string& text);
std::vector<uint8_t> WriteChatFromName(uint8_t id, const std::string& senderName, const std::string& text);
std::vector<uint8_t> WriteSystemChat(const std::string& text, bool hasCode, uint8_t code);
std::vector<uint8_t> WriteNamedChatWithId(const std::string& senderName, const std::string& text, int32_t senderId);
std::vector<uint8_t> WriteWorldChat(const std::string& text);

// Notice 129/29: an actor's state word.
std::vector<uint8_t> WriteStateWordNotice(int32_t actorId, uint32_t stateWord);

// Notice 139/39, a scene event: actor, second id, text, kind, flags byte and the values (a count
// and the int32 values).
struct SceneEventNotice {
    int32_t actorId = 0;
    int32_t secondId = 0;
    std::string text;
    uint8_t kind = 0;
    uint8_t flags = 0;
    std::vector<int32_t> values;
};
std::vector<uint8_t> WriteSceneEventNotice(const SceneEventNotice& notice);
// A kind-8 scene event: the effect definition at a world position given in thousandths of a unit.
std::vector<uint8_t> WriteSceneEffectNotice(int32_t definition, int32_t x, int32_t y, int32_t z);

} // namespace tools
