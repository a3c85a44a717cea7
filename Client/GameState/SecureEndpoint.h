#pragma once
// Where the secure server is: host and decimal port from the login server's answer, and the
// flag the login flow keeps with it.
#include <cstdint>
#include <string>

class CSecureEndpoint {
public:
    // Empties host and port, then reads "host:port" (trimmed; see the source for the cases).
    void SetFromText(const char* text);
    const std::string& GetHost() const { return m_Host; }
    // The port as received: decimal digits of 1..65535, else empty.
    const std::string& GetPort() const { return m_Port; }
    // The port as a number, 0 when there is none.
    int GetPortNumber() const;
    int32_t GetFlag() const { return m_nFlag; }
    void SetFlag(int32_t value) { m_nFlag = value; }

private:
    int32_t m_nFlag = 0;
    std::string m_Host;
    std::string m_Port;
};

CSecureEndpoint& GetSecureEndpoint();
