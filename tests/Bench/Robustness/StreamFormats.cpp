/*
 * Builds the test formats for the inputs the client reads as streams or text, and joins them with
 * the other formats into the bench's full list. Each format holds well-formed seeds, the offset,
 * width and byte order of fields worth altering, and a run callback that feeds one case to the
 * real parser. The callback sets accepted when the parser made use of the bytes, and clears ok
 * with a problem text when a rule is broken. Small hosts and sinks take the place of the game,
 * serving the case bytes as files and touching what comes back. Most callbacks build their objects
 * anew, but the protocol socket and the framing globals outlive a case, so cases must run one at a
 * time.
 */
#include "RobustnessFormats.h"

#include "Client/App/AppProfile.h"
#include "Client/Replay/CsvTable.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetEventSink.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Replay/PacketReplayHost.h"
#include "Client/Replay/SceneScript.h"
#include "Client/Replay/SceneScriptCompiler.h"
#include "Platform/VCE/Vce.h"
#include "Platform/VCE/VceBinary.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Messages/SceneScriptWriter.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>

namespace robust {

namespace {

// ---- replay stream -------------------------------------------------------------------------------

class CReplayHost : public IPacketReplayHost {
public:
    // Borrowed view of the case bytes. The host neither copies nor frees them, so they must stay
    // valid for as long as the player can ask for a file.
    const uint8_t* data = nullptr;
    size_t size = 0;
    // The clock stands still until the run loop advances it, so a case replays the same way
    // whatever the machine's speed.
    uint32_t now = 100000;
    uint32_t delivered = 0;

