#pragma once
// The records of the match feature as they travel: category 30 (requests and replies), its
// notices (category 152), the category-38 registration (category 38 and its notices, category
// 157) and an actor's side (notice 153/18). Requests: category, id, serial, then fields; replies:
// category, id, serial, status, then the fields when the status is 1; notices: category, id, then
// fields from offset 2. Integers are big-endian; texts, byte strings and id arrays carry their
// count first. Comments give each field's offset from the record's first byte.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// ---- Requests (serial at +2, fields from +4)
// 30/1: area key +4 (int16).
std::vector<uint8_t> WriteAreaRequest(uint16_t serial, int16_t areaKey);
// The head alone: 30/2, 3, 7, 18, 22 and 38/4, 5, 14.
std::vector<uint8_t> WriteMatchEmptyRequest(uint8_t category, uint8_t id, uint16_t serial);
// 30/5, 6, 25, 26: value +4 (int32).
std::vector<uint8_t> WriteMatchValueRequest(uint8_t id, uint16_t serial, int32_t value);
// 38/1: value +4 (byte). 38/3: value +4 (int16).
std::vector<uint8_t> WriteRegistrationByteRequest(uint16_t serial, uint8_t value);
std::vector<uint8_t> WriteRegistrationValueRequest(uint16_t serial, int16_t value);
// 38/2: the id array from +4 (count byte, then int32 each).
std::vector<uint8_t> WriteRegistrationPageRequest(uint16_t serial, const std::vector<int32_t>& ids);

// ---- Replies (serial +2, status +4, fields from +6 with status 1)
// 30/1: width +6, depth +8 (uint16), value3 +10, value4 +12 (int16).
std::vector<uint8_t> WriteAreaReply(uint16_t serial, int16_t status, uint16_t width, uint16_t depth, int16_t value3,
                                    int16_t value4);
// The head alone: 30/2, 5, 6, 18, 22, 26 and 38/4, 5.
std::vector<uint8_t> WriteMatchStatusReply(uint8_t category, uint8_t id, uint16_t serial, int16_t status);
// 30/3 and 38/3: value +6 (int32).
std::vector<uint8_t> WriteMatchValueReply(uint8_t category, uint8_t id, uint16_t serial, int16_t status, int32_t value);
// 30/7: value1 +6, pair1 +10, pair2 +14.
std::vector<uint8_t> WriteMatchPairsReply(uint16_t serial, int16_t status, int32_t value1, int32_t pair1, int32_t pair2);

struct MatchEntryDetails {
    uint8_t entryState = 0;
    int16_t d[8] = {};     // d1..d4, then d5..d8 after the six bytes
    uint8_t t[6] = {};
    std::string name;
    uint8_t e[3] = {};
};
// 30/25: entry state +6, d1..d4 +7, t1..t6 +15, d5..d8 +21, name +29, then e1, e2, e3.
std::vector<uint8_t> WriteEntryDetailsReply(uint16_t serial, int16_t status, const MatchEntryDetails& details);

// 38/1: the id array from +6.
std::vector<uint8_t> WriteRegistrationIdListReply(uint16_t serial, int16_t status, const std::vector<int32_t>& ids);
struct RegistrationPageEntry {
    int32_t id = 0;
    int16_t key = 0;
    std::string name;
    uint8_t value = 0;
};
// 38/2: count +6 (int32), then {id, key (int16), name, value (byte)} per entry.
std::vector<uint8_t> WriteRegistrationPageReply(uint16_t serial, int16_t status,
                                                const std::vector<RegistrationPageEntry>& entries);
// 38/14: state +6 (byte), value +7 (int16), value2 +9 (byte).
std::vector<uint8_t> WriteRegistrationStateReply(uint16_t serial, int16_t status, uint8_t state, int16_t value,
                                                 uint8_t value2);

// ---- Notices of category 152 (fields from +2)
// 11, 15, 37: value1 +2, value2 +4 (int16).
std::vector<uint8_t> WriteMatchPairNotice(uint8_t id, int16_t value1, int16_t value2);
// 12: phase +2.
std::vector<uint8_t> WriteMatchPhaseNotice(uint8_t phase);

