#pragma once
// What a sample login server says to a client that asked for one request (key, id): the account
// flag, the request's answer (the texts first: a receive-buffer text of two "^p" pages and the
// secure server's "127.0.0.1:<port>", then its one data unit), the server count and two servers
// on 127.0.0.1 at the world port, and the list's end. Each record is unframed.
#include <cstdint>
#include <vector>

namespace tools {

constexpr int32_t kSampleLoginKey = 1010000;
constexpr int32_t kSampleLoginItemId = 1;

std::vector<std::vector<uint8_t>> SampleLoginServerScript(int securePort, int worldPort);

} // namespace tools
