#pragma once
// The request ids of the item storage (request group 13 of the request router), which the storage
// controller and the router share. d[k] is parameter word k of the request's block
// (Client/Base/RequestBlock.h); d[1] is the keeper id in every request but the sort.

#include "Client/Base/RequestBlock.h"

#include <cstdint>

constexpr int32_t kStorageRequestMoneyIn = 13335;      // d[2]: the amount
constexpr int32_t kStorageRequestMoneyOut = 13336;     // d[2]: the amount
constexpr int32_t kStorageRequestDetails = 13337;      // d[2]: the storage slot
constexpr int32_t kStorageRequestFullDetails = 13338;  // d[2]: the storage slot
constexpr int32_t kStorageRequestPut = 13339;          // d[2]: bag slot, d[3]: storage slot, d[4]: count
constexpr int32_t kStorageRequestPutAll = 13340;       // d[2]: bag slot
constexpr int32_t kStorageRequestTake = 13341;         // d[2]: storage slot, d[3]: bag slot, d[4]: count
constexpr int32_t kStorageRequestTakeAll = 13342;      // d[2]: storage slot
constexpr int32_t kStorageRequestMove = 13343;         // d[2]: from, d[3]: to, d[4]: count
constexpr int32_t kStorageRequestClose = 13347;
constexpr int32_t kStorageRequestSort = 13348;         // d[1]: first slot, d[2]: end, d[3]: the order bytes
