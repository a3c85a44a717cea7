#pragma once
// The request ids of the clan relation (request group 30 of the request router), which the
// relation controller, the relation state, the relation handlers and the router share; d[k] is
// parameter word k of the request's block.
#include "Client/Base/RequestBlock.h"

#include <cstdint>

constexpr int32_t kRelationRequestOverview = 30722;    // 36/1
constexpr int32_t kRelationRequestDisabled = 30723;    // nothing is sent
constexpr int32_t kRelationRequestSetText = 30724;     // 36/3; d[1]: the UTF-16 text
constexpr int32_t kRelationRequestClearText = 30725;   // 36/4
constexpr int32_t kRelationRequestText = 30726;        // 36/5
constexpr int32_t kRelationRequestRelation = 30727;    // 36/7
constexpr int32_t kRelationRequestList = 30728;        // 36/9; d[1]: value (low byte)
constexpr int32_t kRelationRequestPage = 30729;        // 36/10; d[1]: the ids, d[2]: their number
constexpr int32_t kRelationRequestByName = 30730;      // 36/12; d[1]: UTF-16 clan name, d[2..4]: values
constexpr int32_t kRelationRequestById = 30731;        // 36/11; d[1]: clan id, d[2]: UTF-16 clan name, d[3..5]: values
constexpr int32_t kRelationRequestEnd = 30732;         // 36/13
constexpr int32_t kRelationRequestAnswer = 30733;      // 36/18
constexpr int32_t kRelationRequestWithdraw = 30734;    // 36/19
