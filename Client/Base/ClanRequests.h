#pragma once
// The request ids of the clan (request group 10 of the request router), which the clan
// controller, the clan manager, the clan handlers and the router share; d[k] is parameter word k
// of the request's block.
#include "Client/Base/RequestBlock.h"

#include <cstdint>

constexpr int32_t kClanRequestFound = 10242;         // d[1]: mark byte, d[2]: the UTF-16 clan name
constexpr int32_t kClanRequestWithdraw = 10243;
constexpr int32_t kClanRequestInvite = 10245;        // d[1]: the actor id
constexpr int32_t kClanRequestInviteByName = 10246;  // d[1]: the UTF-16 name
constexpr int32_t kClanRequestDecline = 10247;       // d[1]: the answer (low byte)
constexpr int32_t kClanRequestAccept = 10249;
constexpr int32_t kClanRequestMemberIds = 10250;
constexpr int32_t kClanRequestDetailPage = 10251;    // d[1]: the ids, d[2]: their number
constexpr int32_t kClanRequestStatusCheck = 10252;
constexpr int32_t kClanRequestStatusPage = 10253;    // d[1]: the ids, d[2]: their number
constexpr int32_t kClanRequestLeave = 10254;
constexpr int32_t kClanRequestRank2 = 10255;         // d[1]: the member id
constexpr int32_t kClanRequestRank3 = 10256;         // d[1]: the member id
constexpr int32_t kClanRequestHandOver = 10257;      // d[1]: the member id
constexpr int32_t kClanRequestExpel = 10258;         // d[1]: the member id
constexpr int32_t kClanRequestClanName = 10261;      // d[1]: the clan id

// The answer with which the client declines a clan invitation by itself.
constexpr uint8_t kClanAutomaticDecline = 254;
