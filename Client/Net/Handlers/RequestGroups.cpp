// The request router's group handlers of the login, the character data, chat, the world time
// and the weather: each turns a request message into a request of the client socket and files
// the reply the asking task waits for.
#include "Client/Net/Handlers/RequestGroupHost.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Net/PendingRequests.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/CharName.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Net/NetRequestTask.h"
#include "Shared/UString/UStringConvert.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// The base has a protected destructor and so cannot be a static object itself. This empty class
// can, and it answers with the base's defaults.
class CNoRequestGroupHost : public IRequestGroupHost {
};
CNoRequestGroupHost s_NoHost;
// Not owned: only the pointer is kept, so an installed host must live until another one, or null,
// replaces it. Null means s_NoHost answers.
IRequestGroupHost* s_pHost = nullptr;

// 40 units of text and the terminator.
constexpr int kOwnTextUnits = 41;

// The typed block of request 3080.
const S_REQUEST_NAME_BLOCK* NameBlock(const S_TASK_MESSAGE& msg)
{
    // Word 4 carries the address of the block, and the cast checks nothing, so this may be used
    // only for a request whose sender put this block type there. A zero word gives null, which the
    // caller tests.
    return reinterpret_cast<const S_REQUEST_NAME_BLOCK*>(msg.anParam[4]);
}

// A UTF-16 text converted into a zeroed buffer of capacity bytes plus the terminator.
template <int N>
struct S_UTF8_BUFFER
{
    // Zeroed in full, so a null source leaves a valid empty text and the request goes out with it.
    char text[N + 1] = {};
    explicit S_UTF8_BUFFER(const wchar_t* source)
    {
        if (source)
            Utf16ToUtf8(text, N + 1, source, -1);
    }
};

// The forms differ in where the request keeps the reply's kind, sub-id and send flag. In FORM_KS
// word 3 serves twice: with word 2 = 5 and word 3 = 9 the reply has kind 5 and sub-id 9, and the
// flag is 9 too.
enum EReplyForm
{
    FORM_K3,    // kind 3, sub-id word 2, flag word 3
    FORM_KS,    // kind word 2, sub-id word 3, flag word 3
    FORM_KS0,   // as KS, posted
};

// Files the reply of a sent request: only for a serial of 1 or more and a reply sub-id (word 2)
// above 0.
void FileReply(CPendingRequests* pending, int serial, const S_TASK_MESSAGE& request, EReplyForm form,
               TaskPayloadWord p0 = 0, TaskPayloadWord p1 = 0)
{
    // A serial below 1 means there is no sent request to wait for. Word 2 is tested in every form,
    // although in the KS forms it is the reply's kind; the sub-id in word 3 goes untested there.
    if (!pending || serial < 1 || request.anParam[2] <= 0)
        return;
    S_TASK_MESSAGE reply;
    // Words 0 and 1 of a request name the task the reply is addressed to.
    reply.nClassCode = static_cast<int32_t>(request.anParam[0]);
    reply.nId = static_cast<int32_t>(request.anParam[1]);
    if (form == FORM_K3) {
        reply.nKind = TASK_KIND_DATA;
        reply.nSubId = static_cast<int32_t>(request.anParam[2]);
    } else {
        reply.nKind = static_cast<int32_t>(request.anParam[2]);
        reply.nSubId = static_cast<int32_t>(request.anParam[3]);
    }
    // The reply gets just these two payload values; the request's own words are not copied, so a
    // case that wants its argument back must pass it in.
    reply.anParam[0] = p0;
    reply.anParam[1] = p1;
    const uint32_t sendNow = form == FORM_KS0 ? 0u : static_cast<uint32_t>(request.anParam[3]);
    pending->AddWithMessage(static_cast<uint16_t>(serial), static_cast<uint32_t>(request.nSubId), reply, sendNow);
}