struct MatchRecord {
    uint32_t countdown = 0;   // tenths of a second
    int32_t pair1 = 0, pair2 = 0;
    int16_t a1 = 0, b1 = 0, a2 = 0, b2 = 0;
    uint8_t kind = 0;
    uint8_t ownValue = 0;
    uint8_t am = 0, ak1 = 0, bm = 0, bk1 = 0;   // ak1, bk1 only for kind 1
    int32_t ak2 = 0, bk2 = 0;                   // only for kind 2
    std::vector<uint8_t> tag1, tag2;
    uint32_t time2 = 0;
    bool withTail = true;   // false: the record ends after time2
    uint8_t f1 = 0, f2 = 0;   // kind 1
    std::string name;         // kind 1
    uint8_t k3a = 0, k3b = 0, k3c = 0;   // kind 3
    int16_t k3d = 0, k3e = 0;            // kind 3
    int16_t tail = 0;
};
// 13: countdown +2, pair1 +6, pair2 +10, a1 +14, b1 +16, a2 +18, b2 +20, kind +22, own value
// +23, am +24, then the kind's fields (see MatchRecord).
std::vector<uint8_t> WriteMatchRecordNotice(const MatchRecord& record);
// 14: countdown +2 (uint32, tenths).
std::vector<uint8_t> WriteMatchCountdownNotice(uint32_t countdown);
// 17: value1 +2, pair1 +6, pair2 +10.
std::vector<uint8_t> WriteMatchPairsNotice(int32_t value1, int32_t pair1, int32_t pair2);
// 19: value1 +2, value2 +6.
std::vector<uint8_t> WriteMatchResultNotice(int32_t value1, int32_t value2);
// 20: value1 +2, value2 +4 (int16), the kind byte +6 when kind is 0..255 (-1: none).
std::vector<uint8_t> WriteMatchSecondsNotice(int16_t value1, int16_t value2, int kind);

struct MatchEvent {
    uint8_t kind = 0;
    int32_t value = 0;
    int32_t x = 0, y = 0, z = 0;   // x, z for kinds 4 and 20; y for kind 4
    uint8_t extra = 0;             // kind 4
    int32_t k5 = 0;                // kind 5
    std::string name1, name2;
};
// 21: kind +2, value +3, then the kind's fields and the two names.
std::vector<uint8_t> WriteMatchEventNotice(const MatchEvent& event);
// 23: the head alone.
std::vector<uint8_t> WriteMatchNotice23();

struct MatchEntryItem {
    int32_t id = 0;
    uint8_t b1 = 0, b2 = 0, b3 = 0;
};
// 24: count +2 (int32), then {id, b1, b2, b3} per entry (7 bytes).
std::vector<uint8_t> WriteMatchEntriesNotice(const std::vector<MatchEntryItem>& entries);

struct RegistrationMember {
    uint8_t b0 = 0;
    int32_t id = 0;
    uint8_t value = 0;
    int16_t value2 = 0, w1 = 0, w2 = 0;
};
// 38: count +2 (int32), then {b0, id, value, value2, w1, w2} per entry (12 bytes).
std::vector<uint8_t> WriteRegistrationMembersNotice(const std::vector<RegistrationMember>& members);
// 39: id +2, value +6.
std::vector<uint8_t> WriteRegistrationMemberNotice(int32_t id, uint8_t value);

struct RegistrationBlock {
    int32_t value = 0;
    std::vector<int32_t> values;   // up to 20, count-prefixed
    int16_t h[7] = {};
    uint8_t c[6] = {};
    bool withH7 = true;
};
// 40: value +2, the value array +6 (count byte, int32 each), h1..h6, c1..c6, then h7.
std::vector<uint8_t> WriteRegistrationBlockNotice(const RegistrationBlock& block);
// 42: value +2, value2 +6, value3 +8.
std::vector<uint8_t> WriteRegistrationValuesNotice(int32_t value, int16_t value2, int16_t value3);

struct MatchEntryLine {
    uint8_t kind = 0;
    int32_t entryId = 0;   // kind 1
    uint8_t subKind = 0;
    uint8_t b2 = 0, b3 = 0;   // kind 1
    int16_t number = 0;       // sub-kind 1
    uint8_t rowKey = 0;       // sub-kind 4
    std::string name;         // kind 1
};
// 45: kind +2, then the fields the kind and sub-kind select.
std::vector<uint8_t> WriteMatchEntryLineNotice(const MatchEntryLine& line);

// ---- Notices of category 157 and 153/18
// 157/3: value +2 (int16) only when withValue. 157/4: value +2 (int16). 157/5: head alone.
// 157/6: value +2 (int32). 157/15: state +2.
std::vector<uint8_t> WriteRegistrationNotice3(bool withValue, int16_t value);
std::vector<uint8_t> WriteRegistrationNotice4(int16_t value);
std::vector<uint8_t> WriteRegistrationNotice5();
std::vector<uint8_t> WriteRegistrationCountNotice(int32_t value);
std::vector<uint8_t> WriteRegistrationStateNotice(uint8_t state);
// 153/18: actor id +2, side value +6, relation +7, side number +8 when 0..255 (-1: none).
std::vector<uint8_t> WriteActorSideNotice(int32_t actorId, uint8_t sideValue, uint8_t relation, int sideNumber);

} // namespace tools
