// Packed runs and the stand-alone movement and actor-list records: dispatched by the socket and
// handled by the movement, skill-use and actor-list handlers of one game state whose index table
// names a few characters with loaded details.
#include "RobustnessFormats.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Net/PendingRequests.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/NetEventSink.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"
#include "tools/DataWriters/Messages/ActorPathWriters.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"
#include "tools/DataWriters/Messages/TargetNoticeWriters.h"

namespace robust {

namespace {

// Records reach the handlers as the application's dispatch hands them on.
class CHandlingSink : public INetEventSink {
public:
    // Ids and indices pair up by position: 0x01000010 is index 101, and so on to 103. The list has
    // to be applied before the lookup, which would otherwise find no characters to mark as loaded.
    CHandlingSink()
    {
        const int32_t ids[] = {0x01000010, 0x01000011, 0x01000012};
        const int16_t indices[] = {101, 102, 103};
        m_Game.ApplyIndexList({3, ids, 3, indices});
        for (int32_t id : ids)
            if (CCharacter* c = m_Game.FindCharacter(static_cast<uint32_t>(id)))
                c->m_Tracker.SetLoaded();
        // The table's context points at sibling members, so it stays valid just as long as this
        // object does.
        m_Table.GetContext().pGameState = &m_Game;
        m_Table.GetContext().pPending = &m_Pending;
    }
    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        // Counted before the type is checked, so an event that is then ignored still makes a case
        // count as accepted.
        ++events;
        if (type != NET_EVENT_RECORD && type != NET_EVENT_FAILED_REPLY)
            return 0;
        S_MSG_HEADER* record = reinterpret_cast<S_MSG_HEADER*>(payload);
        // Registers a request under the record's own serial before handling it, so that a handler
        // looking for the request behind a reply finds one, even when the serial was altered.
        m_Pending.Add(record->serial, 0x01000011);
        m_Table.HandleCategory(type, category, id, status, record);
        return 0;
    }
    // The actors go before the process's statics do (see SFormat::finish).
    void ClearGame() { m_Game.ClearGameState(); }
    long long events = 0;

private:
    // Members are destroyed in reverse order, so the table goes before the game and the requests
    // its context points to.
    CGameStateTask m_Game;
    CPendingRequests m_Pending;
    CCategoryHandlerTable m_Table;
};

CHandlingSink& HandlingSink()
{
    // Built on first use and shared by all cases, so what one record does to the game state is
    // still there for the next.
    static CHandlingSink s_Sink;
    return s_Sink;
}

Bytes EveryItemRun()
{
    tools::CPackedRunWriter w;
    // Tries codes 1 to 74 and skips those without a positive fixed length. An item of length 6
    // gets its code and five more bytes.
    for (int code = 1; code < 75; ++code) {
        const int length = tools::CPackedRunWriter::FixedLength(static_cast<uint8_t>(code));
        if (length <= 0)
            continue;
        w.Item(static_cast<uint8_t>(code));
        // The byte at offset 2 becomes 101 to 103, an index the sink knows: code 7 gives 101 + 1 =
        // 102. The other bytes are zero.
        for (int i = 1; i < length; ++i)
            w.U8(static_cast<uint8_t>(i == 2 ? 101 + code % 3 : 0));
    }
    w.ItemList(1, {1, 2}, {3}, {4, 5, 6});
    return w.Bytes();
}

// A fight between the indexed characters: every combat item with plausible fields.
Bytes FightRun()
{
    // The actors are named by indices 101 to 103, which have to match the list applied in the
    // sink's constructor.
    tools::CPackedRunWriter w;
    tools::AddStrikeItem(w, 101, 102, 35, 1);
    tools::AddSkillResultItem(w, 101, 102, 1001, 20, 1);
    tools::AddSkillHitItem(w, 101, 102, 0, 30, 1001);
    tools::AddConditionItem(w, 101, 102, 1001, 60, 1, 0, 0);
    tools::AddConditionEndItem(w, 101, 102, 1001, 1, 0);
    tools::AddSeatedItem(w, 103);
    tools::AddStoodItem(w, 103);
    tools::AddScenePlayItem(w, 101, 102, 4);
    tools::AddKind3EffectItem(w, 103);
    tools::AddStrikeItem62(w, 102, 101, 12, 0, 2);
    tools::AddMoneyItem(w, 0, -5);
    tools::AddDefeatItem(w, 101, 102);
    const int16_t values[4] = {1, 2, 3, 4};
    tools::AddCombatSignalItem(w, values, 5, 6);
    return w.Bytes();
}

} // namespace

