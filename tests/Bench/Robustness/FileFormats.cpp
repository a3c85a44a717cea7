/*
 * Supplies fourteen file formats for mutation runs, each as an SFormat with a name, seed images
 * and a run function that feeds bytes to the client's own parser. The seeds come from the tools'
 * writers, and their field lists give the offset and width of words worth changing. Where a
 * checksum or scrambling stands in front of the parser, an encode step applies it to the mutated
 * bytes. The run sets result.accepted and in many formats then reads back what the parser kept,
 * often with indices just outside the range. Some parsers fill global or shared tables, so their
 * runs unload or clear them to keep cases apart.
 */
#include "RobustnessFormats.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Data/CompressedContainer.h"
#include "Client/Data/Formats/DataTable.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/Formats/FileIndexTable.h"
#include "Client/Data/LooseFileMap.h"
#include "Client/Data/PackFile.h"
#include "Client/Data/TextTables.h"
#include "Client/Data/Formats/CameraSettingSet.h"
#include "Client/UI/Draw/UICursor.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UITextureCache.h"
#include "tools/DataWriters/World/CameraSettingsWriter.h"
#include "tools/DataWriters/DataFileWriters.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"
#include "tools/DataWriters/UISampleAtlas.h"
#include "tools/DataWriters/Tables/UITableWriter.h"

#include <windows.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace robust {

namespace {

// Index records: an escaped length, then the CRC word and the body. Recomputes every CRC that a
// whole record still covers, so that mutations reach the record parser.
void FixIndexCrcs(Bytes& b)
{
    // The walk stops at the first record that does not fit, since the position of the next one is
    // then unknown; CRCs repaired up to there stay repaired.
    size_t pos = 0;
    while (pos < b.size()) {
        uint32_t length = b[pos];
        size_t head = 1;
        // A length byte of 0xFF escapes to a 16-bit length, and 0xFFFF there escapes again to a
        // 32-bit one, so the head is 1, 3 or 7 bytes. A record of 300 bytes starts FF 2C 01.
        if (length == 0xFF) {
            if (pos + 3 > b.size())
                return;
            length = b[pos + 1] | (b[pos + 2] << 8);
            head = 3;
            if (length == 0xFFFF) {
                if (pos + 7 > b.size())
                    return;
                length = U32At(&b[pos + 3]);
                head = 7;
            }
        }
        pos += head;
        // The length counts the CRC word too, so 4 or less leaves no body to cover. The head
        // checks keep pos within the buffer, so the subtraction cannot wrap, and comparing this
        // way round also avoids overflow from a huge length.
        if (length <= 4 || length > b.size() - pos)
            return;
        // Only the body after the CRC word is covered. For a length of 10 the sum runs over 6
        // bytes and lands, low byte first, in the 4 bytes before them.
        const uint32_t crc = tools::Crc32(&b[pos + 4], length - 4);
        for (int i = 0; i < 4; ++i)
            b[pos + i] = static_cast<uint8_t>(crc >> (8 * i));
        pos += length;
    }
}

SFormat IndexFormat()
{
    SFormat f;
    f.name = "index";
    // Takes the writer's plain, unscrambled bytes, because mutation and the CRC repair both need
    // readable lengths; the scrambling is applied in encode. With a one-byte length the CRC fills
    // bytes 1 to 4, so the body starts at byte 5.
    auto add = [&](const tools::CIndexTableWriter& w) {
        SSeed s;
        s.bytes = w.Plain();
        // The first record's length byte and the group count right after the CRC.
        s.fields = {{0, 1, false}, {5, 1, false}, {6, 1, false}};
        f.seeds.push_back(s);
    };
    tools::CIndexTableWriter a;
    a.AddGroup(3, "03_08.pak");
    a.AddEntry(0x03080001, 0);
    a.AddEntry(0x03080002, 1);
    a.AddEntry(0x03080003, 2);
    add(a);
    tools::CIndexTableWriter b;
    b.AddGroup(1, "01_01.pak");
    b.AddEntry(0x01010001, 0);
    b.AddGroup(2, "sub/01_02_1.pak");
    b.AddEntry(0x01020001, 0);
    b.AddEntry(0x01020002, 1);
    add(b);
    // The compact form: entry records hold the id's low word and the entry number only.
    tools::CIndexTableWriter c;
    c.AddGroup(2, "02_03.pak");
    c.AddRecord({0x01, 0x00, 0x00});
    c.AddRecord({0x02, 0x00, 0x01});
    add(c);
    // The mode travels to the run in the low bit of variant, where it selects the compact reading.
    // The seeds before this one keep the default mode.
    f.seeds.back().mode = 1;
    f.encode = [](Bytes& bytes, CRandom& r) {
        // One case in four keeps its mutated CRCs, so the refusal of a bad checksum is exercised
        // as well. The repair has to come before the scrambling, as it reads lengths and bodies in
        // plain form.
        if (r.Below(4))
            FixIndexCrcs(bytes);
        tools::ScrambleIndexBytes(0, bytes.data(), bytes.size());
    };
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        CFileIndexTable table;
        int error = 0;
        // A quarter of the cases read the bytes in the other form than their seed's.
        const bool compact = ((variant & 1) != 0) != (((variant >> 8) & 3) == 3);
        result.accepted = table.LoadFromBytes(p, n, "Data", compact, true, &error);
        // The walk also runs after a refused load, so whatever groups the table then holds must
        // still be readable. Asking each path for its size follows the pointer and would expose
        // one that outlived its string.
        for (const auto& g : table.GetGroups())
            for (const S_PACK_ENTRY_REF& e : g->entries)
                if (e.packPath)
                    (void)e.packPath->size();
        (void)table.Find(0x03080002);
    };
    return f;
}