// The own character's request of one of its lists: the request message itself is filed (its
// target is none, so the completion delivers nothing), with the asking actor's id as the value.
void FileSelf(CPendingRequests* pending, int serial, const S_TASK_MESSAGE& request)
{
    // Words 2 and 3 are not looked at here, so unlike FileReply this files the request even when
    // it names no reply sub-id.
    if (pending && serial >= 1)
        pending->AddWithMessage(static_cast<uint16_t>(serial), static_cast<uint32_t>(request.anParam[0]), request, 1);
}

// The reply form of groups 25 and 32: kind and sub-id from words 2 and 3, always at once.
void FileAtOnce(CPendingRequests* pending, int serial, const S_TASK_MESSAGE& request)
{
    if (!pending || serial < 1)
        return;
    S_TASK_MESSAGE reply(static_cast<int32_t>(request.anParam[0]), static_cast<int32_t>(request.anParam[1]),
                         static_cast<int32_t>(request.anParam[2]), static_cast<int32_t>(request.anParam[3]));
    // Word 3 is already the sub-id and no word is left as a flag, hence the fixed 1.
    pending->AddWithMessage(static_cast<uint16_t>(serial), static_cast<uint32_t>(request.nSubId), reply, 1);
}

// Null both when there is no own actor and when it is not a local player, so one test covers the
// two cases.
CLocalPlayer* OwnLocalPlayer()
{
    CActor* own = g_GameStateTask.GetPlayer();
    return own ? AsLocalPlayer(own) : nullptr;
}

// The party mode word of the own character: 1 party, 2 raid, 0 none.
int32_t OwnPartyMode()
{
    const CLocalPlayer* own = OwnLocalPlayer();
    return own ? own->m_nPartyMode : 0;
}

// Builds the creation record from the preview character and returns the serial, or -1 when there
// is no preview. FileReply then files nothing, as -1 is below 1.
int SendNewCharacter(CGameClientSocket& socket)
{
    CPlayerCharacter* preview = g_GameStateTask.FindActorCharacter(GetRequestGroupHost().GetPreviewCharacterId());
    // Id 0 stands for no preview, so it is refused whatever the lookup returned for it.
    if (!preview || GetRequestGroupHost().GetPreviewCharacterId() == 0)
        return -1;
    S_REQ_2_2 record;
    // Must come before the setters and the field writes below, which fill in the constructed
    // record.
    ConstructRecord(record);
    // One buffer serves both name parts, so the first must be handed to the record before the
    // second conversion overwrites it.
    char part[S_CHAR_NAME::kPartBytes];
    preview->m_Name.FirstPartToUtf8(part);
    record.SetNameFirstPart(part);
    preview->m_Name.SecondPartToUtf8(part);
    record.SetNameSecondPart(part);
    record.SetText3(nullptr);
    // Sex, body type, look byte and equipment ids come from the character's effective getters,
    // while the equipment values and the other fields are read from this appearance. Entries 8, 9
    // and 10 each combine both sources.
    const S_APPEARANCE& look = preview->GetEffectiveAppearance();
    record.sex = preview->GetEffectiveSex();
    record.lookWord = static_cast<int16_t>(look.nShapeWeight);
    record.bodyType = preview->GetEffectiveBodyType();
    record.look7 = preview->GetEffectiveLookByte();
    record.equip9Id = static_cast<uint8_t>(preview->GetEffectiveEquipId(9));
    record.equip9Value = static_cast<uint8_t>(look.aEquipment[9].nValue);
    record.equip8Value = static_cast<uint8_t>(look.aEquipment[8].nValue);
    record.equip8Id = static_cast<uint8_t>(preview->GetEffectiveEquipId(8));
    record.equip10Value = static_cast<uint8_t>(look.aEquipment[10].nValue);
    // What character make adds: the height slider, the birth date, the voice (style byte) and the
    // second style of entry 8's part.
    record.value23 = static_cast<int16_t>(look.nHeightSlider);
    record.look3 = look.nBirthMonth;
    record.look4 = look.nBirthDay;
    record.look5 = look.nLookFlag;
    record.look6 = look.nLookByteA;
    // The successor of the choice, capped at 3: choice 0 gives 1, 2 gives 3 and 5 still gives 3.
    // Without a host the choice is 0 and the option 1.
    const int32_t option = GetRequestGroupHost().GetCreationChoice() + 1;
    record.option = static_cast<uint8_t>(option > 3 ? 3 : option);
    return socket.Request_2_2(record);
}

} // namespace

