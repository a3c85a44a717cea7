// The model data set's raw resources read through an in-memory file manager (BODT with its BODF
// files, a BODF file alone, WAPT), the terrain height block's cell kinds, and the character data
// replies 2/4, 2/7 and 2/34 decoded by the record codec and applied to a game state.
#include "RobustnessFormats.h"

#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "Client/Data/ModelDataResources.h"
#include "Client/Data/Formats/TerrainGrid.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/World/OwnPlayerReplies.h"
#include "Client/Net/Messages/Category2.h"
#include "tools/DataWriters/Messages/CharacterReplyWriters.h"
#include "tools/DataWriters/DataFileWriters.h"
#include "tools/DataWriters/Models/ModelDataWriters.h"

#include <map>

namespace robust {

namespace {

// Builds five input formats (bodt, bodf, wapt, heightblock and character replies), each made of
// well-formed seed images with marked fields plus a run function that feeds one case's bytes to
// the real client code. The file formats place the case's bytes in an in-memory file manager under
// the id the loader will ask for, then load, walk and free the result. The reply format decodes
// into a record and applies it to one game state shared by all reply cases. Values read from
// parsed data go into this volatile variable, so the compiler has to keep those reads.
volatile uint8_t g_sink;

// Files by id over caller memory; the case's bytes are one of them.
class CCaseFiles : public IFileDataManager {
public:
    // Holds pointer and length only, so the bytes must outlive the manager and any stream reading
    // them.
    std::map<uint32_t, std::pair<const uint8_t*, uint32_t>> files;
    // Requests through this path are always reported as failed; file bytes are served only by
    // Open.
    int Load(uint32_t id, IFileRequest* request) override
    {
        request->OnFailed(id, 1);
        return request->Finish(id);
    }
    // Gives null for an unregistered id. A stream that is returned is heap allocated and must come
    // back through Close, which deletes it.
    CSizedInputStream* Open(uint32_t id) override
    {
        const auto it = files.find(id);
        return it == files.end() ? nullptr : new CMemoryBlockInputStream(it->second.first, it->second.second);
    }
    void Close(CSizedInputStream* stream) override { delete stream; }
};

// Marks every four-byte word from offset from up to, but not including, to. A word that would run
// past the end of the image is left out. Words(b, 4, 12) gives offsets 4 and 8.
std::vector<SField> Words(const Bytes& b, size_t from, size_t to)
{
    std::vector<SField> fields;
    for (size_t at = from; at + 4 <= b.size() && at < to; at += 4)
        fields.push_back({static_cast<uint32_t>(at), 4, false});
    return fields;
}

// Built once and kept for the life of the process, because the file maps store its raw data
// pointer.
const Bytes& GoodBodf()
{
    static const Bytes bodf = tools::BuildBodf({tools::BodfRecord{}, tools::BodfRecord{}});
    return bodf;
}

// The entries must be resolved before the blocks are walked, and freed before the buffer that
// holds them. An image the loader refuses ends here with accepted false. Blocks that come back
// null are skipped.
void ReadBodt(CCaseFiles& files, SCaseResult& result)
{
    S_MODEL_DATA_BLOCK* bodt = LoadBodtResource(files, 43);
    result.accepted = bodt != nullptr;
    if (!bodt)
        return;
    ResolveBodtEntries(files, bodt);
    const uint32_t count = GetBodtEntryCount(bodt);
    for (uint32_t i = 0; i < count; ++i)
        for (int w = 0; w < 4; ++w)
            if (const S_BODF_BLOCK* b = GetBodtBlock(bodt, i, w))
                for (uint8_t v : b->records)
                    g_sink = v;
    FreeBodtEntries(bodt);
    FreeBodtBuffer(bodt);
}

// The game state the character replies are applied to.
CGameStateTask& ReplyGameState()
{
    static CGameStateTask s_Game;
    return s_Game;
}

} // namespace

std::vector<SFormat> ModelDataFormats()
{
    // push_back stores a copy, so each format needs its name, seeds and functions set before it is
    // added.
    std::vector<SFormat> formats;

    SFormat bodt;
    bodt.name = "bodt";
    {
        tools::S_BODT_ENTRY_DESC both{0, 1, 2, 0.0f, 3, 4, 0.0f};
        tools::S_BODT_ENTRY_DESC first{0, 1, 1, 0.0f, 9, 9, -1.0f};
        const Bytes b = tools::BuildBodt({both, first});
        // The offsets put the first entry at 12 and the second at 140, 128 bytes apart. The marked
        // fields are two header words, two words in the first entry and one in the second.
        bodt.seeds.push_back({b, {{4, 4, false}, {8, 4, false}, {12 + 104, 4, false}, {12 + 124, 4, false},
                                  {140 + 124, 4, false}}});
    }
    bodt.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CCaseFiles files;
        // The low part of the id is the number ReadBodt asks for: 0x2B is 43.
        files.files[0x0105002Bu] = {p, static_cast<uint32_t>(n)};
        // Ids 1 to 4, the ones the first entry names, share one good image. Any other id, such as
        // the 9 in the second entry, has no file, so opening it yields null.
        for (uint32_t k = 1; k <= 4; ++k)
            files.files[0x01060000u + k] = {GoodBodf().data(), static_cast<uint32_t>(GoodBodf().size())};
        ReadBodt(files, result);
    };
    formats.push_back(bodt);

