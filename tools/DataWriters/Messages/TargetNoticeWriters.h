#pragma once
// The category-143 notices as the server sends them: the ones that travel alone (category, id,
// then the fields big-endian) and the combat items of packed runs (item code = id, then the
// fields). Each field is laid out at its wire offset, given in the comments from the record's
// first byte (stand-alone) or from the item code (packed).
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class CPackedRunWriter;

// 143/1: actor id +2, status values 1 +6 and 3 +10.
std::vector<uint8_t> WriteTargetNotice(int32_t actorId, int32_t status1, int32_t status3);
// With the optional tail: status values 2 +14 and 4 +18, value6 +22, value7 +26, value8 +30.
std::vector<uint8_t> WriteTargetNoticeWithTail(int32_t actorId, int32_t status1, int32_t status3, int32_t status2,
                                               int32_t status4, int32_t value6, int32_t value7, int32_t value8);
std::vector<uint8_t> WriteAttackStoppedNotice(int32_t actorId);                  // 143/3: id +2
std::vector<uint8_t> WriteActionTargetClearedNotice();                           // 143/4
std::vector<uint8_t> WriteActorLineNotice(int16_t actorIndex, const std::string& utf8);   // 143/14: +2, text +4
std::vector<uint8_t> WriteActorItemNotice(int32_t actorId, int32_t itemId, int32_t count); // 143/32: +2, +6, +10
std::vector<uint8_t> WriteSignalNotice(int16_t value1);                          // 143/37: +2
std::vector<uint8_t> WriteTargetCallNotice(int32_t actorId, int32_t value2);     // 143/39: +2, +6
std::vector<uint8_t> WriteTargetFixedNotice(int32_t actorId);                    // 143/40: +2
std::vector<uint8_t> WriteTargetReleasedNotice();                                // 143/41
std::vector<uint8_t> WriteServerTextNotice(const std::string& utf8);             // 143/45: text +2

// Packed-run items; a is the first and b the second actor index.
// 51: a +1, b +3, value +5, result kind +7.
void AddStrikeItem(CPackedRunWriter& run, int16_t a, int16_t b, int16_t value, uint8_t kind);
// 52: a +1, b +3.
void AddDefeatItem(CPackedRunWriter& run, int16_t a, int16_t b);
// 53: value1 +1, signed money change +3.
void AddMoneyItem(CPackedRunWriter& run, int16_t value1, int32_t change);
// 54 (seated), 55 (stood up), 61 (kind-3 effect): a +1.
void AddSeatedItem(CPackedRunWriter& run, int16_t a);
void AddStoodItem(CPackedRunWriter& run, int16_t a);
void AddKind3EffectItem(CPackedRunWriter& run, int16_t a);
// 56: a +1, b +3, skill id +5, result value +7, result kind +9.
void AddSkillResultItem(CPackedRunWriter& run, int16_t a, int16_t b, int16_t skillId, int16_t value, uint8_t kind);
// 57: a +1, b +3, byte +5, result value +6, skill id +10.
void AddSkillHitItem(CPackedRunWriter& run, int16_t a, int16_t b, uint8_t byte, int32_t value, int16_t skillId);
// 58: a +1, b +3, skill id +5, duration +7, level +9, condition type +10, slot +11.
void AddConditionItem(CPackedRunWriter& run, int16_t a, int16_t b, int16_t skillId, int16_t duration, uint8_t level,
                      uint8_t type, uint8_t slot);
// 59: a +1, b +3, skill id +5, level +7, slot +8.
void AddConditionEndItem(CPackedRunWriter& run, int16_t a, int16_t b, int16_t skillId, uint8_t level, uint8_t slot);
// 60: a +1, b +3, scene-play value +5.
void AddScenePlayItem(CPackedRunWriter& run, int16_t a, int16_t b, int32_t value);
// 62: a +1, b +3, value +5, unread value +7, result kind +9.
void AddStrikeItem62(CPackedRunWriter& run, int16_t a, int16_t b, int16_t value, int16_t unread, uint8_t kind);
// 63: six values at +1, +3, +5, +7, +9 (byte) and +10.
void AddCombatSignalItem(CPackedRunWriter& run, const int16_t values[4], uint8_t value5, int16_t value6);

} // namespace tools