    uint32_t NowMs() override { return now; }
    // The file id is ignored: whichever stream the player asks for, it gets a copy of the same
    // case bytes.
    bool ReadDataFile(uint32_t, std::vector<uint8_t>& bytes) override
    {
        bytes.assign(data, data + size);
        return true;
    }
    void DeliverReceivedRecord(const uint8_t* record, uint32_t length) override
    {
        // Reading the first and last byte makes a record that reaches outside its buffer show up
        // as a bad read. An empty record has neither byte, and length - 1 would wrap to
        // 0xFFFFFFFF.
        if (length)
            delivered += record[0] + record[length - 1];
    }
    void RefreshActor(uint32_t) override {}
    int SendActorRequest(uint8_t, uint8_t, uint32_t) override { return 1; }
    int RequestActorDetails(uint32_t) override { return 2; }
    void AddPendingRequest(int, uint32_t) override {}
    void ClearPendingRequests() override {}
    void SendStartMarkerCommand() override {}
    // Touches both ends of a 24-byte block, so a shorter one would be read past its end here.
    void EnterWorld(const uint8_t* block) override { delivered += block[0] + block[23]; }
    void ProcessChangedActors() override {}
    void LeaveWorld() override {}
    void PrepareBenchmarkWorld(uint32_t) override {}
    void SetFrameCounting(int) override {}
    void ResetFrameCount() override {}
    bool IsReplayLoopEnabled() override { return false; }
    void ShowBenchmarkFinishWindow() override {}
    void FreeScoreWindowParts() override {}
    bool HasScoreWindow() override { return false; }
    // No world entry to wait for: a stream ends when it is over.
    bool IsRunShown() override { return true; }
    void StartSceneScript(uint32_t) override {}
    void RunSceneScript(uint32_t) override {}
    void StopSceneScript() override {}
    // The same id the stream writer in ReplayFormat is given. The scene rows write it as a signed
    // number: 0x81000001 is -2130706431.
    uint32_t OwnPlayerId() override { return 0x81000001u; }
    void DrawLoadingFrame(int) override {}
    bool OpenPreloadedFile(uint32_t) override { return true; }
    void ClosePreloadedFiles() override {}
};

// Plays the case through a real CPacketRecorder with CReplayHost as its surroundings. Nothing is
// checked beyond surviving the run, so the callback sets accepted and leaves ok alone.
SFormat ReplayFormat()
{
    SFormat f;
    f.name = "replay";
    tools::CReplayStreamWriter w(0x81000001u);
    // The received record comes first because the fields marked below rely on it: after a 4-byte
    // head and 4 bytes of delay, the kind is byte 8 and the record length starts at byte 9.
    w.Received(0, {129, 51, 0, 0, 0, 1}).ActorValue(1, 2, 5).StartMarker(0).Placement(2, 1, 10, 20, 30, 4);
    w.ActorValue(0, 3, 6).ActorValue(0, 10, 7).Raw(1, 7, Bytes(16, 1)).Received(3, {24, 7, 1}).Raw(0, 1);
    SSeed s;
    s.bytes = w.Bytes();
    // Delay, kind and record length of the first record.
    s.fields = {{4, 4, false}, {8, 1, false}, {9, 4, false}};
    f.seeds.push_back(s);
    for (int run = 0; run < 4; ++run)
        f.seeds.push_back({tools::SampleReplayStream(run), {{4, 4, false}, {8, 1, false}, {9, 4, false}}});
    // Streams are read whole into the player's own vector.
    f.copiesInput = true;
    // 4 MiB, a fixed limit that does not grow with the size of the case.
    f.allocBound = 4u << 20;
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CReplayHost host;
        host.data = p;
        host.size = n;
        CPacketRecorder player;
        // The player gets its clock and its data through the host, so the host is set before
        // Preload.
        player.SetHost(&host);
        player.Preload();
        player.StartBenchmark();
        result.accepted = player.IsPlaying();
        // An altered delay can be too long ever to come due, so the loop gives up after 64 steps
        // instead of waiting for the stream to finish.
        for (int step = 0; step < 64 && player.IsPlaying() && !player.IsFinished(); ++step) {
            // Each step jumps 100000 ms, so ordinary delays are due at once. After 64 steps the
            // clock is at 6500000, far from wrapping.
            host.now += 100000;
            player.Step();
        }
        // The host is detached last, because stopping and freeing can still call it, for instance
        // through LeaveWorld or ClosePreloadedFiles.
        player.StopPlayback();
        player.FreeStreams();
        player.SetHost(nullptr);
    };
    return f;
}

// ---- scene scripts and CSV -----------------------------------------------------------------------

class CSceneHost : public ISceneScriptHost {
public:
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Serves the case bytes for any file id, so the id passed to Start in SceneFormat does not
    // choose the content.
    bool ReadDataFile(uint32_t, std::vector<uint8_t>& bytes) override
    {
        bytes.assign(data, data + size);
        return true;
    }
    bool HasSceneCamera() override { return true; }
    // Eye and target are different points, so the view direction has a length and can be
    // normalized.
    void GetCameraPose(S_VECTOR4& eye, S_VECTOR4& target) override
    {
        eye = {1, 2, 3, 1};
        target = {0, 0, 0, 1};
    }
    void SetCameraPose(const S_VECTOR4&, const S_VECTOR4&) override {}
    void FollowActor(int32_t, float, float, float) override {}
    bool IsBenchmarkFinished() override { return false; }
    void NextReplayStream() override {}
    void FreezePacketStream() override {}
    void ActorMotion(int32_t, int32_t) override {}
    void SetSceneTime(int32_t, int32_t, int32_t) override {}
    // wcslen walks to the terminator, so chat text handed over without one would be read past its
    // end.
    void ShowChat(int32_t, const wchar_t* text) override { (void)wcslen(text); }
    void RemoveActor(int32_t) override {}
    void PlayActorSound(int32_t, int32_t) override {}
};

// Runs the case as a scene script. The seeds are plain text with no marked fields, as a CSV row
// has no numbers at fixed offsets.
SFormat SceneFormat()
{
    SFormat f;
    f.name = "scene";
    tools::CSceneScriptWriter w;
    w.Row(0, "SET", {"1", "2", "3", "4", "5", "6", "0", "1"}).Row(5, "ATTACH", {"-2130706431", "1", "2", "3"});
    // The chat text holds a comma and double quotes, so the row is readable only if writer and
    // parser agree on CSV quoting.
    w.Row(6, "CHAT", {"-2130706431", "Hello, \"there\""}).Row(7, "ACTION", {"-2130706431", "3"});
    w.Row(9, "SCENETIME", {"12", "30", "1"}).Row(10, "SOUND", {"-2130706431", "4"}).Row(11, "REMOVE", {"5"});
    w.Row(12, "END");
    const std::string text = w.Text();
    f.seeds.push_back({Bytes(text.begin(), text.end()), {}});
    for (int run = 0; run < 4; ++run) {
        const std::string sample = tools::SampleReplayScript(run);
        f.seeds.push_back({Bytes(sample.begin(), sample.end()), {}});
    }
    f.copiesInput = true;
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CSceneHost host;
        host.data = p;
        host.size = n;
        std::unique_ptr<CSceneScript> script(new CSceneScript());
        script->SetHost(&host);
        script->Start(0x05020066);
        result.accepted = script->GetSize() > 0;
        S_VECTOR4 eye = {1, 2, 3, 1}, target = {0, 0, 0, 1};
        // IsBenchmarkFinished stays false here, so a script without a working END could run on.
        // The 24 rounds bound the case.
        for (int i = 0; i < 24 && script->IsRunning(); ++i) {
            script->Run(7);
            script->ApplyCamera(eye, target, 0.05f);
        }
    };
    return f;
}

