#pragma once
// The one current chat line: chat and notice handlers fill it before they fire their event of
// group 8, and the chat display reads it from there.
#include "Client/Net/CharName.h"

#include <cstdint>

struct S_CHAT_LINE
{
    static constexpr int kTextUnits = 256;

    int32_t kind = 0;
    int32_t senderId = 0;   // as received: an actor id, a code or 0
    S_CHAR_NAME senderName;
    // 256 units and a terminator: a line that fills every unit still ends.
    wchar_t text[kTextUnits + 1] = {};

    // Converts a UTF-8 text; at most maxUnits (up to 256) units are kept, always terminated.
    void SetText(const char* utf8, int length, int maxUnits = kTextUnits);
    // A name that is not an actor's: at most maxUnits units, the last unit and the count 0.
    void SetPlainName(const wchar_t* name, int maxUnits);
    void SetPlainNameUtf8(const char* utf8, int length, int maxUnits);
};
