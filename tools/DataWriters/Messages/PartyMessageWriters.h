#pragma once
// The party records of categories 4 and 131 as they travel: requests (category, id, serial, then
// fields), replies (category, id, serial, status, then the fields when the status is 1) and
// notices (category, id, then fields from offset 2). Integers are big-endian; a name carries its
// count first (one byte) and an empty name is the single byte 0. Comments give each field's
// offset from the record's first byte; N is a name's count byte plus its bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// One member of notices 131/5 and 131/7: id +0, level +4, location +8, gauge 1 +12, gauge 2 +16,
// gauge 1 maximum +20, gauge 2 maximum +24, class +28, name from +32 (offsets within the entry).
struct S_PARTY_MEMBER_FIELDS
{
    int32_t id = 0;
    int32_t level = 0;
    int32_t location = 0;
    int32_t gauge1 = 0;
    int32_t gauge2 = 0;
    int32_t gauge1Max = 0;
    int32_t gauge2Max = 0;
    int32_t classCode = 0;
    std::string name;
};

// ---- Requests (serial at +2) ----
// 1, 4, 7, 9 and 10: the id at +4.
std::vector<uint8_t> WritePartyIdRequest(uint8_t id, uint16_t serial, int32_t actorId);
// 2: the name from +4.
std::vector<uint8_t> WritePartyNameRequest(uint16_t serial, const std::string& name);
// 3: inviter +4, answer +8.
std::vector<uint8_t> WritePartyDeclineRequest(uint16_t serial, int32_t inviterId, uint8_t answer);
// 8: the head alone.
std::vector<uint8_t> WritePartyLeaveRequest(uint16_t serial);

// ---- Replies (serial +2, status +4, fields from +6) ----
// 1, 3, 4, 6, 7, 8, 9, 10 (and any id cut after its status).
std::vector<uint8_t> WritePartyStatusReply(uint8_t id, uint16_t serial, int16_t status);
// 2: the invited id at +6 when the status is 1.
std::vector<uint8_t> WritePartyInviteByNameReply(uint16_t serial, int16_t status, int32_t invitedId);

// ---- Notices (fields from +2) ----
// 1, 8, 9, 10: the id at +2.
std::vector<uint8_t> WritePartyIdNotice(uint8_t id, int32_t actorId);
// 2: inviter +2, name from +6.
std::vector<uint8_t> WritePartyNamedInviteNotice(int32_t inviterId, const std::string& name);
// 3 and 4: id +2, code +6.
std::vector<uint8_t> WritePartyIdCodeNotice(uint8_t id, int32_t actorId, uint8_t code);
// 5: count +2, the entries from +6 (the count is written as given, whatever the entries).
std::vector<uint8_t> WritePartyListNotice(int32_t count, const std::vector<S_PARTY_MEMBER_FIELDS>& members);
// 6: the head alone.
std::vector<uint8_t> WritePartyDissolvedNotice();
// 7: slot +2, the entry from +6.
std::vector<uint8_t> WritePartyJoinNotice(int32_t slot, const S_PARTY_MEMBER_FIELDS& member);
// 11: id +2, location +6.
std::vector<uint8_t> WritePartyLocationNotice(int32_t actorId, int32_t location);
// 12: count +2, entries from +6 of 28 bytes: id +0, level +4, gauge 1 +8, gauge 2 +12, gauge 1
// maximum +16, gauge 2 maximum +20, class +24.
std::vector<uint8_t> WritePartyStatusNotice(int32_t count, const std::vector<S_PARTY_MEMBER_FIELDS>& members);

} // namespace tools