SFormat CsvFormat()
{
    SFormat f;
    f.name = "csv";
    // Covers a separator inside quotes, doubled quotes inside quotes, and an empty last value.
    const std::string a = "Key,Name,Value\r\n1,One,10\r\n2,\"Two, quoted\",20\r\n3,\"say \"\"hi\"\"\",\r\n";
    // Covers tabs, bare LF line ends, the key 5 given twice, and a negative key.
    const std::string b = "Key\tA\n5\tx\n5\ty\n-1\tz\n";
    f.seeds.push_back({Bytes(a.begin(), a.end()), {}});
    f.seeds.push_back({Bytes(b.begin(), b.end()), {}});
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        static const int kEncodings[] = {CCsvTable::ENCODING_SJIS, CCsvTable::ENCODING_UTF8, CCsvTable::ENCODING_WIDE};
        static const int kLines[] = {CCsvTable::LINE_LF, CCsvTable::LINE_CRLF, CCsvTable::LINE_ANY};
        // The bits above the low byte choose the table's settings. With v = 70, 70 % 3 = 1 gives
        // UTF-8, 23 % 3 = 2 gives LINE_ANY, and bit 64 is set, so the separator is a tab.
        const uint32_t v = variant >> 8;
        CCsvTable table(kEncodings[v % 3], kLines[(v / 3) % 3], (v & 64) ? '\t' : ',', "Key");
        if ((result.accepted = table.Parse(p, n))) {
            // Starts one row before the table and goes up to one row after it, so out-of-range
            // rows are asked for too: three rows give -1 to 3. The limit of 16 keeps large tables
            // quick, at the cost of not reaching their far end.
            for (int r = -1; r <= table.GetRowCount() && r < 16; ++r)
                for (const char* c : {"Key", "Name", "Value", "A", ""})
                    (void)table.GetText(r, c).size(), (void)table.GetInt(r, c);
        }
    };
    return f;
}

// ---- protocol ----------------------------------------------------------------------------------

class CCountingSink : public INetEventSink {
public:
    // A running total over all cases. The run callback compares it before and after its own data
    // instead of resetting it.
    long long events = 0;
    int OnNetworkEvent(int, int, int, int, intptr_t) override
    {
        ++events;
        return 0;
    }
};

// Sets the socket's mode directly, so records can be fed to OnData without opening a connection.
class CBenchSocket : public CGameClientSocket {
public:
    void Ready() { SetModeForTest(2); }
};