SFormat DescriptorFormat()
{
    SFormat f;
    f.name = "descriptor";
    f.seeds.push_back({tools::BuildLooseDescriptor(0x06010001, "Data/0006/Files", "intro.ogg"), {{0, 1, false}}});
    // The last argument and the mode go together: this seed is written in the flagged form, and
    // its mode 1 makes the run pass true to AddDescriptor.
    f.seeds.push_back({tools::BuildLooseDescriptor(0x06010002, "", "Data/0006/Files/b.ogg", true), {{0, 1, false}}, 1});
    // The CRC word covers the rest: recompute it in most cases so that mutations reach the names.
    f.encode = [](Bytes& bytes, CRandom& r) {
        // The size test keeps the length below from wrapping around for inputs under 4 bytes. It
        // comes first, so such inputs draw no random number either.
        if (bytes.size() >= 4 && r.Below(4)) {
            const uint32_t crc = tools::Crc32(bytes.data() + 4, bytes.size() - 4);
            for (int i = 0; i < 4; ++i)
                bytes[i] = static_cast<uint8_t>(crc >> (8 * i));
        }
    };
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        CLooseFileMap map;
        // AddDescriptor reports success as 0, hence the comparison. The lookup after it asks for
        // the first seed's id whether or not the descriptor was taken.
        result.accepted = map.AddDescriptor(p, n, (variant & 1) != 0) == 0;
        (void)map.Find(0x06010001);
    };
    return f;
}

// The temp file every pack case is written to; removed when the run ends.
const std::wstring& PackPath()
{
    // The string is allocated and not freed on purpose: the exit handler still needs it. A plain
    // static string would be destroyed before that handler runs, because its destructor would be
    // registered after the handler.
    static const std::wstring* path = [] {
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        // The process id keeps runs that share a temp folder from overwriting each other's pack.
        auto* p = new std::wstring(std::wstring(folder) + L"calyxo_robust_" + std::to_wstring(GetCurrentProcessId()) +
                                   L".pak");
        std::atexit([] { DeleteFileW(PackPath().c_str()); });
        return p;
    }();
    return *path;
}

