#include "Client/Net/Handlers/Dialogs/Category16Requests.h"

#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetRequestTask.h"
#include "Shared/UString/UStringConvert.h"

#include <cstring>

namespace {

constexpr int kShortTextBytes = 512;
constexpr int kLongTextBytes = 4096;
constexpr int kLongTextUnits = 1024;
constexpr int kLineTextBytes = 1025;

// A UTF-16 text converted into a zeroed buffer of N bytes: a character that does not fit whole
// ends the text, and a terminator always follows (at most N - 1 bytes of text).
template <int N>
struct S_CONVERTED_TEXT
{
    char text[N] = {};
    S_CONVERTED_TEXT(const wchar_t* units, int maxUnits)
    {
        if (units) {
            int count = 0;
            while (count < maxUnits && units[count] != 0)
                ++count;
            // The last byte is the terminator's: no character is cut by it.
            Utf16ToUtf8(text, N - 1, units, count);
        }
        text[N - 1] = 0;
    }
};

// A caller's UTF-8 text taken as it is: up to its terminator and at most N - 1 bytes, always
// terminated, so a shorter text is never read past its end.
template <int N>
struct S_COPIED_TEXT
{
    char text[N] = {};
    explicit S_COPIED_TEXT(const char* bytes)
    {
        if (bytes) {
            const size_t n = strnlen(bytes, N - 1);
            std::memcpy(text, bytes, n);
        }
    }
};

int SendGroup19(CGameClientSocket& socket, int32_t subId, const CRequestBlock* block)
{
    switch (subId) {
    case 2: {
        if (!block || !block->Address<wchar_t>(1))
            return -1;
        const S_CONVERTED_TEXT<kShortTextBytes> text(block->Address<wchar_t>(1), kShortTextBytes);
        return socket.Request_16_5(text.text);
    }
    case 4: {
        if (!block)
            return -1;
        const S_CONVERTED_TEXT<kLongTextBytes> text1(block->Address<wchar_t>(2), kLongTextUnits);
        const S_COPIED_TEXT<kLongTextBytes> text2(block->Address<char>(3));
        return socket.Request_16_1(block->Word(1), text1.text, text2.text);
    }
    case 5: {
        if (!block)
            return -1;
        const S_COPIED_TEXT<kLongTextBytes> text(block->Address<char>(2));
        return socket.Request_16_3(text.text);
    }
    case 6: return socket.Request_16_2();
    case 7: return socket.Request_16_4();
    default: return -1;
    }
}

} // namespace

void CNetRequestTask::HandleGroup19(const S_TASK_MESSAGE& msg)
{
    if (!RequireConnection())
        return;
    const int serial = SendGroup19(*GetSocket(), msg.nSubId & 1023, RequestBlockOf(msg));
    RegisterReply(serial, msg, MakeReplyMessage(msg));
}

void CNetRequestTask::HandleGroup20(const S_TASK_MESSAGE& msg)
{
    if (!RequireConnection())
        return;
    if ((msg.nSubId & 1023) != 2)
        return;
    const CRequestBlock* block = RequestBlockOf(msg);
    if (!block || !block->Address<wchar_t>(1))
        return;
    const S_CONVERTED_TEXT<kLineTextBytes> text(block->Address<wchar_t>(1), kLineTextBytes);
    RegisterReply(GetSocket()->Request_17_1(text.text), msg, MakeReplyMessage(msg));
}