// Seeds come from three places: records written by hand, one of each kind found in a sample
// replay, and a batch. The callback hands them to the socket as received data and counts the
// events that result.
SFormat ProtocolFormat()
{
    SFormat f;
    f.name = "protocol";
    using W = tools::CProtocolRecordWriter;
    const std::vector<Bytes> records = {
        W::Notice(129, 51).I32(1).I32(2).I32(3).I32(4).U8(5).Record(),
        W::Notice(129, 29).I32(9).I32(0xF0F0).Record(),
        W::Notice(129, 64).I32(9).Text("Sorvan").Text("Dizi").Record(),
        W::Reply(1, 1, 7, 0).U8(1).Record(),
        W::Notice(129, 74).I32(3).U8(1).I32(1).I32(2).I32(3).U8(4).Record(),
        W::Notice(129, 66).I32(3).I32(77).U8(2).Record(),
        W::Notice(3, 2).I32(1).I32(2).Record(),
        W::Notice(146, 1).I32(3).I16(1).I16(2).Record(),
    };
    // Byte 6 is marked twice, once as a single byte and once as the start of a big-endian 32-bit
    // value, since record bodies hold both sorts of value.
    for (const Bytes& r : records)
        f.seeds.push_back({r, {{2, 1, false}, {6, 1, false}, {6, 4, true}}});
    // Every distinct (category, id) received in the first sample run.
    const Bytes stream = tools::SampleReplayStream(0);
    std::vector<uint16_t> kinds;
    // Walks the replay entries after the 4-byte head. Each has a 4-byte delay, a kind byte and a
    // payload whose size depends on the kind; the condition makes sure the kind byte can be read.
    for (size_t pos = 4; pos + 5 <= stream.size();) {
        const uint8_t kind = stream[pos + 4];
        pos += 5;
        if (kind == 0) {
            if (pos + 4 > stream.size())
                break;
            const uint32_t length = U32At(&stream[pos]);
            // Compares with the bytes left instead of adding length to pos. The check above
            // guarantees the subtraction cannot go below zero.
            if (length > stream.size() - pos - 4)
                break;
            const Bytes record(stream.begin() + pos + 4, stream.begin() + pos + 4 + length);
            // Moves past the record before the filters below, so that their continue goes on to
            // the next entry instead of reading this one again.
            pos += 4 + length;
            // Character details (category 2) have their own format, the actor details.
            if (record.size() < 2 || record.size() > 600 || record[0] == 2)
                continue;
            // Category in the high byte, id in the low byte: category 129 with id 51 gives 0x8133.
            const uint16_t key = static_cast<uint16_t>(record[0] << 8 | record[1]);
            if (std::find(kinds.begin(), kinds.end(), key) != kinds.end())
                continue;
            kinds.push_back(key);
            f.seeds.push_back({record, {{2, 1, false}, {6, 1, false}, {6, 4, true}}});
        } else if (kind == 2 || kind == 3 || kind == 4 || kind == 10) {
            pos += 4;
        } else if (kind == 6) {
            pos += 24;
        } else if (kind == 7) {
            pos += 12;
        } else if (kind != 5) {
            // Without a known payload size the start of the next entry cannot be found, so the
            // scan ends and keeps the seeds gathered so far. Kind 5 has no payload and simply
            // falls through to the next entry.
            break;
        }
    }
    // A batch: 254, then records each behind a big-endian 16-bit length.
    SSeed batch;
    batch.bytes.push_back(254);
    for (size_t i = 0; i < 4; ++i) {
        // Taken before the length is pushed, so the field points at the length's high byte. The
        // first one is at offset 1, just behind the 254.
        batch.fields.push_back({static_cast<uint32_t>(batch.bytes.size()), 2, true});
        batch.bytes.push_back(static_cast<uint8_t>(records[i].size() >> 8));
        batch.bytes.push_back(static_cast<uint8_t>(records[i].size()));
        batch.bytes.insert(batch.bytes.end(), records[i].begin(), records[i].end());
    }
    f.seeds.push_back(batch);
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        // Sink and socket are created on the first case and reused afterwards, so whatever state
        // the socket keeps carries over into later cases. The sink is static as well because the
        // socket goes on pointing at it.
        static CCountingSink sink;
        static CBenchSocket* socket = [] {
            CBenchSocket* s = new CBenchSocket();
            s->SetEventSink(&sink);
            s->Ready();
            return s;
        }();
        const long long before = sink.events;
        socket->OnData(p, static_cast<int>(n));
        // A case counts as accepted when its data raised at least one event.
        result.accepted = sink.events > before;
    };
    return f;
}