SFormat PackFormat()
{
    SFormat f;
    f.name = "pack";
    auto add = [&](const std::vector<Bytes>& entries) {
        SSeed s;
        tools::BuildPack(entries, s.bytes);
        // The head is 1 byte, or 3 when it starts with the 0xFF escape. After it come 4-byte
        // words, one more than there are entries: with four entries and a 1-byte head they sit at
        // 1, 5, 9, 13 and 17.
        const uint32_t head = s.bytes[0] == 0xFF ? 3 : 1;
        s.fields.push_back({0, 1, false});
        for (size_t i = 0; i <= entries.size(); ++i)
            s.fields.push_back({static_cast<uint32_t>(head + 4 * i), 4, false});
        f.seeds.push_back(s);
    };
    // The seeds cover an empty entry between filled ones, a pack with a single entry, and 300
    // entries, a number that does not fit in one byte.
    add({Bytes{1, 2, 3}, Bytes{}, Bytes(40, 7), Bytes{9}});
    add({Bytes(100, 0x55)});
    std::vector<Bytes> many(300, Bytes{1});
    add(many);
    // Packs are opened by path: each case goes through a temp file.
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        const std::wstring& path = PackPath();
        // CREATE_ALWAYS cuts the file to nothing first, so a short case cannot end in bytes left
        // over from a longer one.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        // Failing to write the file counts as a failed case rather than a refused input, since the
        // parser has not seen the bytes at all.
        if (file == INVALID_HANDLE_VALUE) {
            result.ok = false;
            result.problem = "cannot write the temp pack";
            return;
        }
        DWORD written = 0;
        // An empty case skips the write and leaves an empty file. A short write is treated like a
        // failed one, because the pack on disk would differ from the case.
        const bool ok = n == 0 || (WriteFile(file, p, static_cast<DWORD>(n), &written, nullptr) && written == n);
        // The handle was opened without sharing, so it must be closed before the pack opens the
        // same path.
        CloseHandle(file);
        if (!ok) {
            result.ok = false;
            result.problem = "cannot write the temp pack";
            return;
        }
        CPackFile pack(4);
        // Refusing the file is a valid outcome: the case ends without a problem and accepted is
        // left as it was.
        if (!pack.Open(path.c_str()))
            return;
        result.accepted = true;
        // The cap bounds the time a mutated count can cost and still lies above the 300 entries of
        // the largest seed. The loop includes count itself, so a pack of four entries is also
        // asked for entry 4, which it does not have.
        const uint32_t count = std::min<uint32_t>(pack.GetEntryCount(), 400);
        for (uint32_t i = 0; i <= count; ++i) {
            CPackEntryHandle h;
            // Empty entries are skipped, as size - 1 would wrap around. For the others, reading
            // the last byte touches the far end of the range the handle claims.
            if (!pack.GetEntry(i, h) || !h.size)
                continue;
            (void)h.bytes[h.size - 1];
            // An entry lies inside the file, so one larger than the whole input means that the
            // offsets were not checked against the file size.
            if (h.size > n) {
                result.ok = false;
                result.problem = "entry " + std::to_string(i) + " of " + std::to_string(h.size) + " bytes";
                return;
            }
        }
    };
    return f;
}

// The largest unpacked size the runner lets a container ask for (the program's own limit is
// larger; the bound here is what a few hundred bytes of input may cost).
constexpr uint32_t kContainerLimit = 1u << 20;