IRequestGroupHost* SetRequestGroupHost(IRequestGroupHost* host)
{
    // The raw pointer is returned, null included, so a caller can put the earlier state back by
    // passing it in again.
    IRequestGroupHost* previous = s_pHost;
    s_pHost = host;
    return previous;
}

IRequestGroupHost& GetRequestGroupHost()
{
    // Never a null reference, so callers need no test. The host is looked up on each call, and a
    // newly installed one serves from the next call on.
    return s_pHost ? *s_pHost : s_NoHost;
}

// A group number is the request id divided by 1024: 2051 belongs to group 2 and 25602 to group 25.
// The handlers are members of the router, so one may be defined in any source file; a new group
// has to be added here to be reached.
void InstallRequestGroups(CNetRequestTask& router)
{
    router.SetGroupHandler(2, &CNetRequestTask::HandleGroup2);
    router.SetGroupHandler(3, &CNetRequestTask::HandleGroup3);
    router.SetGroupHandler(4, &CNetRequestTask::HandleGroup4);
    router.SetGroupHandler(5, &CNetRequestTask::HandleGroup5);
    router.SetGroupHandler(6, &CNetRequestTask::HandleGroup6);
    router.SetGroupHandler(10, &CNetRequestTask::HandleGroup10);
    router.SetGroupHandler(12, &CNetRequestTask::HandleGroup12);
    router.SetGroupHandler(13, &CNetRequestTask::HandleGroup13);
    router.SetGroupHandler(14, &CNetRequestTask::HandleGroup14);
    router.SetGroupHandler(15, &CNetRequestTask::HandleGroup15);
    router.SetGroupHandler(16, &CNetRequestTask::HandleGroup16);
    router.SetGroupHandler(17, &CNetRequestTask::HandleGroup17);
    router.SetGroupHandler(19, &CNetRequestTask::HandleGroup19);
    router.SetGroupHandler(20, &CNetRequestTask::HandleGroup20);
    router.SetGroupHandler(22, &CNetRequestTask::HandleGroup22);
    router.SetGroupHandler(25, &CNetRequestTask::HandleGroup25);
    router.SetGroupHandler(28, &CNetRequestTask::HandleGroup28);
    router.SetGroupHandler(29, &CNetRequestTask::HandleGroup29);
    router.SetGroupHandler(30, &CNetRequestTask::HandleGroup30);
    router.SetGroupHandler(31, &CNetRequestTask::HandleGroup31);
    router.SetGroupHandler(33, &CNetRequestTask::HandleGroup33);
    router.SetGroupHandler(32, &CNetRequestTask::HandleGroup32);
    router.SetGroupHandler(34, &CNetRequestTask::HandleGroup34);
}