SFormat VceFormat()
{
    SFormat f;
    f.name = "vce";
    Bytes b;
    uint8_t buf[256];
    int pos = 0;
    const int16_t shorts[3] = {1, -2, 3};
    const int32_t words[2] = {-5, 70000};
    pos = vce_binary_push_i1(buf, pos, sizeof buf, 7);
    pos = vce_binary_push_i2(buf, pos, sizeof buf, 300);
    pos = vce_binary_push_i4(buf, pos, sizeof buf, 0x01020304);
    pos = vce_binary_push_i8(buf, pos, sizeof buf, 5, 0);
    pos = vce_binary_push_bytes(buf, pos, sizeof buf, "abcdef", 6);
    pos = vce_binary_push_i2_array(buf, pos, sizeof buf, shorts, 3);
    pos = vce_binary_push_i4_array(buf, pos, sizeof buf, words, 2);
    // The fixed values take 1 + 2 + 4 + 8 = 15 bytes, so the first counted block starts at 15. One
    // count byte and six letters end at 22, and one count byte and three shorts end at 29, where
    // the last array begins. Byte 15 is also marked as a 4-byte value, which overwrites the count
    // and the first letters together.
    f.seeds.push_back({Bytes(buf, buf + pos), {{15, 1, false}, {15, 4, true}, {22, 1, false}, {29, 1, false}}});
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        // The pops in the order the image was written, then a second pass in an order the case picks.
        int pos = 0;
        const int len = static_cast<int>(n);
        // Seeded from the case's variant, so the same case picks the same pops again.
        CRandom r(variant);
        for (int step = 0; step < 14 && pos >= 0 && pos <= len; ++step) {
            const uint32_t op = step < 7 ? static_cast<uint32_t>(step) : r.Below(7);
            uint8_t b1;
            uint16_t b2;
            uint32_t b4[2];
            uint8_t bytes[16];
            int16_t s[8];
            int32_t w[8];
            // Either the whole buffer or half of it, so a block of 9 to 16 bytes sometimes fits
            // and sometimes does not. The two array pops replace this with 8, the number of
            // elements their buffers hold.
            int capacity = static_cast<int>(r.Below(2) ? 8 : 16);
            int next;
            switch (op) {
            case 0: next = vce_binary_pop_i1(p, len, pos, &b1); break;
            case 1: next = vce_binary_pop_i2(p, len, pos, &b2); break;
            case 2: next = vce_binary_pop_i4(p, len, pos, b4); break;
            case 3: next = vce_binary_pop_i8(p, len, pos, b4); break;
            case 4: next = vce_binary_pop_bytes(p, len, pos, bytes, &capacity); break;
            case 5:
                capacity = 8;
                next = vce_binary_pop_i2_array(p, len, pos, s, &capacity);
                break;
            default:
                capacity = 8;
                next = vce_binary_pop_i4_array(p, len, pos, w, &capacity);
                break;
            }
            // A negative result is a refusal and is allowed. Any other result is the new position,
            // which may neither go back nor pass the end.
            if (next >= 0 && (next < pos || next > len)) {
                result.ok = false;
                result.problem = "a pop moved to " + std::to_string(next) + " of " + std::to_string(len);
                return;
            }
            // A refused pop leaves pos negative, which ends the loop.
            pos = next;
            // Step 6 is the last pop in the written order, so the image is accepted only if those
            // seven pops used it up exactly.
            if (step == 6)
                result.accepted = pos == len;
        }
    };
    return f;
}

