#pragma once
// The two texts of a clan emblem: columns 0 and 1 of its row in data table 0xD12EA0A9, each cut
// to 7 characters and joined. The clan windows show it beside the clan name and in the creation
// window's emblem choice.
#include <cstdint>
#include <string>

constexpr uint32_t kClanEmblemTable = 0xD12EA0A9u;
constexpr uint32_t kClanEmblemChoiceTable = 0xC9179539u;

// False (and an empty text) when the table or its row is missing.
bool GetClanEmblemText(int32_t key, std::wstring& text);