void CNetRequestTask::HandleGroup2(const S_TASK_MESSAGE& msg)
{
    if (!RequireConnection())
        return;
    // The full id is compared: 2051 is 2 * 1024 + 3, the only request this group answers.
    if (msg.nSubId != 2051)
        return;
    IRequestGroupHost& host = GetRequestGroupHost();
    int serial = 0;
    {
        // Unsealed for the send alone: the socket wipes its own copies, and these go as the
        // block ends.
        const CLoginTexts texts(host);
        // With no host installed both texts are empty and both values 0, and the request is still
        // sent.
        serial = GetSocket()->Request_1_1(host.GetSelectedWorldId(), 2, texts.GetAccountId(), texts.GetPassword(),
                                          host.GetClientValue());
    }
    // Form L: kind and sub-id from words 2 and 3, the send flag from word 4.
    CPendingRequests* pending = GetPendingRequests();
    // FileReply does not fit here: it would take the send flag from word 3, which in this form is
    // the sub-id alone.
    if (!pending || serial < 1 || msg.anParam[2] <= 0)
        return;
    S_TASK_MESSAGE reply(static_cast<int32_t>(msg.anParam[0]), static_cast<int32_t>(msg.anParam[1]),
                         static_cast<int32_t>(msg.anParam[2]), static_cast<int32_t>(msg.anParam[3]));
    pending->AddWithMessage(static_cast<uint16_t>(serial), static_cast<uint32_t>(msg.nSubId), reply,
                            static_cast<uint32_t>(msg.anParam[4]));
}

