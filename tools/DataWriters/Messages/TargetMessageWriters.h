#pragma once
// The target and item offer records as they travel on the wire: the replies of category 20 and
// the offer notices of category 143, each writing its fields in wire order after its header.
#include <cstdint>
#include <vector>

namespace tools {

// Reply 20/1 (status 1 only): mode, status values 1 and 3, the actor id, then the tail values
// as given (status values 2 and 4; fewer make a short tail).
std::vector<uint8_t> WriteTargetStatusReply(uint16_t serial, int16_t status, uint8_t mode, int32_t value1,
                                            int32_t value3, int32_t actorId, const std::vector<int32_t>& tail);
// Reply 20/15 (status 1 only): the actor id, value1 (1 main, 2 secondary), status values 1 and
// 3, then the tail values as given.
std::vector<uint8_t> WriteTargetChoiceReply(uint16_t serial, int16_t status, int32_t actorId, uint8_t value1,
                                            int32_t statusValue1, int32_t statusValue3,
                                            const std::vector<int32_t>& tail);
// Reply 20/16 (status 1 only): the mode.
std::vector<uint8_t> WriteTargetClearReply(uint16_t serial, int16_t status, uint8_t mode);
// Replies 20/2, 4, 13, 14, 38 and 39: serial and status only.
std::vector<uint8_t> WriteTargetAnswerReply(uint8_t id, uint16_t serial, int16_t status);
// Replies 20/25 to 20/28: the offer id (status 1 only, and only when hasOfferId).
std::vector<uint8_t> WriteOfferReply(uint8_t id, uint16_t serial, int16_t status, bool hasOfferId, int32_t offerId);

// Notices 143/22 and 143/23: the offer id, then item ids, counts and values, each a counted
// array (written as given, so a test may write more than the eight a notice holds).
std::vector<uint8_t> WriteOfferListNotice(uint8_t id, int32_t offerId, const std::vector<int32_t>& itemIds,
                                          const std::vector<int32_t>& counts, const std::vector<int32_t>& values);
// Notice 143/29: the offer id only when hasOfferId.
std::vector<uint8_t> WriteOfferEndNotice(bool hasOfferId, int32_t offerId);
// Notice 143/30: the actor id.
std::vector<uint8_t> WriteEndMarkNotice(int32_t actorId);

} // namespace tools
