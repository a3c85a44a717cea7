#pragma once
// The clan relation records of category 36 (requests and replies) and the notices of category
// 155 as they travel: requests (category, id, serial, then fields), replies (category, id,
// serial, status, then the fields when the status is 1) and notices (category, id, fields from
// +2). Integers are big-endian; a text carries its byte count first and an empty text is the
// single byte 0; an id list carries its count first. Comments give each field's offset from the
// record's first byte.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// One clan summary of reply 36/10.
struct RelationSummary {
    int32_t clanId = 0;
    std::string clanName;
    int32_t value1 = 0;
    int32_t value2 = 0;
    uint8_t value3 = 0;
    uint8_t value4 = 0;
    std::string text;
};

// The relation of reply 36/7.
struct RelationInfo {
    uint8_t state = 0;
    std::string clanName;
    int32_t clanId = 0;
    int32_t value1 = 0;
    int16_t value2 = 0;
    uint8_t value3 = 0;
    bool hasValue4 = true;
    uint8_t value4 = 0;
};

// ---- Requests (serial at +2, fields from +4)
// 1, 4, 5, 7, 13, 18, 19: the head alone.
std::vector<uint8_t> WriteRelationRequest(uint8_t id, uint16_t serial);
// 3: the text from +4.
std::vector<uint8_t> WriteRelationTextRequest(uint16_t serial, const std::string& text);
// 9: value +4.
std::vector<uint8_t> WriteRelationListRequest(uint16_t serial, uint8_t value);
// 10: the id count from +4, then the ids.
std::vector<uint8_t> WriteRelationPageRequest(uint16_t serial, const std::vector<int32_t>& ids);
// 11: clan id +4, value1 +8, value2 +12, value3 +14.
std::vector<uint8_t> WriteRelationByIdRequest(uint16_t serial, int32_t clanId, int32_t value1, int16_t value2,
                                              uint8_t value3);
// 12: the clan name from +4, then value1, value2, value3.
std::vector<uint8_t> WriteRelationByNameRequest(uint16_t serial, const std::string& clanName, int32_t value1,
                                                int16_t value2, uint8_t value3);

// ---- Replies (serial +2, status +4, fields from +6 when the status is 1)
// 3, 4, 13, 18, 19 (and any reply with another status): the head alone.
std::vector<uint8_t> WriteRelationStatusReply(uint8_t id, uint16_t serial, int16_t status);
// 1: four values +6, +10, +14, +18, the state byte +22, the text from +23.
std::vector<uint8_t> WriteRelationOverviewReply(uint16_t serial, int16_t status, const int32_t (&values)[4],
                                                uint8_t stateByte, const std::string& text);
// 5: the flag +6, the text from +7.
std::vector<uint8_t> WriteRelationTextReply(uint16_t serial, int16_t status, uint8_t flag, const std::string& text);
// 7: the state +6, the clan name from +7, then clan id, value1, value2, value3 and value4 when it is given.
std::vector<uint8_t> WriteRelationReply(uint16_t serial, int16_t status, const RelationInfo& relation);
// 9: the id count from +6, then the ids.
std::vector<uint8_t> WriteRelationIdsReply(uint16_t serial, int16_t status, const std::vector<int32_t>& ids);
// 10: count +6 (int32), then the summaries. The count is written as given (-1: the summaries'
// number), so a test may claim more summaries than follow.
std::vector<uint8_t> WriteRelationSummariesReply(uint16_t serial, int16_t status,
                                                 const std::vector<RelationSummary>& summaries, int32_t count = -1);
// 11: the byte +6 only when given.
std::vector<uint8_t> WriteRelationByIdReply(uint16_t serial, int16_t status, bool hasValue, uint8_t value);
// 12: clan id +6, the byte +10 only when given.
std::vector<uint8_t> WriteRelationByNameReply(uint16_t serial, int16_t status, int32_t clanId, bool hasValue,
                                              uint8_t value);

// ---- Notices of category 155 (fields from +2)
// 2: four values +2, +6, +10, +14.
std::vector<uint8_t> WriteRelationCountsNotice(const int32_t (&values)[4]);
// 3 and 20: one value +2.
std::vector<uint8_t> WriteRelationValueNotice(uint8_t id, int32_t value);
// 6: the head alone.
std::vector<uint8_t> WriteRelationTextClearedNotice();
// 8: the state +2.
std::vector<uint8_t> WriteRelationStateNotice(uint8_t state);
// 11, 13, 18, 19: key +2, the clan name from +6.
std::vector<uint8_t> WriteRelationKeyClanNotice(uint8_t id, int32_t key, const std::string& clanName);
// 14 and 16: the character's name from +2, then the clan name.
std::vector<uint8_t> WriteRelationNamesNotice(uint8_t id, const std::string& name, const std::string& clanName);
// 15 and 17: the clan name from +2.
std::vector<uint8_t> WriteRelationClanNotice(uint8_t id, const std::string& clanName);
// 21: the clan name from +2, then the 16-bit value only when given.
std::vector<uint8_t> WriteRelationEndNotice(const std::string& clanName, bool hasValue, int16_t value);

} // namespace tools