// In the cases below the socket call is an argument of FileReply or FileSelf, so the request is
// sent before the filing conditions are tested. A message with 0 in word 2 thus still goes out
// through FileReply's cases, but no reply is filed for it.
void CNetRequestTask::HandleGroup3(const S_TASK_MESSAGE& msg)
{
    CGameClientSocket* socket = GetSocket();
    if (!socket)
        return;
    CPendingRequests* pending = GetPendingRequests();
    switch (msg.nSubId & 1023) {
    case 5:
        // Words 4 and 5 are not sent; they come back to the asker as the reply's first two payload
        // words.
        FileReply(pending, socket->Request_2_7(), msg, FORM_KS, msg.anParam[4], msg.anParam[5]);
        break;
    case 7:
        FileReply(pending, SendNewCharacter(*socket), msg, FORM_KS0);
        break;
    case 8: {
        const S_REQUEST_NAME_BLOCK* block = NameBlock(msg);
        // Both the block and its name are required; without either nothing is sent.
        if (!block || !block->name)
            return;
        S_REQ_2_3 record;
        ConstructRecord(record);
        record.value1 = block->value1;
        char name[33];
        WideTextToUtf8(block->name, name);
        record.SetName(name);
        FileReply(pending, socket->Request_2_3(record), msg, FORM_K3);
        break;
    }
    case 9:
        // The value sent is also returned in the reply, which tells the asker which request was
        // answered.
        FileReply(pending, socket->Request_2_4(static_cast<int32_t>(msg.anParam[4])), msg, FORM_KS, msg.anParam[4]);
        break;
    case 10: {
        CLocalPlayer* own = OwnLocalPlayer();
        if (!own || !own->CanStartTimedState())
            return;
        // Set before the send and not taken back, so the timer runs whether or not a serial is
        // returned.
        own->m_afTimers[0] = 1.0f;
        FileReply(pending, socket->Request_2_5(), msg, FORM_K3);
        break;
    }
    case 12:
        FileReply(pending, socket->Request_2_6(), msg, FORM_K3);
        break;
    case 19: {
        const CRequestBlock* block = RequestBlockOf(msg);
        // Block word 1 is the address of a two-part name, and each part is converted and sent on
        // its own.
        const S_CHAR_NAME* name = block ? block->Address<S_CHAR_NAME>(1) : nullptr;
        if (!name)
            return;
        char first[S_CHAR_NAME::kPartBytes];
        char second[S_CHAR_NAME::kPartBytes];
        name->FirstPartToUtf8(first);
        name->SecondPartToUtf8(second);
        FileReply(pending, socket->Request_2_27(first, second, nullptr), msg, FORM_K3);
        break;
    }
    case 20: {
        const CRequestBlock* block = RequestBlockOf(msg);
        if (!block)
            return;
        uint16_t flags = block->Low16(1);
        // Bit 0x2 decides whether 0x4 and 0x8 mean anything: with it exactly one of them is set,
        // 0x8 in a party or raid and 0x4 otherwise. So 0x2 becomes 0xA in a party, 0xE becomes 0x6
        // outside one, and 0xD, lacking 0x2, becomes 0x1.
        if (flags & 0x2u) {
            if (OwnPartyMode() != 0)
                flags = static_cast<uint16_t>((flags & ~0x4u) | 0x8u);
            else
                flags = static_cast<uint16_t>((flags & ~0x8u) | 0x4u);
        } else {
            flags = static_cast<uint16_t>(flags & ~0xCu);
        }
        // The reply carries the adjusted flags, the ones really sent, and not those the asker
        // passed in.
        FileReply(pending, socket->Request_2_37(static_cast<int16_t>(flags)), msg, FORM_K3, flags);
        break;
    }
    case 23:
    case 24: {
        const CRequestBlock* block = RequestBlockOf(msg);
        if (!block)
            return;
        // The two text requests differ in the message and in the room for the text, 41 or 161
        // bytes; a missing text is sent empty.
        if ((msg.nSubId & 1023) == 23) {
            const S_UTF8_BUFFER<41> text(block->Address<wchar_t>(1));
            FileReply(pending, socket->Request_2_41(text.text), msg, FORM_K3);
        } else {
            const S_UTF8_BUFFER<161> text(block->Address<wchar_t>(1));
            FileReply(pending, socket->Request_2_42(text.text), msg, FORM_K3);
        }
        break;
    }
    case 26: {
        const CRequestBlock* block = RequestBlockOf(msg);
        if (!block)
            return;
        const wchar_t* argument = block->Address<wchar_t>(1);
        const S_UTF8_BUFFER<161> text(argument);
        const int serial = socket->Request_2_49(text.text);
        // The same conditions as in FileReply, tested before the copy is made. The filing is
        // written out here because the record also has to own a text.
        if (!pending || serial < 1 || msg.anParam[2] <= 0)
            return;
        // The text the reply puts into the own character: the pending record owns the copy and
        // the reply is delivered at once, so the copy never outlives its message.
        std::unique_ptr<wchar_t[]> copy(new (std::nothrow) wchar_t[kOwnTextUnits]());
        // The request has already been sent by now; without memory for the copy it just gets no
        // reply filed.
        if (!copy)
            return;
        if (argument)
            for (int i = 0; i < kOwnTextUnits - 1 && argument[i]; ++i)
                copy[i] = argument[i];
        S_TASK_MESSAGE reply(static_cast<int32_t>(msg.anParam[0]), static_cast<int32_t>(msg.anParam[1]),
                             TASK_KIND_DATA, static_cast<int32_t>(msg.anParam[2]));
        // Passes a fixed 1 for the send flag, whatever word 3 of the request says.
        pending->AddWithOwnedText(static_cast<uint16_t>(serial), static_cast<uint32_t>(msg.nSubId), reply, 1,
                                  std::move(copy));
        break;
    }
    case 30: {
        const CRequestBlock* block = RequestBlockOf(msg);
        if (!block)
            return;
        const int32_t value = block->Word(1);
        FileReply(pending, socket->Request_2_58(value), msg, FORM_K3, value);
        break;
    }
    // Sub-ids 35 to 39 file the request itself through FileSelf; those from 40 on build a reply
    // message again.
    case 35: FileSelf(pending, socket->Request_2_43(), msg); break;
    case 36: FileSelf(pending, socket->Request_2_44(), msg); break;
    case 37: FileSelf(pending, socket->Request_2_45(), msg); break;
    case 38: FileSelf(pending, socket->Request_2_46(), msg); break;
    case 39: FileSelf(pending, socket->Request_2_34(), msg); break;
    case 40: FileReply(pending, socket->Request_2_52(), msg, FORM_KS); break;
    case 41: FileReply(pending, socket->Request_2_63(), msg, FORM_K3); break;
    case 42: FileReply(pending, socket->Request_2_62(), msg, FORM_K3); break;
    case 43: FileReply(pending, socket->Request_2_61(), msg, FORM_K3); break;
    default: break;
    }
}

