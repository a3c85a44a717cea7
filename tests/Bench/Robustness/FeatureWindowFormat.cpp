// Received records of every feature category through the program's own receive road into the
// program's game state, with the game's windows behind it: the game set-up builds the task tree
// for an application (its handler table acting on the game state, its pending requests, the
// window controllers registered and made as the set-up makes them, the game's window sources,
// dialog links and popups installed) over a Data folder holding the sample texts, tables and UI
// images. Each case starts from a cleared game state with the own player and one other
// character; the record goes through a game socket's parsers into the application's dispatch,
// one frame of the task tree runs (the controllers' steps and the messages the handlers posted),
// and every control bound to a controller is filled again. So the controllers' event and reply
// steps, and the dialogs, popups and tooltips that records and replies open, read what the record
// left. Windows that only a user's action opens (their controls bind when they are built) are
// not opened here.
#include "RobustnessFormats.h"

#include "Client/App/BenchmarkApp.h"
#include "Client/App/GameSetup.h"
#include "Client/Base/RootTask.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/Messages/ReceivedRecordTable.h"
#include "Client/Net/NetEventSink.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/UI/UIController.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/Windows/Friend/FriendController.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusController.h"
#include "Client/UI/Windows/Storage/StorageController.h"
#include "Client/UI/Windows/Target/TargetController.h"
#include "Client/UI/Windows/Trade/TradeController.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"
#include "tools/DataBuilder/UI/SampleTextsAndTables.h"
#include "tools/DataBuilder/UI/SampleUI.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <windows.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace robust {

namespace {

constexpr uint32_t kOwnId = 0x01000001u;
constexpr uint32_t kOtherId = 0x01000010u;
// The serial the writers' replies carry; each case has a request pending under it.
constexpr uint16_t kPendingSerial = 5;
// The first byte of a packed run.
constexpr uint8_t kPackedRunMarker = 253;

// The reply commands a window controller gives the request router with its requests, and that
// come back to it when the reply is handled: a case's variant picks one (or none) for the pending
// request, so that a reply reaches the controller as the program's would (a trade or storage
// slot's tooltip, a sale opened, a storage closed). Only commands whose payload words are plain
// numbers (slots), which the case's variant also gives.
struct SReplyRoute {
    int32_t controllerId;
    int32_t command;
};
constexpr SReplyRoute kReplyRoutes[] = {
    {CTradeController::kControllerId, CTradeController::CMD_OPEN_OWN_REPLY},
    {CTradeController::kControllerId, CTradeController::CMD_OPEN_OTHER_REPLY},
    {CTradeController::kControllerId, CTradeController::CMD_PRICE_REPLY},
    {CTradeController::kControllerId, CTradeController::CMD_TITLE_REPLY},
    {CTradeController::kControllerId, CTradeController::CMD_ITEM_RECORD_REPLY},
    {CStorageController::kControllerId, CStorageController::CMD_DETAIL_REPLY},
    {CStorageController::kControllerId, CStorageController::CMD_CLOSE_REPLY},
    {CStorageController::kControllerId, CStorageController::CMD_DEPOSIT_REPLY},
    {CStorageController::kControllerId, CStorageController::CMD_WITHDRAW_REPLY},
    {CStorageController::kControllerId, CStorageController::CMD_DEPOSIT_AUTO_REPLY},
    {CStorageController::kControllerId, CStorageController::CMD_WITHDRAW_AUTO_REPLY},
    {CStorageController::kControllerId, CStorageController::CMD_MONEY_OUT_REPLY},
    {CStorageController::kControllerId, CStorageController::CMD_MONEY_IN_REPLY},
    {CStorageController::kControllerId, CStorageController::CMD_SORT_REPLY},
    {kTaskFriendController.nId, CFriendController::CMD_ADD_REPLY},
    {kTaskFriendController.nId, CFriendController::CMD_ANSWER_REPLY},
    {kTaskFriendController.nId, CFriendController::CMD_REMOVE_REPLY},
    {CPlayerStatusController::kId, CPlayerStatusController::CMD_GREETING_REPLY},
    {CPlayerStatusController::kId, CPlayerStatusController::CMD_REPLY_3113},
    {CTargetController::kId, CTargetController::CMD_SPOT_REPLY},
};
constexpr uint32_t kRouteCount = sizeof(kReplyRoutes) / sizeof(kReplyRoutes[0]);

// The pending request of a case: plain for the seeds (variant bits 8..15 are 0), else routed to
// the controller the variant picks, with two small slot numbers.
void AddPendingRequest(CPendingRequests& pending, uint32_t variant)
{
    const uint32_t pick = (variant >> 8) & 0xFFu;
    if (pick == 0 || pick % (kRouteCount + 1) == 0) {
        pending.Add(kPendingSerial, kOtherId);
        return;
    }
    const SReplyRoute& route = kReplyRoutes[pick % (kRouteCount + 1) - 1];
    const S_TASK_MESSAGE reply(S_TASK_ADDRESS{UI_CONTROLLER_CLASS_CODE, route.controllerId}, TASK_KIND_DATA, route.command,
                               (variant >> 16) & 3u, (variant >> 18) & 3u);
    pending.AddWithMessage(kPendingSerial, kOtherId, reply, 0);
}

// The socket the records arrive on, switched to the game server's mode.
class CFeatureSocket : public CGameClientSocket {
public:
    void Ready() { SetModeForTest(2); }
};

// Counts what a socket delivers, and hands nothing on: whether a record parses at all.
class CCountingSink : public INetEventSink {
public:
    int OnNetworkEvent(int type, int, int, int, intptr_t) override
    {
        if (type == NET_EVENT_RECORD || type == NET_EVENT_FAILED_REPLY)
            ++delivered;
        return 0;
    }
    long long delivered = 0;
};

// Passes every delivery on to the application and counts it.
class CForwardingSink : public INetEventSink {
public:
    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        if (type == NET_EVENT_RECORD || type == NET_EVENT_FAILED_REPLY)
            ++delivered;
        return pApp ? pApp->OnNetworkEvent(type, category, id, status, payload) : 0;
    }
    CBenchmarkApp* pApp = nullptr;
    long long delivered = 0;
};

