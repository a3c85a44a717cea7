#pragma once
// The login server's records (login mode) and the secure server's replies (mode 3) as they
// travel inside their uint16 length framing: the first byte is the record type, integers are
// big-endian, byte strings carry their count first (one byte up to 252). Comments give each
// field's offset from the record's first byte.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Record 30: one server of the server list.
struct LoginServerEntry {
    int16_t id = 0;
    int16_t value2 = 0;
    int32_t value3 = 0;
    std::string name;      // UTF-8, at most 64 bytes
    uint8_t value4 = 0;
    std::string text2;     // at most 64 bytes (the server's host)
    int16_t value5 = 0;    // the server's port
    uint8_t value7 = 0;
    int16_t value8 = 0;    // the order number
    std::vector<uint8_t> value10;   // at most 1024 bytes
    bool hasValue6 = false;
    uint8_t value6 = 0;
    bool hasValue9 = false;   // only with value6
    int16_t value9 = 0;
};

// Record 34: the result of one request of the request list.
struct LoginRequestResult {
    int32_t key = 0;
    int32_t id = 0;
    int32_t status = 0;
    uint8_t total = 0;      // units announced
    uint8_t received = 0;   // number of this unit
    std::vector<uint8_t> data;   // at most 8192 bytes
    std::string text1;      // at most 256 bytes
    std::string text2;      // at most 259 bytes
};

std::vector<uint8_t> WriteLoginServerEntry(const LoginServerEntry& entry);
std::vector<uint8_t> WriteLoginServerCount(int16_t count);
std::vector<uint8_t> WriteLoginServerListEnd();
std::vector<uint8_t> WriteLoginRequestResult(const LoginRequestResult& result);
std::vector<uint8_t> WriteLoginFlag(uint8_t flag);
// Mode-3 replies 10 and 11: type, value1, value2.
std::vector<uint8_t> WriteSecureReply(uint8_t type, int32_t value1, int32_t value2);
// A record in its uint16 length framing, as the peer sends it.
std::vector<uint8_t> FrameRecord(const std::vector<uint8_t>& record);

} // namespace tools