void CNetRequestTask::HandleGroup4(const S_TASK_MESSAGE& msg)
{
    if (!RequireConnection())
        return;
    const CRequestBlock* block = RequestBlockOf(msg);
    if (!block)
        return;
    CGameClientSocket* socket = GetSocket();
    // Word 1 is a text for most sub-ids, but for 4 it is an actor id. There text1 is no usable
    // address and must not be read.
    const wchar_t* text1 = block->Address<wchar_t>(1);
    const wchar_t* text2 = block->Address<wchar_t>(2);
    int serial = -1;
    switch (msg.nSubId & 1023) {
    // The converted text is a temporary that lives until the end of the full statement, long
    // enough for the call. Keeping the pointer for a later statement would leave it dangling.
    case 2: serial = socket->Request_3_2(S_UTF8_BUFFER<1024>(text1).text); break;
    case 3: serial = socket->Request_3_1(S_UTF8_BUFFER<1024>(text1).text); break;
    case 4: {
        const int32_t target = block->Word(1);
        // A message to the own character is dropped before anything is sent.
        if (static_cast<uint32_t>(target) == g_GameStateTask.GetOwnPlayerId())
            return;
        serial = socket->Request_3_3(target, S_UTF8_BUFFER<1024>(text2).text);
        break;
    }
    case 5: {
        if (!text1)
            return;
        // A character found by name is addressed by id with 3/3, like sub-id 4, after the same
        // test for the own one. When no actor has the name, or the actor is not a character, the
        // name itself is sent with 3/4.
        CActor* named = g_GameStateTask.GetActorMap().FindByName(text1);
        CCharacter* character = named ? AsCharacter(named) : nullptr;
        if (character) {
            if (static_cast<uint32_t>(character->GetId()) == g_GameStateTask.GetOwnPlayerId())
                return;
            serial = socket->Request_3_3(character->GetId(), S_UTF8_BUFFER<1024>(text2).text);
        } else {
            serial = socket->Request_3_4(S_UTF8_BUFFER<32>(text1).text, S_UTF8_BUFFER<1024>(text2).text);
        }
        break;
    }
    case 6: serial = socket->Request_3_7(S_UTF8_BUFFER<1024>(text1).text); break;
    case 7: serial = socket->Request_3_8(S_UTF8_BUFFER<1024>(text1).text); break;
    case 8: serial = socket->Request_3_5(S_UTF8_BUFFER<1024>(text1).text); break;
    case 9: serial = socket->Request_3_6(S_UTF8_BUFFER<1024>(text1).text); break;
    case 10: serial = socket->Request_3_12(S_UTF8_BUFFER<1024>(text1).text); break;
    case 11: serial = socket->Request_3_9(S_UTF8_BUFFER<1024>(text1).text); break;
    // Returns before the filing below, so an unknown sub-id neither sends nor files.
    default: return;
    }
    FileReply(GetPendingRequests(), serial, msg, FORM_K3);
}

void CNetRequestTask::HandleGroup25(const S_TASK_MESSAGE& msg)
{
    // 25602 is 25 * 1024 + 2, the only request of this group.
    if (msg.nSubId != 25602 || !GetSocket())
        return;
    FileAtOnce(GetPendingRequests(), GetSocket()->Request_24_1(), msg);
}

void CNetRequestTask::HandleGroup32(const S_TASK_MESSAGE& msg)
{
    // 32770 is 32 * 1024 + 2. The message sent is 34/1: the request group and the message category
    // are separate numberings.
    if (msg.nSubId != 32770 || !GetSocket())
        return;
    FileAtOnce(GetPendingRequests(), GetSocket()->Request_34_1(), msg);
}