SFormat ContainerFormat()
{
    SFormat f;
    f.name = "container";
    Bytes plain(300);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i * 7 / 5);
    // Level 0 leaves the data in a stored block, whose bytes can be changed without breaking the
    // stream's structure; level 6 gives a compressed stream that exercises the decoder itself.
    for (int level : {0, 6}) {
        SSeed s;
        tools::BuildContainer(plain.data(), plain.size(), s.bytes, level);
        s.fields = {{4, 4, false}, {8, 4, false}};
        f.seeds.push_back(s);
    }
    // The stream's own checksum would refuse almost every mutated stream before the size checks:
    // in most cases the stored seed's checksum is recomputed over its (mutated) stored block.
    f.encode = [](Bytes& bytes, CRandom& r) {
        // The 23 bytes are the 12-byte container header, the 2-byte zlib header, the 5-byte stored
        // block header and the 4-byte checksum. Bytes 78 01 mark the level 0 seed; zlib starts a
        // level 6 stream with 78 9C, which is left alone here.
        if (r.Below(4) == 0 || bytes.size() < 12 + 2 + 5 + 4 || bytes[12] != 0x78 || bytes[13] != 0x01)
            return;
        // The sum covers the data bytes only. With 300 bytes in a single stored block the file has
        // 323 bytes, from is 19, end is 319, and the 300 bytes between them are summed.
        const size_t from = 12 + 2 + 5;
        const size_t end = bytes.size() - 4;
        // Calling adler32 with a null buffer returns the sum's starting value, 1. Unlike the CRC
        // words of the other formats, zlib stores this checksum high byte first, hence the shift
        // of 24 - 8 * i.
        const uLong sum = adler32(adler32(0, nullptr, 0), bytes.data() + from, static_cast<uInt>(end - from));
        for (int i = 0; i < 4; ++i)
            bytes[end + i] = static_cast<uint8_t>(sum >> (24 - 8 * i));
    };
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        void* out = nullptr;
        uint32_t size = 0;
        int steps = 0;
        result.accepted =
            InflateContainer(p, static_cast<uint32_t>(n), &out, &size, kContainerLimit, [&steps] { ++steps; }) == 0;
        // The heap block itself is measured, not the size the function reports, so an oversized
        // allocation shows up even when the container is refused.
        if (out) {
            const SIZE_T block = HeapSize(GetProcessHeap(), 0, out);
            // HeapSize returns -1 when it fails; the size is unknown then and the limit is not
            // judged.
            if (block != static_cast<SIZE_T>(-1) && block > kContainerLimit) {
                result.ok = false;
                result.problem = "output block of " + std::to_string(block) + " bytes";
            }
        }
        FreeContainerBuffer(out);
    };
    return f;
}

SFormat TextTableFormat()
{
    SFormat f;
    f.name = "texttable";
    // The run gives the loader a vector copied from the input instead of the input buffer itself.
    f.copiesInput = true;
    const std::vector<std::u16string> texts = {u"One", u"", u"Third text", u"%1 and %2"};
    for (int scrambled = 0; scrambled < 2; ++scrambled) {
        tools::TextTableSpec spec = tools::MakeTextTableSpec(1, texts);
        spec.scrambled = scrambled != 0;
        // Brings the table to five entries for four texts, which is why the loop below marks five
        // entry words, at 48, 52, 56, 60 and 64, and only the first 2 bytes of each.
        spec.entries.push_back({3, 7});
        SSeed s;
        s.bytes = tools::WriteTextTable(spec);
        s.fields = {{4, 4, false}, {8, 4, false}, {12, 4, false}, {16, 4, false}, {24, 4, false}};
        for (uint32_t e = 0; e < 5; ++e)
            s.fields.push_back({48 + 4 * e, 2, false});
        f.seeds.push_back(s);
    }
    // The third seed is the form without stamp and scrambling. It keeps its four entries, and its
    // field list leaves out the word at 16.
    tools::TextTableSpec old = tools::MakeTextTableSpec(1, texts);
    old.stamped = false;
    old.scrambled = false;
    f.seeds.push_back({tools::WriteTextTable(old), {{4, 4, false}, {8, 4, false}, {12, 4, false}, {24, 4, false}}});
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        // The bits above the low byte choose which of the four tables receives the image: a
        // variant of 0x0300 gives 1 + 3 % 4, table 4.
        const int table = 1 + static_cast<int>((variant >> 8) % 4);
        if ((result.accepted = LoadTextTableImage(table, Bytes(p, p + n)))) {
            // The seeds hold at most entries 0 to 4, so -1 and 5 to 7 fall outside. The getters
            // must return a terminated string for these too, because wcslen reads it to the end.
            for (int i = -1; i < 8; ++i) {
                const wchar_t* t = table == 1 ? GetText1(i) : table == 2 ? GetText2(i) : table == 3 ? GetText3(i) : GetText4(i);
                (void)wcslen(t);
                // Tables 1 and 3 also have parameters and slots. The slot pointer is followed, so
                // it has to be valid even for an index out of range.
                if (table == 1)
                    (void)GetTextParam1(i), (void)*GetTextSlot1(i);
                if (table == 3)
                    (void)GetTextParam3(i), (void)*GetTextSlot3(i);
            }
        }
        // The four tables are global. Unloading each of them, also after a refused image, keeps
        // one case from seeing the texts of another.
        UnloadTextTable1();
        UnloadTextTable2();
        UnloadTextTable3();
        UnloadTextTable4();
    };
    return f;
}

