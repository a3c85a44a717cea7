#pragma once
// The request ids of the ignore list (request group 17 of the request router). d[k] is parameter
// word k of the request's block: a character id or the address of a UTF-16 name, then a value
// whose low byte is sent.
#include "Client/Base/RequestBlock.h"

#include <cstdint>

constexpr int32_t kIgnoreRequestList = 17410;
constexpr int32_t kIgnoreRequestAddById = 17411;     // d[1]: character id, d[2]: value
constexpr int32_t kIgnoreRequestAddByName = 17412;   // d[1]: the UTF-16 name, d[2]: value
constexpr int32_t kIgnoreRequestRemove = 17413;      // d[1]: character id
constexpr int32_t kIgnoreRequestSetValue = 17414;    // d[1]: character id, d[2]: value
