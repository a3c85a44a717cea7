/*
 * Turns one task message of group 15 into one category-12 socket call and, when the requester
 * wants an answer, files a reply message under the serial that call returned. HandleGroup15 finds
 * the sub-id and the block, Send makes the call and notes the serial and the reply's words in
 * S_DIALOG_SENT, and HandleGroup15 moves these into the reply. Sending has to come first, because
 * the serial is known only afterwards. A sub-id without a case leaves the serial at -1, so nothing
 * is filed for it.
 */
#include "Client/Net/Handlers/Dialogs/DialogRequests.h"

#include "Client/Net/GameClientSocket.h"
#include "Client/Net/Messages/Category12.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Shared/UString/UStringConvert.h"

#include <cwchar>
#include <memory>
#include <new>

// What one send leaves behind for the filing step. The serial keeps its -1 unless a call was made,
// context words a case does not set stay 0, and the two texts are filled for sub-ids 34 and 35
// only.
struct S_DIALOG_SENT
{
    int serial = -1;
    TaskPayloadWord context[4] = {};
    std::unique_ptr<wchar_t[]> label;
    std::unique_ptr<wchar_t[]> name;
};

namespace {

// The byte limits bound the UTF-8 that is sent, the unit limits the UTF-16 kept for the reply, so
// the two can cut differently: a label "ABC" fits the 5 bytes but is kept as "AB".
constexpr int kLabelBytes = 5;
constexpr int kNameBytes = 81;
constexpr size_t kLabelCopyUnits = 2;
constexpr size_t kNameCopyUnits = 21;

// The low 16 bits of parameter word k, taken as signed as the record fields are.
int16_t Low16(const CRequestBlock& b, int k)
{
    return static_cast<int16_t>(b.Low16(k));
}

// A text of at most units UTF-16 units of the source (null gives an empty copy).
std::unique_ptr<wchar_t[]> CopyText(const wchar_t* text, size_t units)
{
    // The extra unit and the zero fill keep the copy terminated even when all units are used. A
    // failed allocation gives null instead of throwing.
    std::unique_ptr<wchar_t[]> copy(new (std::nothrow) wchar_t[units + 1]());
    if (copy && text) {
        for (size_t i = 0; i < units && text[i] != 0; ++i)
            copy[i] = text[i];
    }
    return copy;
}

// The UTF-8 form of a UTF-16 text in a zeroed buffer of N bytes and a terminator.
template <int N>
struct S_CONVERTED
{
    char text[N + 1] = {};
    explicit S_CONVERTED(const wchar_t* units)
    {
        if (units)
            Utf16ToUtf8(text, N, units, -1);
        // Index N is the extra byte of the buffer, so this ends the text without cutting any of
        // the N bytes offered to the conversion.
        text[N] = 0;
    }
};

// Sub-ids whose sender reads no argument block.
bool NeedsNoBlock(int32_t subId)
{
    // Must agree with the cases in Send that never touch b. A sub-id missing here is dropped when
    // its message has no block; one listed wrongly would read its words from the empty stand-by
    // block.
    return subId == 26 || subId == 27 || subId == 36 || subId == 37 || subId == 39;
}

void Send(CGameClientSocket& s, int32_t subId, const CRequestBlock& b, S_DIALOG_SENT& out)
{
    TaskPayloadWord* c = out.context;
    switch (subId) {
    // The call gets d[1] cut to signed 16 bits while the reply gets the whole word: 65535 is
    // passed as -1 but returned to the requester as 65535.
    case 5: out.serial = s.Request_12_3(Low16(b, 1)); c[0] = b.Word(1); break;
    // d[2] is not part of the call; it only travels back to the requester in the reply.
    case 7: out.serial = s.Request_12_8(Low16(b, 1)); c[0] = b.Word(1); c[1] = b.Word(2); break;
    case 8: out.serial = s.Request_12_9(b.Word(1)); break;
    case 9: {
        // The typed answer: the UTF-16 text at d[1] as UTF-8, at most the field's 4097 bytes.
        std::unique_ptr<char[]> text(new (std::nothrow) char[4098]());
        // Leaving here keeps the serial at -1, so a failed allocation neither sends nor files
        // anything.
        if (!text)
            return;
        // Without a text the zeroed buffer goes out as an empty string.
        if (const wchar_t* units = b.Address<wchar_t>(1))
            Utf16ToUtf8(text.get(), 4097, units, -1);
        out.serial = s.Request_12_10(text.get());
        break;
    }
    case 10: out.serial = s.Request_12_11(b.Word(1)); break;
    case 11: out.serial = s.Request_12_12(b.Word(1)); break;
    case 14: out.serial = s.Request_12_15(b.Word(1)); break;
    case 17: out.serial = s.Request_12_19(Low16(b, 1), Low16(b, 2), Low16(b, 3)); break;
    case 18: out.serial = s.Request_12_20(Low16(b, 1), Low16(b, 2), Low16(b, 3)); break;
    case 19: out.serial = s.Request_12_21(Low16(b, 1), Low16(b, 2), Low16(b, 3)); break;
    case 20: out.serial = s.Request_12_22(Low16(b, 1), Low16(b, 2)); break;
    case 21: out.serial = s.Request_12_23({Low16(b, 1), Low16(b, 2), Low16(b, 3), Low16(b, 4), Low16(b, 5)}); break;
    case 22: out.serial = s.Request_12_24({Low16(b, 1), Low16(b, 2), Low16(b, 3), Low16(b, 4), Low16(b, 5)}); break;
    case 23: out.serial = s.Request_12_25({Low16(b, 1), Low16(b, 2), Low16(b, 3), Low16(b, 4), Low16(b, 5)}); break;
    case 24: out.serial = s.Request_12_26({Low16(b, 1), Low16(b, 2), Low16(b, 3), Low16(b, 4)}); break;
    case 25: out.serial = s.Request_12_27(b.Word(1)); break;
    case 26: out.serial = s.Request_12_28(); break;
    case 27: out.serial = s.Request_12_29(); break;
    case 28: {
        // d[2] points to the board's places, d[3] holds their number (at most the board's 64).
        const S_MARKER_BOARD_ITEM* items = b.Address<S_MARKER_BOARD_ITEM>(2);
        out.serial = s.Request_12_30(Low16(b, 1), items, b.Word(3));
        // The mask undoes the sign extension of Low16, so a d[1] of 65535 comes back as 65535 and
        // not as -1.
        c[0] = Low16(b, 1) & 0xFFFF;
        break;
    }
    case 29: out.serial = s.Request_12_31(b.LowByte(1), Low16(b, 2), Low16(b, 3)); c[0] = b.LowByte(1); break;
    case 30: {
        const uint8_t* ids = b.Address<uint8_t>(2);
        out.serial = s.Request_12_32(static_cast<uint32_t>(b.Word(1)), ids, b.Address<int16_t>(3),
                                     b.Address<int16_t>(4), b.LowByte(5));
        // Only the first id goes into the reply, however many were sent. The test keeps ids[0]
        // from being read through null or from an empty list, which give 0.
        c[0] = ids && b.Word(1) > 0 ? ids[0] : 0;
        break;
    }
    case 31: out.serial = s.Request_12_33(b.LowByte(1)); c[0] = b.LowByte(1); break;
    case 32: {
        const uint8_t* bytes = b.Address<uint8_t>(2);
        out.serial = s.Request_12_34(bytes, b.Word(1));
        c[0] = bytes && b.Word(1) > 0 ? bytes[0] : 0;
        break;
    }
    // Here d[2] and d[3] are context for the reply alone, while the call takes d[1], d[4] and
    // d[5].
    case 33:
        out.serial = s.Request_12_35(b.LowByte(1), Low16(b, 4), Low16(b, 5));
        c[0] = b.LowByte(1);
        c[1] = Low16(b, 2) & 0xFFFF;
        c[2] = Low16(b, 3) & 0xFFFF;
        break;
    case 34: {
        const S_CONVERTED<kLabelBytes> label(b.Address<wchar_t>(3));
        const S_CONVERTED<kNameBytes> name(b.Address<wchar_t>(4));
        out.serial = s.Request_12_36(b.LowByte(1), b.LowByte(2), label.text, name.text);
        c[0] = b.LowByte(1);
        c[1] = b.LowByte(2);
        // The reply gets its own copies of the original UTF-16, so its texts do not depend on how
        // long the requester keeps the block's buffers.
        out.label = CopyText(b.Address<wchar_t>(3), kLabelCopyUnits);
        out.name = CopyText(b.Address<wchar_t>(4), kNameCopyUnits);
        break;
    }
    // The list form of sub-id 34: d[1] counts the bytes at d[2], which moves the single byte to
    // d[3] and the texts to d[4] and d[5].
    case 35: {
        const uint8_t* bytes = b.Address<uint8_t>(2);
        const S_CONVERTED<kLabelBytes> label(b.Address<wchar_t>(4));
        const S_CONVERTED<kNameBytes> name(b.Address<wchar_t>(5));
        out.serial = s.Request_12_37(bytes, b.Word(1), b.LowByte(3), label.text, name.text);
        c[0] = bytes && b.Word(1) > 0 ? bytes[0] : 0;
        c[1] = b.LowByte(3);
        out.label = CopyText(b.Address<wchar_t>(4), kLabelCopyUnits);
        out.name = CopyText(b.Address<wchar_t>(5), kNameCopyUnits);
        break;
    }
    case 36: out.serial = s.Request_12_38(); break;
    // The request number does not follow from the sub-id: 36 sends 12_38, 37 sends 12_48 and 38
    // sends 12_40.
    case 37: out.serial = s.Request_12_48(); break;
    case 38: out.serial = s.Request_12_40(b.Word(1)); break;
    case 39: out.serial = s.Request_12_41(); break;
    case 42: out.serial = s.Request_12_44(b.Word(1)); break;
    case 45: out.serial = s.Request_12_47(Low16(b, 1)); c[0] = b.Word(1); c[1] = b.Word(2); break;
    case 46: out.serial = s.Request_12_49(b.Word(1)); break;
    case 47: out.serial = s.Request_12_50(b.LowByte(1)); break;
    case 52: out.serial = s.Request_12_55(b.LowByte(1)); break;
    default: break;
    }
}

} // namespace

