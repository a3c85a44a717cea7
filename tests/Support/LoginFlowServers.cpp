/*
 * Builds the four loopback servers of the login flow and scripts what each answers. The three
 * record servers get a responder that looks at a record's first bytes and returns the replies to
 * send, none for a record it does not know. The secure and world servers are made first because
 * the login server's answers carry their ports. The responders hold copies of the answers, so the
 * caller's struct need not outlive the constructor.
 */
#include "Support/LoginFlowServers.h"

#include "Platform/VCE/Vce.h"
#include "tools/DataWriters/Messages/CharacterReplyWriters.h"
#include "tools/DataWriters/Messages/LoginServerScript.h"
#include "tools/DataWriters/Messages/LoginServerWriters.h"
#include "tools/DataWriters/Messages/MatchMessageWriters.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"

namespace testing_support {

namespace {

using Bytes = LoopbackRecordServer::Bytes;

// Checks no length: the caller makes sure that four bytes follow from at.
int32_t ReadBig32(const Bytes& bytes, size_t at)
{
    return static_cast<int32_t>((uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) |
                                (uint32_t(bytes[at + 2]) << 8) | uint32_t(bytes[at + 3]));
}

// Bytes 2 and 3, big-endian, after the two bytes that name the request: {2, 7, 0, 5} has serial 5.
// The replies repeat it.
uint16_t ReadSerial(const Bytes& record)
{
    return static_cast<uint16_t>((record[2] << 8) | record[3]);
}

// The own character's data for the world entry: the listed character's id and name.
std::vector<uint8_t> EnterWorldAnswer(uint16_t serial, const Bytes& request,
                                      const std::vector<tools::CharacterListEntry>& characters)
{
    tools::OwnPlayerInfo info;
    info.serial = serial;
    // The wanted character's id is in bytes 4 to 7; a shorter request counts as id 0. When no
    // listed character has the id, the names and look words keep their defaults.
    info.value1 = request.size() >= 8 ? ReadBig32(request, 4) : 0;
    for (const tools::CharacterListEntry& c : characters)
        if (c.characterId == info.value1) {
            info.nameFirst = c.nameFirst;
            info.nameSecond = c.nameSecond;
            info.shapeWord = c.shapeWord;
            info.bodyWord = c.bodyWord;
        }
    return tools::WriteOwnPlayerInfoReply(info);
}

} // namespace

// The benchmark's fixed look; slot numbers on the wire count from 1.
tools::CharacterListEntry SampleListedCharacter()
{
    tools::CharacterListEntry entry;
    entry.characterId = 0x01000001;
    entry.shapeWord = 50;
    entry.bodyWord = 100;
    entry.lookBytes.fill(1);
    entry.slot = 1;
    entry.nameFirst = "Runa";
    return entry;
}

LoginFlowServers::LoginFlowServers(const std::string& webReply, S_LOGIN_FLOW_ANSWERS answers)
{
    m_pSecure = std::make_unique<LoopbackRecordServer>(VCE_CIPHER_BLOWFISH, [answers](const Bytes& record) {
        std::vector<Bytes> out;
        // Byte 0 alone picks the reply; the answers only change its second value, and the first is
        // 0 in both.
        if (!record.empty() && record[0] == 10)
            out.push_back(tools::WriteSecureReply(10, 0, answers.nAgreementValue));
        else if (!record.empty() && record[0] == 11)
            out.push_back(tools::WriteSecureReply(11, 0, answers.nSecureResult));
        return out;
    });

    const Bytes ready = {255, 0};
    const std::vector<tools::CharacterListEntry> characters =
        answers.characters.empty() ? std::vector<tools::CharacterListEntry>{SampleListedCharacter()} : answers.characters;
    // The responder runs on the server's thread only: the flag needs no lock.
    auto made = std::make_shared<bool>(false);
    // Copies of the responder share the one flag through the pointer, and a lambda that is not
    // mutable can still write through it. Request 2/2 sets it only when the answers' create status
    // is 1, so after a refused creation the lists stay as they were.
    m_pWorld = std::make_unique<LoopbackRecordServer>(
        VCE_CIPHER_RIJNDAEL,
        [answers, characters, made](const Bytes& record) {
            std::vector<Bytes> out;
            // The two request bytes and the serial must be there, since ReadSerial does not check.
            if (record.size() < 4)
                return out;
            if (record[0] == 1 && record[1] == 1) {
                out.push_back(tools::WriteLoginReply(ReadSerial(record), answers.nEnterStatus, answers.nAccountValue));
            } else if (record[0] == 2 && record[1] == 2) {
                *made = answers.nCreateStatus == 1;
                out.push_back(tools::WriteMatchStatusReply(2, 2, ReadSerial(record), answers.nCreateStatus));
            } else if (record[0] == 2 && record[1] == 7) {
                // Works on a fresh copy for each request; adding to one kept list would repeat the
                // created characters every time the client asks again.
                std::vector<tools::CharacterListEntry> listed = characters;
                if (*made)
                    listed.insert(listed.end(), answers.created.begin(), answers.created.end());
                out.push_back(tools::WriteCharacterListReply(ReadSerial(record), listed));
            } else if (record[0] == 2 && record[1] == 4) {
                out.push_back(EnterWorldAnswer(ReadSerial(record), record, characters));
            }
            return out;
        },
        std::vector<Bytes>{ready});

    // Plain numbers are captured below, so the login responder, on its own thread, never reaches
    // into the other two server objects.
    const int securePort = m_pSecure->Port();
    const int worldPort = m_pWorld->Port();
    // A request list needs 17 bytes: 1 for the type, 4 for the count and 12 for the first request,
    // whose key is at 5 and id at 9. A shorter one gets no answer.
    m_pLogin = std::make_unique<LoopbackRecordServer>(0, [securePort, worldPort](const Bytes& record) {
        std::vector<Bytes> out;
        if (record.empty())
            return out;
        // Record 21: type, count, then (key, id, value) per request; the first is answered.
        if (record[0] == 21 && record.size() >= 17)
            out = tools::SampleLoginRequestAnswer(ReadBig32(record, 5), ReadBig32(record, 9), securePort, false);
        else if (record[0] == 25)
            out = tools::SampleVersionAnswer();
        else if (record[0] == 20)
            out = tools::SampleServerListAnswer(worldPort);
        return out;
    });

    m_pWeb = std::make_unique<LoopbackHttpServer>(webReply);
}

// Runs before the members go, since destroying the web server joins its thread.
LoginFlowServers::~LoginFlowServers()
{
    // The web server waits for its one request: a flow that never asked releases it with an empty
    // connection.
    if (m_pWeb->Requests() == 0) {
        // Connecting and closing without a byte is enough: the web server's read ends with no
        // head, the request is still counted and its thread can finish, so that Stop can join it.
        const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<u_short>(m_pWeb->Port()));
        connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        closesocket(s);
    }
    m_pWeb->Stop();
}

std::string LoginFlowServers::LoginAddress() const
{
    return "127.0.0.1:" + std::to_string(m_pLogin->Port());
}

} // namespace testing_support
