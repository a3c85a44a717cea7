#pragma once
// The request ids of the friend list (request group 16 of the request router), which
// controllers, the game state's handlers and the router share; d[k] is parameter word k of the
// request's block.
#include "Client/Base/RequestBlock.h"

#include <cstdint>

constexpr int32_t kFriendRequestAddByName = 16386;    // d[1]: the UTF-16 name
constexpr int32_t kFriendRequestAddById = 16387;      // d[1]: the actor id
constexpr int32_t kFriendRequestCancelAdd = 16388;
constexpr int32_t kFriendRequestAnswer = 16389;       // d[1]: the answer (low byte)
constexpr int32_t kFriendRequestAccept = 16390;
constexpr int32_t kFriendRequestRemove = 16391;       // d[1]: the friend id
constexpr int32_t kFriendRequestGroupNames = 16394;
constexpr int32_t kFriendRequestMove = 16395;         // d[1]: the group, d[2]: the friend id
constexpr int32_t kFriendRequestRename = 16396;       // d[0]: 2 x renames, then (group, UTF-16 name) pairs
constexpr int32_t kFriendRequestIdList = 16397;
constexpr int32_t kFriendRequestDetailPass = 16398;
constexpr int32_t kFriendRequestDetailPage = 16399;
constexpr int32_t kFriendRequestStatusPass = 16400;
constexpr int32_t kFriendRequestStatusPage = 16401;

// The answer with which the client refuses an invitation by itself.
constexpr uint8_t kFriendAutomaticRefusal = 254;

// The commands the loading chain's page replies carry to the friend HUD panel.
constexpr int32_t kFriendDetailsLoadedCommand = 0x5007D;
constexpr int32_t kFriendStatusLoadedCommand = 0x5007E;

// A rename request's block has room for six (group, name) pairs after its count word.
constexpr int kFriendRenamesPerBlock = CRequestBlock::kMaxParams / 2;
