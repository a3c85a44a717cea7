// Packed runs of mixed movement, skill-use and actor-list items: the items through the packed-run
// parser and the handlers of a game state with moving characters, beside the same items only
// decoded. Prints items per second of both in one run (aim: handled within 2x of decoded). The two
// take turns over several rounds (the first side alternating) and each keeps its best round, so
// that load from other programs falls on neither more than the other. Not a test.
// Usage: bench_PackedRunBench [runs per round] [rounds]
#include "Client/Actor/ActorClasses.h"
#include "Client/Net/PendingRequests.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/Messages/Category133.h"
#include "Client/Net/Messages/Category150.h"
#include "Client/Net/NetEventSink.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kCharacters = 64;

// Counts what the socket delivers and, when handling, hands it to the application's handler
// table.
class CBenchSink : public INetEventSink {
public:
    CCategoryHandlerTable* table = nullptr;
    long long items = 0;
    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        ++items;
        if (table)
            table->HandleCategory(type, category, id, status, reinterpret_cast<S_MSG_HEADER*>(payload));
        return 0;
    }
};

// One run of about 40 items: references and steps of every kind, turns, casts and results.
Bytes MakeRun(int n)
{
    tools::CPackedRunWriter w;
    for (int i = 0; i < 8; ++i) {
        const int16_t index = static_cast<int16_t>(1 + (n * 8 + i) % kCharacters);
        const int16_t d[3] = {static_cast<int16_t>(i % 5 - 2), 0, static_cast<int16_t>(3 - i % 4)};
        w.Reference(index, 100000 + i * 1000, 0, 100000 + n % 100 * 100);
        switch (i % 4) {
        case 0: w.Step10(index, d, static_cast<uint8_t>(i * 7), static_cast<uint16_t>(90 + i * 10)); break;
        case 1: w.Step11(index, d, static_cast<uint8_t>(i * 7), 2, 140); break;
        case 2: w.Step13(index, d, 10, 20, 100); break;
        default: w.Step14(index, d, 10, 20, 2, 150); break;
        }
        w.Turn(index, static_cast<uint8_t>(i * 11));
        w.Cast(static_cast<uint16_t>(index), static_cast<uint16_t>(index % kCharacters + 1), 100, 2, 0);
        w.Result(static_cast<uint16_t>(index), static_cast<uint16_t>(index % kCharacters + 1), 0, 12, 0, 0);
    }
    return w.Bytes();
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    std::vector<Bytes> stream;
    for (int n = 0; n < 256; ++n)
        stream.push_back(MakeRun(n));

    CGameStateTask game;
    CPendingRequests pending;
    std::vector<int32_t> ids;
    std::vector<int16_t> indices;
    for (int i = 1; i <= kCharacters; ++i) {
        ids.push_back(0x01000100 + i);
        indices.push_back(static_cast<int16_t>(i));
    }
    game.ApplyIndexList({kCharacters, ids.data(), kCharacters, indices.data()});
    for (int32_t id : ids)
        if (CCharacter* c = game.FindCharacter(static_cast<uint32_t>(id))) {
            c->m_Tracker.SetLoaded();
            c->SetPositions({100000, 0, 100000}, {100000, 0, 100000}, 0);
        }

    CBenchSink sink;
    CGameClientSocket socket;
    socket.SetEventSink(&sink);
    CCategoryHandlerTable table;
    table.GetContext().pGameState = &game;
    table.GetContext().pPending = &pending;

    long long decoded = 0;
    long long handled = 0;
    auto decodeRound = [&] {
        sink.items = 0;
        sink.table = nullptr;
        const auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < runs; ++r) {
            const Bytes& b = stream[r % stream.size()];
            socket.ParsePackedRun(b.data(), static_cast<int>(b.size()));
        }
        const auto t1 = std::chrono::steady_clock::now();
        decoded = sink.items;
        return Seconds(t0, t1);
    };
    auto handleRound = [&] {
        sink.items = 0;
        sink.table = &table;
        const auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < runs; ++r) {
            const Bytes& b = stream[r % stream.size()];
            socket.ParsePackedRun(b.data(), static_cast<int>(b.size()));
            if (r % 8 == 7) {
                for (int32_t id : ids)
                    if (CActor* a = game.FindActor(static_cast<uint32_t>(id)))
                        if (CMobileActor* m = AsActorKinds1To17(a))
                            m->ResetMode();
            }
        }
        const auto t1 = std::chrono::steady_clock::now();
        handled = sink.items;
        return Seconds(t0, t1);
    };
    double decodeBest = 1e30;
    double handleBest = 1e30;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            decodeBest = std::min(decodeBest, decodeRound());
            handleBest = std::min(handleBest, handleRound());
        } else {
            handleBest = std::min(handleBest, handleRound());
            decodeBest = std::min(decodeBest, decodeRound());
        }
    }

    const double decodeRate = decoded / decodeBest;
    const double handleRate = handled / handleBest;
    std::printf("packed runs: %d per round, best of %d rounds, items: %lld decoded, %lld handled\n", runs, rounds,
                decoded, handled);
    std::printf("decoded only : %12.0f items/s\n", decodeRate);
    std::printf("handled      : %12.0f items/s (%.2fx the decoded time)\n", handleRate, decodeRate / handleRate);
    return 0;
}