SFormat TextIndexFormat()
{
    SFormat f;
    f.name = "textindex";
    SSeed s;
    s.bytes = tools::WriteTextIndex({{1, 0, 1}, {5, 2, 2}, {19999, 1, 1}, {7, 3, 3}});
    // The marked words are 12 bytes apart, at 0, 12, 24, 36 and 48, which is one more than the
    // four records written.
    for (uint32_t i = 0; i < 5; ++i)
        s.fields.push_back({12 * i, 4, false});
    f.seeds.push_back(s);
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        // The index is read against table 4, so a valid table of four texts is loaded first. Only
        // the index bytes come from the case; a failure here therefore points at the index code.
        const std::vector<uint8_t> table = tools::WriteTextTable(tools::MakeTextTableSpec(4, {u"a", u"b", u"c", u"d"}));
        LoadTextTableImage(4, table);
        LoadTextIndexImage(Bytes(p, p + n));
        result.accepted = IsTextIndexLoaded();
        // 1, 5, 7 and 19999 are ids of the seed. The others are absent from it and cover a
        // negative id, zero, the one just above the highest and the largest int.
        for (int id : {-1, 0, 1, 5, 7, 19999, 20000, 0x7FFFFFFF})
            (void)wcslen(GetIndexedText(id)), (void)GetIndexedKind(id);
        UnloadTextIndex();
        UnloadTextTable4();
    };
    return f;
}

// Keys start at -2 and rise by 3 per row, and each further key column adds 1: two rows with two
// columns get (-2, -1) and (1, 2). WalkTable looks up these same keys, so the two must change
// together.
bool MakeTable(uint32_t keyColumns, int rows, Bytes& out)
{
    tools::DataTableSpec spec;
    spec.keyColumns = keyColumns;
    for (int r = 0; r < rows; ++r) {
        tools::DataRow row;
        for (uint32_t k = 0; k < keyColumns; ++k)
            row.keys.push_back(r * 3 - 2 + static_cast<int32_t>(k));
        // Five cells per row, covering the four cell types. Odd rows hold the word NULL as text,
        // so that spelling passes through the text getter too.
        row.cells = {tools::DataCell::MakeInt(r), tools::DataCell::MakeFloat(0.5f * r), tools::DataCell::MakeByte(7),
                     tools::DataCell::MakeText(r % 2 ? u"NULL" : u"Text"), tools::DataCell::MakeInt(-r)};
        spec.rows.push_back(row);
    }
    std::string error;
    return tools::WriteDataTable(spec, out, error);
}