void CNetRequestTask::HandleGroup15(const S_TASK_MESSAGE& msg)
{
    if (!RequireConnection())
        return;
    // The low ten bits are the sub-id within the group: 15394 & 1023 is 34. The unmasked value is
    // what gets filed below.
    const int32_t subId = msg.nSubId & 1023;
    const CRequestBlock* block = RequestBlockOf(msg);
    if (!block && !NeedsNoBlock(subId))
        return;
    static const CRequestBlock kNoBlock;
    S_DIALOG_SENT sent;
    Send(*GetSocket(), subId, block ? *block : kNoBlock, sent);
    CPendingRequests* pending = GetPendingRequests();
    // The request has already gone out by now; these tests only decide whether a reply is filed.
    // Payload word 2 below 1 means none is.
    if (!pending || sent.serial < 1 || msg.anParam[2] < 1)
        return;
    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    for (int i = 0; i < 4; ++i)
        reply.anParam[i] = sent.context[i];
    const uint16_t serial = static_cast<uint16_t>(sent.serial);
    const uint32_t sendNow = static_cast<uint32_t>(msg.anParam[3]);
    // These two sub-ids hand their texts over by move, so sent.label and sent.name must not be
    // used after this call.
    if (subId == 34 || subId == 35)
        pending->AddWithOwnedTexts(serial, static_cast<uint32_t>(msg.nSubId), reply, sendNow, std::move(sent.label),
                                   std::move(sent.name));
    else
        pending->AddWithMessage(serial, static_cast<uint32_t>(msg.nSubId), reply, sendNow);
}