// The bytes the framing parsers hand to the message callback must lie inside the input.
const uint8_t* g_frameInput = nullptr;
// CheckFrame is told nothing about the case, so the callback stores the input's bounds here before
// the first parser call.
size_t g_frameSize = 0;
bool g_frameOutside = false;

// Sums the whole frame so that each byte is really read. The sum's lowest bit is the return value,
// so the parsers meet both zero and nonzero answers from their callback.
int CheckFrame(vce_conn_t, const uint8_t* data, int length)
{
    if (length < 0 || data < g_frameInput || data + length > g_frameInput + g_frameSize) {
        g_frameOutside = true;
        return -1;
    }
    uint32_t sum = 0;
    for (int i = 0; i < length; ++i)
        sum += data[i];
    return static_cast<int>(sum & 1);
}

SFormat FramingFormat()
{
    SFormat f;
    f.name = "framing";
    // Records on the connection's stream: 16-bit lengths, 32-bit lengths, lines.
    const Bytes len16 = {0, 3, 1, 2, 3, 0, 0, 0, 5, 9, 8, 7, 6, 5};
    // Lengths 2, 0 and 3 stand at offsets 0, 6 and 10; the empty record in the middle is
    // deliberate input, not padding.
    const Bytes len32 = {0, 0, 0, 2, 1, 2, 0, 0, 0, 0, 0, 0, 0, 3, 7, 7, 7};
    const std::string lines = "first\r\nsecond\n\nlast\r\n";
    // The last number is the index into kParsers. No seed uses 3, so vce_parse_raw is reached
    // through the occasional switch to another parser.
    f.seeds.push_back({len16, {{0, 2, true}, {5, 2, true}, {7, 2, true}}, 0});
    f.seeds.push_back({len32, {{0, 4, true}, {6, 4, true}, {10, 4, true}}, 1});
    f.seeds.push_back({Bytes(lines.begin(), lines.end()), {}, 2});
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        static const vce_parser_t kParsers[] = {vce_parse_len16, vce_parse_len32, vce_parse_line, vce_parse_raw};
        // Mostly the seed's own parser; now and then another one over the same bytes.
        const uint32_t which = ((variant >> 8) & 7) == 7 ? (variant >> 11) % 4 : (variant & 0xFF) % 4;
        vce_conn_t conn;
        vce_conn_clear(&conn);
        g_frameInput = p;
        g_frameSize = n;
        g_frameOutside = false;
        size_t pos = 0;
        int frames = 0;
        // Parses frame after frame from where the last one ended. The limit of 1000 bounds a case
        // made of very many tiny frames.
        while (pos < n && frames < 1000) {
            const int used = kParsers[which](conn, p + pos, static_cast<int>(n - pos), CheckFrame);
            if (used <= 0)
                break;
            // used is known to be positive here, so the cast cannot turn a negative result into a
            // huge size.
            if (static_cast<size_t>(used) > n - pos) {
                result.ok = false;
                result.problem = "a parser used " + std::to_string(used) + " of " + std::to_string(n - pos) + " bytes";
                return;
            }
            pos += static_cast<size_t>(used);
            ++frames;
        }
        // The flag is checked separately because a parser need not pass on the -1 that CheckFrame
        // returned.
        if (g_frameOutside) {
            result.ok = false;
            result.problem = "a frame outside the input";
        }
        result.accepted = pos == n;
    };
    return f;
}

// ---- profile texts -------------------------------------------------------------------------------