// The application and its game set-up, made once per process by the format's prepare.
struct SFeatureGame {
    std::unique_ptr<CBenchmarkApp> app;
    CFeatureSocket socket;
    CForwardingSink sink;
    std::filesystem::path folder;
};

SFeatureGame*& Game()
{
    static SFeatureGame* s_pGame = nullptr;
    return s_pGame;
}

// Writes the sample texts, tables and UI images as a Data folder under a folder of this process.
bool WriteFeatureData(std::filesystem::path& folder, std::string& error)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    folder = std::filesystem::path(temp) / (L"calyxo-robust-windows-" + std::to_wstring(GetCurrentProcessId()));
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    tools::CDataFolderWriter writer(folder.string());
    tools::AddSampleTextsAndTables(writer);
    tools::AddSampleUI(writer);
    return writer.Finish(error);
}

bool PrepareGame(std::string& reason)
{
    if (Game())
        return true;
    auto game = std::make_unique<SFeatureGame>();
    if (!WriteFeatureData(game->folder, reason))
        return false;
    game->app = std::make_unique<CBenchmarkApp>();
    if (!game->app->GetFileDataManager().OpenIndexTables(game->folder.wstring())) {
        reason = "the sample texts and UI images do not open";
        return false;
    }
    int error = 0;
    if (!BuildGameTaskTree(error)) {
        reason = "the game set-up failed with code " + std::to_string(error);
        return false;
    }
    // The root's first commands: the reset and the world start switch the game state and the UI
    // on, as they are when records arrive in the program.
    for (int frame = 0; frame < 16; ++frame)
        RunTaskUpdate(1.0f / 60.0f);
    g_GameStateTask.SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
    g_UIManager.SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
    game->sink.pApp = game->app.get();
    game->socket.SetEventSink(&game->sink);
    game->socket.Ready();
    // Everything the set-up reads is read by now: the pack it holds open is let go (a later read
    // opens it again) and the folder goes at once, as a worker ends without the format's finish.
    game->app->GetFileDataManager().GetMainPackList().Clear();
    std::error_code ec;
    std::filesystem::remove_all(game->folder, ec);
    Game() = game.release();
    return true;
}