// Marks three header words and, for each row, words 1 to 3 of its 16-byte record; word 0 is left
// out. The row count is read from 0x14 and the start of the records from 0x24, so the second row's
// marks lie at start + 20, 24 and 28.
std::vector<SField> TableFields(const Bytes& image)
{
    std::vector<SField> fields = {{0x10, 4, false}, {0x14, 4, false}, {0x24, 4, false}};
    // The word at 0x24 ends at 0x28, so a shorter image cannot be asked where its records start.
    if (image.size() < 0x28)
        return fields;
    const uint32_t rows = U32At(&image[0x14]);
    const uint32_t at = U32At(&image[0x24]);
    for (uint32_t r = 0; r < rows && at + 16 * (r + 1) <= image.size(); ++r)
        for (uint32_t w = 1; w < 4; ++w)
            fields.push_back({at + 16 * r + 4 * w, 4, false});
    return fields;
}

// Reads every cell with every getter, whatever its real type. Columns run from -1 to 6 while the
// seeds have five, so both ends are overstepped; 64 rows bound the cost of a mutated row count.
void WalkTable(const CDataTable& t)
{
    const uint32_t rows = std::min<uint32_t>(t.GetRowCount(), 64);
    for (uint32_t r = 0; r < rows; ++r) {
        CTableRowRef row{&t, static_cast<int32_t>(r)};
        for (int c = -1; c < 7; ++c) {
            (void)row.GetInt(c);
            (void)row.GetFloat(c);
            (void)row.GetByte(c);
            (void)row.GetFlag(c);
            (void)row.GetText(c).size();
        }
    }
    const int32_t keys[4][2] = {{-2, -1}, {1, 2}, {4, 5}, {0x7FFFFFFF, 0}};
    // FindRow gets a bare pointer to the key values and each k holds just two, so tables that
    // claim more key columns are not searched. The last key is in none of the seeds, and GetInt
    // must cope with that miss.
    if (t.GetKeyColumnCount() <= 2)
        for (const auto& k : keys)
            (void)t.FindRow(k).GetInt(0);
}

SFormat DataTableFormat()
{
    SFormat f;
    f.name = "datatable";
    // Each pair is key columns and rows: three rows with one key, two rows with two keys, and a
    // table without rows.
    for (auto shape : {std::pair<uint32_t, int>{1, 3}, {2, 2}, {1, 0}}) {
        SSeed s;
        MakeTable(shape.first, shape.second, s.bytes);
        s.fields = TableFields(s.bytes);
        f.seeds.push_back(s);
    }
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CDataTable t;
        // Relocate works on the case's buffer directly, and the cells are walked only once it has
        // accepted the image.
        if ((result.accepted = t.Relocate(p, n)))
            WalkTable(t);
    };
    return f;
}

SFormat MasterTableFormat()
{
    SFormat f;
    f.name = "mastertable";
    f.copiesInput = true;
    Bytes a, b, master;
    MakeTable(1, 2, a);
    MakeTable(2, 1, b);
    std::string error;
    tools::WriteMasterTable({{0x03433C54u, a}, {0x8D04AE52u, b}}, master, error);
    // The field finder for a single table is applied to the master image as well, so it marks the
    // outer table's words and not those of the two tables inside it.
    f.seeds.push_back({master, TableFields(master)});
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CDataTableRegistry registry;
        if ((result.accepted = registry.LoadMasterImage(Bytes(p, p + n)) != 0)) {
            for (uint32_t id : {0x03433C54u, 0x8D04AE52u, 0u})
                if (const CDataTable* t = registry.GetTable(id))
                    WalkTable(*t);
        }
        registry.Unload();
    };
    return f;
}

SFormat CameraFormat()
{
    SFormat f;
    f.name = "camera";
    S_CAMERA_SETTING a = MakeDefaultCameraSetting();
    S_CAMERA_SETTING b = a;
    // The second setting differs from the first only in its id, which gives the run's lookup of 7
    // something to find.
    b.nId = 7;
    f.seeds.push_back({tools::WriteCameraSettings({a, b}), {{8, 4, false}, {12, 4, false}, {48, 4, false}}});
    f.seeds.push_back({tools::WriteCameraSettings({}), {{8, 4, false}}});
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CCameraSettingSet set;
        result.accepted = set.Load(p, static_cast<int32_t>(n)) == 1;
        (void)set.Find(0);
        (void)set.Find(7);
    };
    return f;
}

