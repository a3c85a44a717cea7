#pragma once
// The server side of the kit's key exchange and enciphered stream, in memory: tests feed it the
// bytes a client sent and send on what it answers, so a loopback listener can play the secure
// or the world server.
#include "Platform/VCE/VceCipher.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class KeyexPeer {
public:
    explicit KeyexPeer(int cipherKind);
    ~KeyexPeer();
    KeyexPeer(const KeyexPeer&) = delete;
    KeyexPeer& operator=(const KeyexPeer&) = delete;

    // The server's fixed group: generator 2 and a 1024-bit prime in lower-case digits.
    static std::string Generator();
    static std::string Modulus();
    // Server parameters with the given status and texts, as a server would send them.
    static std::vector<uint8_t> Parameters(uint32_t status, const std::string& generator, const std::string& modulus,
                                           const std::string& serverValue);
    // The modulus text of server parameters; empty when they do not hold one whole.
    static std::string ModulusOf(const std::vector<uint8_t>& parameters);

    // Takes bytes the client sent during the exchange; returns what to send back. The last
    // step's result code is kept (negative: the exchange failed).
    std::vector<uint8_t> TakeExchange(const std::vector<uint8_t>& bytes);
    int LastResult() const { return m_nLastResult; }
    // Runs a client's side of the exchange against this peer in memory, so both end keyed.
    void KeyClient(vce_keyex* client);
    bool IsKeyed() const;

    // Enciphers plaintext into as many blocks as it takes.
    std::vector<uint8_t> Encipher(const std::vector<uint8_t>& plain);
    // Deciphers every whole block of the bytes (kept until whole); returns the plaintext.
    std::vector<uint8_t> Decipher(const std::vector<uint8_t>& bytes);
    vce_keyex* Keyex() { return m_pKeyex; }

private:
    vce_keyex* m_pKeyex = nullptr;
    std::vector<uint8_t> m_Incoming;
    int m_nLastResult = 0;
};

} // namespace testing_support