SFormat PackedRunFormat()
{
    SFormat f;
    f.name = "packedrun";
    // A field is its byte offset, its width in bytes and a flag. These offsets are fixed by hand,
    // so they have to follow any change in the record's layout.
    f.seeds.push_back({EveryItemRun(), {{1, 1, false}, {3, 1, false}, {5, 1, false}, {8, 2, true}}});
    f.seeds.push_back({FightRun(), {{1, 1, false}, {2, 2, true}, {4, 2, true}, {6, 2, true}}});
    f.seeds.push_back({tools::WriteActorListNotice(3, {0x01000010, 0x01000011}), {{2, 1, false}, {3, 4, true}}});
    f.seeds.push_back({tools::WritePositionReply(5, 1, 1, 2, 3, 4), {{1, 1, false}, {4, 2, true}}});
    f.seeds.push_back({tools::WriteFaceTargetNotice(101, 102), {{1, 1, false}, {2, 2, true}}});
    // The path reply with its three point counts, the path's go-ahead and an object's state.
    tools::PathStart path;
    // Five points spaced 1000 apart on the first coordinate, from 0 to 4000.
    for (int i = 0; i < 5; ++i)
        path.points[i][0] = 1000 * i;
    path.curveFlags = 0x02;
    path.parameters[0] = 60;
    path.parameters[1] = 40;
    path.parameters[2] = 5000;
    path.parameters[3] = 1;
    // The three point counts sit 21 bytes apart, at 6, 27 and 48.
    f.seeds.push_back({tools::WritePathStartReply(5, 1, path), {{1, 1, false}, {6, 1, false}, {27, 1, false}, {48, 1, false}}});
    f.seeds.push_back({tools::WritePathGoNotice(102), {{1, 1, false}, {2, 2, true}}});
    f.seeds.push_back({tools::WriteObjectStateNotice(0x01000011, 5, 1), {{1, 1, false}, {2, 4, true}}});
    // The packed runs of the first sample run.
    const Bytes stream = tools::SampleReplayStream(0);
    // An entry has four bytes, then its kind, then a body whose size depends on the kind. The
    // first starts at 4, so its kind is byte 8; the nine bytes required cover the kind and a
    // length word.
    for (size_t pos = 4; pos + 9 <= stream.size();) {
        const uint8_t kind = stream[pos + 4];
        pos += 5;
        if (kind != 0) {
            pos += kind == 6 ? 24 : (kind == 7 ? 12 : (kind == 5 || kind == 1 ? 0 : 4));
            continue;
        }
        // Little-endian: bytes 2C 01 00 00 give 300. The last byte is widened to unsigned before
        // its shift, so it cannot run into a sign bit.
        const uint32_t length = stream[pos] | stream[pos + 1] << 8 | stream[pos + 2] << 16 |
                                static_cast<uint32_t>(stream[pos + 3]) << 24;
        // Compares by subtraction, so a huge length cannot wrap the sum. The loop condition
        // guarantees that four bytes remain here, so the right side does not go below zero.
        if (length > stream.size() - pos - 4)
            break;
        if (length > 1 && stream[pos + 4] == 253 && f.seeds.size() < 8)
            f.seeds.push_back({Bytes(stream.begin() + pos + 4, stream.begin() + pos + 4 + length),
                               {{1, 1, false}, {2, 2, true}, {9, 1, false}}});
        pos += 4 + length;
    }
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CHandlingSink& sink = HandlingSink();
        // One socket, made on the first case and reused by the rest; it reports to the shared
        // sink.
        static CGameClientSocket* socket = [] {
            CGameClientSocket* s = new CGameClientSocket();
            s->SetEventSink(&HandlingSink());
            return s;
        }();
        const long long before = sink.events;
        // The record goes to Dispatch directly, without a length prefix in front.
        socket->Dispatch(p, static_cast<int>(n));
        result.accepted = sink.events > before;
    };
    // Clears the actors explicitly, because the sink itself is a static that lives until the
    // process ends.
    f.finish = [] { HandlingSink().ClearGame(); };
    return f;
}

} // namespace robust