// The benchmark's own UI sheet, painted once.
const tools::S_UI_SAMPLE_SHEET& SampleSheet()
{
    static const tools::S_UI_SAMPLE_SHEET* sheet = [] {
        auto* s = new tools::S_UI_SAMPLE_SHEET();
        tools::BuildUISampleSheet(*s);
        return s;
    }();
    return *sheet;
}

// One table shared by the image, skin and texture runs. The image and skin runs clear it first, so
// that leftovers of an earlier case do not decide theirs.
CUIImageTable& ImageTable()
{
    static CUIImageTable* table = new CUIImageTable();
    return *table;
}

std::vector<tools::S_UI_IMAGE_ENTRY> SampleImages()
{
    return {{0, 0, 0, 0, 16, 16}, {0, 0, 16, 0, 8, 8}, {1, 2, 3, 4, 5, 6}};
}

SFormat UIImageFormat()
{
    SFormat f;
    f.name = "uiimage";
    f.seeds.push_back({tools::BuildUIImageList(SampleImages()), {{0, 4, false}}});
    f.seeds.push_back({tools::BuildUIImageList({}), {{0, 4, false}}});
    f.seeds.push_back({tools::BuildUIImageList(SampleSheet().images), {{0, 4, false}}});
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CUIImageTable& t = ImageTable();
        t.Clear();
        result.accepted = t.ParseImageList(p, static_cast<uint32_t>(n));
        // The ids run from below zero to far past the three images of the first seed. Each result
        // is read at once, so GetImage has to return a usable record for an unknown id too.
        for (int id : {-1, 0, 1, 2, 2999, 3000})
            (void)t.GetImage(id).nWidth;
    };
    return f;
}

SFormat UISkinFormat()
{
    SFormat f;
    f.name = "uiskin";
    f.seeds.push_back({tools::BuildUIFrameSkins({{0, 1, 2, -1, 0, 1, 2, 1, 0}, {2, 2, 2, 2, 2, 2, 2, 2, 2}}), {{0, 4, false}}});
    f.seeds.push_back({tools::BuildUIFrameSkins(SampleSheet().skins), {{0, 4, false}}});
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CUIImageTable& t = ImageTable();
        t.Clear();
        // The skins are parsed against a table that holds three known images, loaded fresh for
        // each case. They go in through a copy because the parser takes a writable pointer.
        const Bytes images = tools::BuildUIImageList(SampleImages());
        Bytes copy = images;
        t.ParseImageList(copy.data(), static_cast<uint32_t>(copy.size()));
        result.accepted = t.ParseFrameSkins(p, static_cast<uint32_t>(n));
        // Asks for one skin below and one above the range: with two skins, s runs from -1 to 2.
        // The second bound limits the loop should the count be very large.
        for (int s = -1; s < t.GetFrameSkinCount() + 1 && s < 1100; ++s)
            (void)t.GetFrameSkin(s).nTop;
    };
    return f;
}

// Records what the texture list asks the cache to load; loads nothing.
class CNoTextures : public IUITextureSource {
public:
    // Counts the load attempts of one case, which lets the run below see whether parsing stopped
    // at the first failure.
    int requests = 0;
    bool LoadTexture(uint32_t, S_UI_TEXTURE_RECORD&) override
    {
        ++requests;
        return false;
    }
    void ReleaseTexture(S_UI_TEXTURE_RECORD&) override {}
};