    SFormat bodf;
    bodf.name = "bodf";
    {
        const Bytes b = GoodBodf();
        bodf.seeds.push_back({b, Words(b, 4, 12)});
    }
    bodf.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CCaseFiles files;
        files.files[0x01060007u] = {p, static_cast<uint32_t>(n)};
        S_BODF_BLOCK* block = LoadBodfResource(files, 7);
        result.accepted = block != nullptr;
        if (block)
            for (uint8_t v : block->records)
                g_sink = v;
        // The loaded block belongs to the caller; deleting null does nothing when the load was
        // refused.
        delete block;
    };
    formats.push_back(bodf);

    SFormat wapt;
    wapt.name = "wapt";
    {
        const Bytes b = tools::BuildWapt(1, {tools::S_WAPT_RECORD_DESC{}, tools::S_WAPT_RECORD_DESC{}});
        wapt.seeds.push_back({b, Words(b, 4, 16)});
    }
    wapt.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CCaseFiles files;
        // 0x1A is 26, the number passed to the loader below.
        files.files[0x0105001Au] = {p, static_cast<uint32_t>(n)};
        S_MODEL_DATA_BLOCK* block = LoadWaptResource(files, 26);
        result.accepted = block != nullptr;
        // Read only after GetWaptRecord returns true, since nothing sets it before that.
        S_WAPT_RECORD r;
        // Indexes as the appearance code picks them: 16-bit, in and past the image.
        for (uint32_t i : {0u, 1u, 2u, 3u, 0xFFFFu})
            if (GetWaptRecord(block, i, r))
                g_sink = static_cast<uint8_t>(r.fPosition);
        FreeBodtBuffer(block);
    };
    formats.push_back(wapt);

    SFormat cells;
    cells.name = "heightblock";
    {
        Bytes b;
        for (uint32_t w : {0u, 1000u, 2000u, 3u, 2u})
            tools::AppendU32(b, w);
        // After the five header words (20 bytes) come 48 + 6 = 54 bytes of value 1, giving an
        // image of 74 bytes.
        b.resize(b.size() + 4 * 4 * 3 + 6, 1);
        cells.seeds.push_back({b, Words(b, 4, 20)});
    }
    cells.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        int32_t kind = 0;
        // The probes sit on both sides of the seed's limits: 3 * 1000 = 3000 in x and 2 * 2000 =
        // 4000 in z, so 2999 and 3000, then 3999 and 4000. The largest values test the arithmetic
        // at the top of the range. One successful lookup is enough to count the case as accepted.
        for (uint32_t x : {0u, 999u, 2999u, 3000u, 0x7FFFFFFFu, 0xFFFFFFFFu})
            for (uint32_t z : {0u, 1999u, 3999u, 4000u, 0xFFFFFFFFu})
                if (GetTerrainCellKind(p, static_cast<uint32_t>(n), x, z, kind))
                    result.accepted = true;
    };
    formats.push_back(cells);

    SFormat replies;
    replies.name = "character replies";
    {
        tools::OwnPlayerInfo info;
        info.codeValues = {1, 2, 3};
        info.codeBytes = {1, 2, 3};
        info.conditionIds = {4, 5};
        info.conditionValues = {6, 7};
        info.conditionBytes = {1, 1};
        info.block25 = Bytes(25, 3);
        info.list = {9};
        info.nameFirst = "Ann";
        info.ownIndex = 7;
        replies.seeds.push_back({tools::WriteOwnPlayerInfoReply(info), {{66, 1, false}, {6, 4, true}}, 0});
        tools::CharacterListEntry e;
        e.slot = 1;
        e.nameFirst = "Bo";
        // The same entry is written twice, so this seed also covers two characters with the same
        // slot.
        replies.seeds.push_back({tools::WriteCharacterListReply(1, {e, e}), {{6, 4, true}}, 1});
        tools::SkillSlotsReply s;
        s.pageSkills[0] = {1, 2};
        s.pageLevels[0] = {1, 2};
        s.slotValues = {5};
        s.marks.push_back({1, 0, 0, 1});
        s.hasTail = true;
        s.bytes7 = {1};
        replies.seeds.push_back({tools::WriteSkillSlotsReply(s), {{6, 4, true}, {10, 1, false}}, 2});
    }
    // The variant matches the last number of each seed: 0 for 2/4, 1 for 2/7, and everything else
    // goes to 2/34. The records are static and outlive a case, so each is constructed again before
    // decoding, and only a record that decoded with MSG_OK reaches the game state.
    replies.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        CGameStateTask& game = ReplyGameState();
        game.SetOwnPlayerId(0x100);
        const int length = static_cast<int>(n);
        switch (variant & 0xFF) {
        case 0: {
            static S_RES_2_4 r;
            ConstructRecord(r);
            result.accepted = DecodeRecord(r, p, length) == MSG_OK;
            if (result.accepted)
                COwnPlayerReplies::ApplyInfo(game, r);
            break;
        }
        case 1: {
            static S_RES_2_7 r;
            ConstructRecord(r);
            result.accepted = DecodeRecord(r, p, length) == MSG_OK;
            if (result.accepted)
                COwnPlayerReplies::ApplyCharacterList(game, r);
            break;
        }
        default: {
            static S_RES_2_34 r;
            ConstructRecord(r);
            result.accepted = DecodeRecord(r, p, length) == MSG_OK;
            if (result.accepted)
                COwnPlayerReplies::ApplySkillSlots(game, r);
            break;
        }
        }
    };
    // The actors go before the process's statics do (see SFormat::finish).
    replies.finish = [] { ReplyGameState().ClearGameState(); };
    formats.push_back(replies);
    return formats;
}

} // namespace robust