SFormat ProfileFormat()
{
    SFormat f;
    f.name = "profile";
    // Covers leading spaces, a surplus third part, both comment styles, an entry without a name, a
    // port of zero and a command line.
    const std::string a = "  login.example:9071:extra\r\n# note\r\n// also\r\nWorld One:3\r\n:5\r\nTwo:0\r\ncmd --x\r\n";
    // The port has twenty digits and does not fit even in 64 bits.
    const std::string b = "host:99999999999999999999\r\n";
    f.seeds.push_back({Bytes(a.begin(), a.end()), {}});
    f.seeds.push_back({Bytes(b.begin(), b.end()), {}});
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        // Starts with one empty line, so lines[0] and lines.back() exist even for an empty input.
        std::vector<std::wstring> lines(1);
        std::wstring all;
        for (size_t i = 0; i < n; ++i) {
            // Bytes are widened one by one without decoding, giving characters 0 to 255. The
            // carriage return is left out of the split lines but stays in the joined text.
            const wchar_t c = static_cast<wchar_t>(p[i]);
            all += c;
            if (c == L'\n')
                lines.emplace_back();
            else if (c != L'\r')
                lines.back() += c;
        }
        std::wstring host = L"default";
        int port = kDefaultLoginPort;
        ParseLoginServer(lines[0], host, port);
        // The second call starts from whatever the first left in host and port, and gets the whole
        // text with its line breaks still inside.
        ParseLoginServer(all, host, port);
        std::vector<S_SERVER_LIST_ENTRY> list;
        ParseServerListLines(lines, list);
        (void)PickAuthCommandLine(lines).size();
        result.accepted = !list.empty();
    };
    return f;
}

} // namespace

std::vector<SFormat> StreamFormats()
{
    return {ReplayFormat(),   SceneFormat(), CsvFormat(),     ProtocolFormat(),
            VceFormat(),      FramingFormat(), ProfileFormat()};
}

std::vector<SFormat> AllFormats()
{
    std::vector<SFormat> all = FileFormats();
    // The device reads texture files right after their header check.
    const auto at = std::find_if(all.begin(), all.end(), [](const SFormat& f) { return f.name == "texture"; });
    // Inserting at at + 1 puts the device format directly behind "texture". If that name is
    // missing, at is the end and must not be advanced, so the format is appended.
    all.insert(at == all.end() ? at : at + 1, TextureDeviceFormat());
    all.push_back(ModelFormat());
    all.push_back(MotionFormat());
    all.push_back(ClothFormat());
    all.push_back(ShaderFileFormat());
    all.push_back(ShaderProgramFormat());
    all.push_back(EffectFormat());
    all.push_back(EffectValuesFormat());
    all.push_back(ParticleFormat());
    all.push_back(SampleEffectFormat());
    // The returned vector lives until the loop ends, so its elements can be moved out instead of
    // copying their seeds.
    for (SFormat& f : EffectTableFormats())
        all.push_back(std::move(f));
    for (SFormat& f : StreamFormats())
        all.push_back(std::move(f));
    all.push_back(ActorDetailFormat());
    all.push_back(MessageHandlingFormat());
    all.push_back(PackedRunFormat());
    all.push_back(FeatureWindowFormat());
    for (SFormat& f : LoginFormats())
        all.push_back(std::move(f));
    for (SFormat& f : ConnectionFormats())
        all.push_back(std::move(f));
    all.push_back(LoginRecordFormat());
    all.push_back(NoticeTextFormat());
    all.push_back(WebAddressFormat());
    for (SFormat& f : FieldFormats())
        all.push_back(std::move(f));
    for (SFormat& f : GameTableFormats())
        all.push_back(std::move(f));
    for (SFormat& f : ModelDataFormats())
        all.push_back(std::move(f));
    for (SFormat& f : BodyShapeFormats())
        all.push_back(std::move(f));
    for (SFormat& f : SoundFormats())
        all.push_back(std::move(f));
    for (SFormat& f : SoundTableFormats())
        all.push_back(std::move(f));
    all.push_back(CollisionFormat());
    all.push_back(CollisionQueryFormat());
    for (SFormat& f : UiInputFormats())
        all.push_back(std::move(f));
    return all;
}

} // namespace robust