SFormat UITextureFormat()
{
    SFormat f;
    f.name = "uitexture";
    const std::vector<tools::S_UI_TEXTURE_ENTRY> list = {{0, 0, "Data/ui0.tex"}, {5, 1, "b.tex"}};
    SSeed s;
    s.bytes = tools::BuildUITextureList(list);
    s.fields = {{0, 4, false}};
    f.seeds.push_back(s);
    // A list with a single texture. Besides the count, the first 2 bytes of its record, right
    // after the count, are marked.
    f.seeds.push_back({tools::BuildUITextureList({{4, 2, "x"}}), {{0, 4, false}, {4, 2, false}}});
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        CUIImageTable& t = ImageTable();
        CUITextureCache cache;
        CNoTextures source;
        cache.SetSource(&source);
        // Bit 8 of variant sets the flag, so both settings are tried on the same seeds.
        result.accepted = t.ParseTextureList(p, static_cast<uint32_t>(n), ((variant >> 8) & 1) != 0, L"C:\\Calyxo\\", cache);
        // The source refuses each texture, so the first request should end the list. A second one,
        // as a list of two could cause, means the failure was ignored.
        if (source.requests > 1) {
            result.ok = false;
            result.problem = "loading went on after a failed texture";
        }
        // The source is declared after the cache and is destroyed before it, so the cache must let
        // go of the pointer first.
        cache.SetSource(nullptr);
    };
    return f;
}

SFormat CursorFormat()
{
    SFormat f;
    f.name = "cursor";
    tools::S_UI_CURSOR_ENTRY c = {};
    c.nHotX = 3;
    c.nHotY = 4;
    // Each pixel is opaque and carries its own index in the low bits, so no two of the 1024 pixels
    // are equal.
    for (int i = 0; i < 32 * 32; ++i)
        c.anPixels[i] = 0xFF000000u | static_cast<uint32_t>(i);
    f.seeds.push_back({tools::BuildUICursorEntry({c}), {{0, 4, false}, {4, 4, false}}});
    f.seeds.push_back({tools::BuildUICursorEntry({c, c}), {{4, 4, false}}});
    f.seeds.push_back({tools::BuildUICursorEntry(SampleSheet().cursors), {{4, 4, false}}});
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        std::vector<POINT> hot;
        result.accepted = CUICursor::ParseHeader(p, static_cast<uint32_t>(n), hot);
    };
    return f;
}

} // namespace

// Stands outside the unnamed namespace, so other files can use this format on its own, not only
// through FileFormats.
SFormat TextureFormat()
{
    SFormat f;
    f.name = "texture";
    std::vector<tools::S_RGBA> pixels(16, tools::S_RGBA{10, 20, 30, 255});
    for (int version : {200, 500}) {
        tools::S_GT1G_TEXTURE tex;
        std::string error;
        tools::MakeGt1gTexture2D(tools::GT1G_A8R8G8B8, pixels, 2, 2, 2, tex, error);
        if (version == 500)
            tex.extra.push_back({1, 2, {3, 4}});
        SSeed s;
        tools::WriteGt1gFile({tex}, version, s.bytes, error);
        // Marks each whole word from byte 4 up to byte 96, or to the end of a shorter file. The
        // first 4 bytes are left out, and a file of 96 bytes or more gets 23 fields.
        for (uint32_t o = 4; o + 4 <= std::min<size_t>(s.bytes.size(), 96); o += 4)
            s.fields.push_back({o, 4, false});
        f.seeds.push_back(s);
    }
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        qel2::CByteArrayInputStream stream;
        stream.Open(p, 0, static_cast<uint32_t>(n));
        qel2::S_TEXTURE_FILE_HEADER header;
        // Only the header is read, so the case tests the size and offset checks and needs no
        // graphics device.
        result.accepted = qel2::CDX9GraphicsDevice::ReadTextureFileHeader(&stream, &header);
    };
    return f;
}

// The formats and their seeds are built anew on each call, so a caller may keep or change the
// returned list freely.
std::vector<SFormat> FileFormats()
{
    return {IndexFormat(),     DescriptorFormat(), PackFormat(),        ContainerFormat(),
            TextTableFormat(), TextIndexFormat(),  DataTableFormat(),   MasterTableFormat(),
            TextureFormat(),   CameraFormat(),     UIImageFormat(),     UISkinFormat(),
            UITextureFormat(), CursorFormat()};
}

} // namespace robust
