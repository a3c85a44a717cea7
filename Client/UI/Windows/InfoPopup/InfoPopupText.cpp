/*
 * Copies the record's texts up to a fixed length and cuts the choice string into button captions.
 */
#include "Client/UI/Windows/InfoPopup/InfoPopupText.h"

std::wstring CopyPromptText(const wchar_t* text)
{
    std::wstring out;
    if (text == nullptr)
        return out;
    for (size_t i = 0; i < kInfoPopupMaxText && text[i] != 0; ++i)
        out += text[i];
    return out;
}

std::vector<std::wstring> SplitChoices(const wchar_t* choices, size_t maxPieces)
{
    std::vector<std::wstring> pieces;
    if (choices == nullptr || maxPieces == 0)
        return pieces;
    const std::wstring all = CopyPromptText(choices);
    size_t start = 0;
    for (;;) {
        const size_t bar = all.find(L'|', start);
        pieces.push_back(all.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        // With maxPieces 2, "a|b|c" yields "a" and "b". A bar at the end yields an empty last
        // piece.
        if (bar == std::wstring::npos || pieces.size() == maxPieces)
            break;
        start = bar + 1;
    }
    return pieces;
}
