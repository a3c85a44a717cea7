#pragma once
// What a sample login server says to a client that asked for one request (key, id): the account
// flag, the request's answer (the texts first: a receive-buffer text of two "^p" pages and the
// secure server's "127.0.0.1:<port>", then its one data unit), the server count and two open servers
// on 127.0.0.1 at the world port, and the list's end. Each record is unframed.
//
// The same records in the three answers a live login server gives: to the request list (record
// 21), to the version record (25) and to the server list request (20).
#include <cstdint>
#include <vector>

namespace tools {

constexpr int32_t kSampleLoginKey = 1010000;
constexpr int32_t kSampleLoginItemId = 1;
// The ids of the two sample servers.
constexpr int16_t kSampleServerIds[2] = {1, 2};

std::vector<std::vector<uint8_t>> SampleLoginServerScript(int securePort, int worldPort);

// The answer to a request list of one request (key, id): the texts record, then the last record:
// with withData the data unit "OK" (status 1: the request's data came), else the plain success
// (status 0: the request was granted), which is what the login key asks for.
std::vector<std::vector<uint8_t>> SampleLoginRequestAnswer(int32_t key, int32_t id, int securePort, bool withData);
// The answer to the version record: the account flag 0 (accepted, no notice).
std::vector<std::vector<uint8_t>> SampleVersionAnswer();
// The answer to a server list request: the count, the two servers and the list's end.
std::vector<std::vector<uint8_t>> SampleServerListAnswer(int worldPort);

} // namespace tools
