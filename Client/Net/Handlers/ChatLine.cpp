/*
 * Fills the chat line's fixed buffers from UTF-8 or wide text, cutting what is too long.
 */
#include "Client/Net/Handlers/ChatLine.h"

#include "Shared/UString/UStringConvert.h"

#include <cstring>

void S_CHAT_LINE::SetText(const char* utf8, int length, int maxUnits)
{
    // One unit more than is kept, so a longer text is seen and cut rather than refused.
    wchar_t converted[kTextUnits + 2] = {};
    if (utf8 && length > 0)
        Utf8ToUtf16(converted, kTextUnits + 1, utf8, length);
    // With maxUnits 100, units 100 to 255 are zeroed; a negative limit, or one of 256 or more,
    // cuts nothing here.
    if (maxUnits >= 0 && maxUnits < kTextUnits)
        std::memset(converted + maxUnits, 0, sizeof(wchar_t) * static_cast<size_t>(kTextUnits - maxUnits));
    std::memcpy(text, converted, sizeof(wchar_t) * kTextUnits);
    text[kTextUnits] = 0;
}

void S_CHAT_LINE::SetPlainName(const wchar_t* name, int maxUnits)
{
    // Reset first, so a null name leaves no earlier sender behind.
    senderName = S_CHAR_NAME();
    if (!name)
        return;
    // Keeps the loop off the last unit, which stays as the reset left it.
    if (maxUnits > S_CHAR_NAME::kUnits - 1)
        maxUnits = S_CHAR_NAME::kUnits - 1;
    for (int i = 0; i < maxUnits && name[i]; ++i)
        senderName.text[i] = name[i];
}

void S_CHAT_LINE::SetPlainNameUtf8(const char* utf8, int length, int maxUnits)
{
    wchar_t converted[S_CHAR_NAME::kUnits + 1] = {};
    if (utf8 && length > 0)
        Utf8ToUtf16(converted, S_CHAR_NAME::kUnits, utf8, length);
    SetPlainName(converted, maxUnits);
}
