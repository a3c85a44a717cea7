#pragma once
// The record's texts as the info popup takes them: bounded copies, so the record stays as it
// came, and the choice string cut at every '|'.
#include <cstddef>
#include <string>
#include <vector>

// Longest prompt or choice text taken from the record, in units.
constexpr size_t kInfoPopupMaxText = 1025;

std::wstring CopyPromptText(const wchar_t* text);
// At most maxPieces pieces (further ones are dropped); an empty string is one empty piece and a
// null string none.
std::vector<std::wstring> SplitChoices(const wchar_t* choices, size_t maxPieces);