// The game set-up's own shut-down, before the process's statics go (see SFormat::finish).
void FinishGame()
{
    SFeatureGame* game = Game();
    if (!game)
        return;
    UnloadGameData();
    const std::filesystem::path folder = game->folder;
    delete game;
    Game() = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// Every control bound to a controller filled again from what the game state now holds.
void FillEveryBoundControl()
{
    CUIBindingRegistry& registry = g_UIControllerManager.GetRegistry();
    for (int32_t controllerId = UI_CONTROLLER_FIRST_ID; controllerId <= UI_CONTROLLER_LAST_ID; ++controllerId) {
        CUIController* controller = g_UIControllerManager.GetController(controllerId);
        if (!controller)
            continue;
        for (int32_t n = 0; n < 0x100; ++n) {
            const int32_t binding = MakeBindingId(controllerId, n);
            if (registry.Find(binding))
                controller->Notify(binding, 1);
        }
    }
}

// The world-entered notice starts a packet recording outside a replay: not fed here.
bool IsWorldEntered(const uint8_t* p, size_t n)
{
    return n >= 2 && p[0] == 129 && p[1] == 50;
}

// Whether the game socket parses the record into a delivery.
bool Parses(const Bytes& record)
{
    if (IsWorldEntered(record.data(), record.size()))
        return false;
    CFeatureSocket socket;
    CCountingSink sink;
    socket.SetEventSink(&sink);
    socket.Ready();
    socket.OnData(record.data(), static_cast<int>(record.size()));
    return sink.delivered > 0;
}

// The fields of a record worth mutating: the bytes after the head, where ids, slots, counts and
// the first texts' lengths lie.
std::vector<SField> GenericFields(size_t size)
{
    std::vector<SField> fields;
    for (const SField& field : {SField{1, 1, false}, SField{2, 1, false}, SField{2, 4, true}, SField{6, 1, false},
                                SField{6, 4, true}, SField{8, 2, true}, SField{10, 1, false}, SField{10, 4, true},
                                SField{14, 1, false}, SField{18, 1, false}, SField{22, 1, false}})
        if (field.offset + field.width <= size)
            fields.push_back(field);
    return fields;
}

// The records of the four sample runs that reach a category handler on their own: at most two
// of each (category, id), so that every record kind the runs hold is there once or twice.
void AddSampleRunRecords(std::vector<SSeed>& seeds, std::set<uint16_t>& covered)
{
    std::map<uint16_t, int> taken;
    for (int run = 0; run < 4; ++run) {
        const Bytes stream = tools::SampleReplayStream(run);
        for (size_t pos = 4; pos + 5 <= stream.size();) {
            const uint8_t kind = stream[pos + 4];
            pos += 5;
            if (kind != 0) {
                pos += kind == 6 ? 24 : (kind == 7 ? 12 : (kind == 5 || kind == 1 ? 0 : 4));
                continue;
            }
            if (pos + 4 > stream.size())
                break;
            const uint32_t length = U32At(&stream[pos]);
            if (length > stream.size() - pos - 4)
                break;
            const Bytes record(stream.begin() + pos + 4, stream.begin() + pos + 4 + length);
            pos += 4 + length;
            if (record.size() < 2)
                continue;
            // Packed runs carry the records that arrive only as items (the skill-use notices of
            // category 150 among them): a few runs, keyed alike.
            const bool packedRun = record[0] == kPackedRunMarker;
            if (!packedRun && !CCategoryHandlerTable::Find(record[0]))
                continue;
            const uint16_t key = packedRun ? uint16_t(kPackedRunMarker << 8) : uint16_t(record[0] << 8 | record[1]);
            if (taken[key] >= (packedRun ? 6 : 2) || !Parses(record))
                continue;
            ++taken[key];
            covered.insert(key);
            seeds.push_back({record, GenericFields(record.size()), 0});
        }
    }
}

// A record of a row that arrives on its own: its head (a reply under the pending serial with
// status 1) and zeros, which every field reads as nothing: no entries, empty texts.
template <class Row>
void AddRowRecord(std::vector<SSeed>& seeds, std::set<uint16_t>& covered)
{
    if constexpr (Row::kHandled && Row::kAlone) {
        const uint16_t key = static_cast<uint16_t>(Row::kCategory << 8 | Row::kId);
        if (covered.count(key))
            return;
        Bytes record = {Row::kCategory, Row::kId};
        if (Row::Record::kFamily == ERecordFamily::Reply)
            record.insert(record.end(), {uint8_t(0), uint8_t(kPendingSerial), uint8_t(0), uint8_t(1)});
        record.resize(record.size() + 40, 0);
        if (!Parses(record))
            return;
        covered.insert(key);
        seeds.push_back({record, GenericFields(record.size()), 0});
    }
}

template <class... Rows>
void AddEveryRowRecord(ReceivedRecordRows<Rows...>, std::vector<SSeed>& seeds, std::set<uint16_t>& covered)
{
    (AddRowRecord<Rows>(seeds, covered), ...);
}

} // namespace

SFormat FeatureWindowFormat()
{
    SFormat f;
    f.name = "feature-windows";
    // The writers' records of every feature (those the handler format feeds), then the sample
    // runs' records, then a plain record of every handled row that neither holds.
    std::set<uint16_t> covered;
    for (const SSeed& seed : MessageHandlingFormat().seeds)
        if (seed.mode == 0 && seed.bytes.size() >= 2) {
            covered.insert(static_cast<uint16_t>(seed.bytes[0] << 8 | seed.bytes[1]));
            f.seeds.push_back(seed);
        }
    for (const SSeed& seed : PackedRunFormat().seeds)
        f.seeds.push_back(seed);
    AddSampleRunRecords(f.seeds, covered);
    AddEveryRowRecord(ReceivedRecordTable{}, f.seeds, covered);
    f.prepare = PrepareGame;
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        SFeatureGame* game = Game();
        if (IsWorldEntered(p, n))
            return;
        g_GameStateTask.ClearGameState();
        CPendingRequests& pending = game->app->GetPendingRequests();
        pending.Clear();
        g_GameStateTask.SetOwnPlayerId(kOwnId);
        g_GameStateTask.FindOrCreateActor(kOwnId);
        g_GameStateTask.FindOrCreateActor(kOtherId);
        AddPendingRequest(pending, variant);
        const long long before = game->sink.delivered;
        game->socket.OnData(p, static_cast<int>(n));
        result.accepted = game->sink.delivered > before;
        RunTaskUpdate(1.0f / 60.0f);
        FillEveryBoundControl();
    };
    f.finish = FinishGame;
    return f;
}

} // namespace robust
