// Decodes a generated mixed stream of server records (world notices, login and character replies)
// through the real receive dispatch (the socket's mode-2 receive entry, batches included) and
// prints records per second. Not a test.
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetEventSink.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Counts the delivered records and sums three of the event arguments. The sum is printed, so the
// decoded values are really used.
class CCountingSink : public INetEventSink
{
public:
    long long records = 0;
    long long checksum = 0;
    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        ++records;
        checksum += category + id + status;
        return 0;
    }
};

// Puts the socket straight into mode 2, so records can be fed to OnData without a connection.
class CBenchSocket : public CGameClientSocket
{
public:
    void Ready() { SetModeForTest(2); }
};

using Bytes = std::vector<uint8_t>;

// Appends the value with its high byte first: 0x01020304 becomes 1, 2, 3, 4.
void Put32(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v >> 24));
    b.push_back(uint8_t(v >> 16));
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

// One of several record shapes, by index.
Bytes MakeRecord(uint32_t i)
{
    Bytes r;
    // Each record opens with its category and id. Index 5 has no case of its own and takes the
    // default, so any eight consecutive indices give every shape once.
    switch (i % 8) {
    case 0:   // own position
        r = {129, 51};
        Put32(r, i);
        Put32(r, i * 3);
        Put32(r, 0);
        Put32(r, i * 7);
        r.push_back(uint8_t(i));
        break;
    case 1:   // state word
        r = {129, 29};
        Put32(r, i);
        Put32(r, 0xF0F0);
        break;
    case 2:   // names
        r = {129, 64};
        Put32(r, i);
        // Strings carry a length byte in front, so this count must equal the number of letters
        // inserted next.
        r.push_back(6);
        r.insert(r.end(), {'S', 'o', 'r', 'v', 'a', 'n'});
        r.push_back(4);
        r.insert(r.end(), {'D', 'i', 'z', 'i'});
        break;
    case 3:   // login reply
        // The index goes in as two bytes, high byte first. The stream uses indices up to 54999,
        // which fit.
        r = {1, 1, uint8_t(i >> 8), uint8_t(i), 0, 1, 1};
        break;
    case 4:   // conditional fields
        r = {129, 74};
        Put32(r, i);
        r.push_back(1);
        Put32(r, 1);
        Put32(r, 2);
        Put32(r, 3);
        r.push_back(4);
        break;
    case 6: {   // a character's details (category 2): name, look, position and movement
        r = {2, 75, uint8_t(i >> 8), uint8_t(i), 0, 1};
        // The mask comes to 0x140005. The bytes after it are laid out for exactly these bits, so a
        // changed bit needs a matching change below.
        Put32(r, (1u << 0) | (1u << 2) | (1u << 18) | (1u << 20));
        r.insert(r.end(), {0, 100, 0, 100, 0, 50, 3, 2, 1, 1, 1, 1, 0, 1, 1, 3});
        r.push_back(4);
        r.insert(r.end(), {'M', 'i', 'r', 'a'});
        r.push_back(0);
        Put32(r, 0x1A00);
        Put32(r, i * 1000);
        Put32(r, 0);
        Put32(r, i * 500);
        r.insert(r.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 45});
        Put32(r, 0);
        break;
    }
    case 7: {   // the actor index table (category 2): sixteen pairs
        // The last byte is the count for the sixteen 32-bit values that follow. The second list
        // has its own count of 16 and two bytes per entry, which makes the record 7 + 64 + 1 + 32
        // = 104 bytes long.
        r = {2, 52, uint8_t(i >> 8), uint8_t(i), 0, 1, 16};
        for (uint32_t k = 0; k < 16; ++k)
            Put32(r, 0x01000000u + i + k);
        r.push_back(16);
        for (uint32_t k = 0; k < 16; ++k) {
            r.push_back(0);
            r.push_back(uint8_t(k + 1));
        }
        break;
    }
    default:  // optional tail
        r = {129, 66};
        Put32(r, i);
        Put32(r, 77);
        r.push_back(2);
        break;
    }
    return r;
}

} // namespace

// The whole stream is built before the clock starts, so only dispatch and decoding are timed. One
// pass holds 5000 batches of eight and 15000 single records, 55000 in all, and twenty passes
// deliver 1100000.
int main()
{
    // The stream: single records and batches of eight, as framed records arrive.
    std::vector<Bytes> stream;
    uint32_t n = 0;
    long long expected = 0;
    for (int k = 0; k < 20000; ++k) {
        if (k % 4 == 0) {
            // A batch starts with the byte 254. Each record in it follows a 16-bit length, high
            // byte first.
            Bytes batch{254};
            for (int j = 0; j < 8; ++j, ++n) {
                const Bytes r = MakeRecord(n);
                batch.push_back(uint8_t(r.size() >> 8));
                batch.push_back(uint8_t(r.size()));
                batch.insert(batch.end(), r.begin(), r.end());
            }
            // The sink is called for each record inside a batch and not for the batch itself, so a
            // batch counts as eight.
            expected += 8;
            stream.push_back(batch);
        } else {
            stream.push_back(MakeRecord(n++));
            ++expected;
        }
    }

    CBenchSocket socket;
    CCountingSink sink;
    socket.SetEventSink(&sink);
    socket.Ready();

    const int passes = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int p = 0; p < passes; ++p)
        for (const Bytes& rec : stream)
            socket.OnData(rec.data(), static_cast<int>(rec.size()));
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();

    // Records that were refused or lost would make the rate look better than it is, so a wrong
    // count ends the run without printing one.
    if (sink.records != expected * passes) {
        std::printf("delivered %lld records, expected %lld\n", sink.records, expected * passes);
        return 1;
    }
    std::printf("%lld records in %.3f s: %.0f records per second (checksum %lld)\n", sink.records, seconds,
                sink.records / seconds, sink.checksum);
    return 0;
}
