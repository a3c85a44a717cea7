#pragma once
// The servers of the whole login flow on 127.0.0.1, for tests that run the real client through
// it (login, web authentication, secure steps, server list, world entry). Loopback only; each
// runs on a thread of its own and answers as the sample servers do:
//   - Login(): plain records (login mode 1). To a request list (record 21) the success of its first
//     request, whose texts name "/sample/auth?step=1" and the secure server; to the version
//     record (25) the account flag 0; to a server list request (20) the two sample servers, both
//     at the world server's port.
//   - Secure(): Blowfish (mode 3). Record 10 is answered with reply 10 and record 11 with reply
//     11, their second values taken from the answers below.
//   - World(): Rijndael (mode 2). Greets with the control record {255, 0} (the session is ready),
//     answers request 1/1 with reply 1/1, request 2/7 with the character list of the answers
//     (by default one character of the sample look in the first slot: shape 50, body 100, every
//     look byte 1, named "Runa"), the world entry 2/4 with the own character's data and a new
//     character 2/2 with the answers' status; once 2/2 arrived, the lists add the answers'
//     created characters.
//   - Web(): the web server; one request, answered with the reply text given (the sample data's
//     web reply file, or a text of the test's own). Never asked, it is released when the servers
//     go.
//
// Usage:
//   testing_support::LoginFlowServers servers(webReplyText);
//   profile "Login"/"Server" = servers.LoginAddress(), "Login"/"Web" = servers.WebHost()
//   ... drive the client ...; servers.World().Received() holds what the client sent there.
#include "Support/LoopbackHttpServer.h"
#include "Support/LoopbackRecordServer.h"
#include "tools/DataWriters/Messages/CharacterReplyWriters.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// What the servers answer where a flow test may want another answer.
struct S_LOGIN_FLOW_ANSWERS {
    int32_t nAgreementValue = 0;   // reply 10's second value: 0 asks for the agreement, 1 skips it
    int32_t nSecureResult = 0;     // reply 11's second value: 0 or more accepts
    int16_t nEnterStatus = 1;      // reply 1/1's status: 1 enters
    uint8_t nAccountValue = 7;     // reply 1/1's account value
    // The characters of reply 2/7 (slot numbers 1 to 3 on the wire); empty: the one sample
    // character in the first slot.
    std::vector<tools::CharacterListEntry> characters;
    // Once a new character's request 2/2 arrived: its reply's status and, when given, the
    // character the later lists add.
    int16_t nCreateStatus = 1;
    std::vector<tools::CharacterListEntry> created;
};

// The one character the world server lists unless the answers name others.
tools::CharacterListEntry SampleListedCharacter();

class LoginFlowServers {
public:
    explicit LoginFlowServers(const std::string& webReply, S_LOGIN_FLOW_ANSWERS answers = {});
    ~LoginFlowServers();
    LoginFlowServers(const LoginFlowServers&) = delete;
    LoginFlowServers& operator=(const LoginFlowServers&) = delete;

    LoopbackRecordServer& Login() { return *m_pLogin; }
    LoopbackRecordServer& Secure() { return *m_pSecure; }
    LoopbackRecordServer& World() { return *m_pWorld; }
    LoopbackHttpServer& Web() { return *m_pWeb; }
    // "127.0.0.1:<port>" of the login server and of the web server.
    std::string LoginAddress() const;
    std::string WebHost() const { return m_pWeb->Host(); }

private:
    std::unique_ptr<LoopbackRecordServer> m_pSecure;
    std::unique_ptr<LoopbackRecordServer> m_pWorld;
    std::unique_ptr<LoopbackRecordServer> m_pLogin;
    std::unique_ptr<LoopbackHttpServer> m_pWeb;
};

} // namespace testing_support
