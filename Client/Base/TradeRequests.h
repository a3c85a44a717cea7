#pragma once
// The request ids of the exchange, the offered and sale lists, the skill slots and the trade grid
// (request group 13 of the request router); d[k] is parameter word k of the request's block
// (Client/Base/RequestBlock.h).

#include "Client/Base/RequestBlock.h"

#include <cstdint>

constexpr int32_t kTradeRequestAsk = 13314;          // d[1]: the character asked
constexpr int32_t kTradeRequestAnswer = 13315;       // d[1]: the answer (low byte)
constexpr int32_t kTradeRequestMoney = 13316;        // d[1]: the money offered
constexpr int32_t kTradeRequestOffer = 13317;        // d[1]: bag slot, d[2]: count, d[3]: offer slot
constexpr int32_t kTradeRequestOfferAll = 13318;     // d[1]: bag slot, d[2]: offer slot
constexpr int32_t kTradeRequestTakeBack = 13319;     // d[1]: offer slot
constexpr int32_t kTradeRequestLock = 13320;         // d[1]: the lock value
constexpr int32_t kTradeRequestUnlock = 13321;
constexpr int32_t kTradeRequestCancel = 13322;
constexpr int32_t kTradeRequestConfirm = 13323;
constexpr int32_t kTradeRequestSalePrice = 13352;    // d[1]: the item key's address, d[2]: the price
constexpr int32_t kTradeRequestSaleList = 13353;     // d[1]: the character whose grid
constexpr int32_t kTradeRequestSaleDetails = 13354;  // d[1]: the item key's address, d[2]: value1
constexpr int32_t kTradeRequestSaleTitle = 13360;    // d[1]: the title (UTF-16, zero-terminated)
