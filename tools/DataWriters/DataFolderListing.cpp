/*
 * Lists and extracts the contents of a Data folder by asking the same manager classes the program
 * uses. OpenFolder loads the tables and descriptors into a CFileDataManager and turns load
 * problems into warnings. ListDataFolder then walks the packed ids archive by archive, adds the
 * loose files and sorts the result, which FormatListing renders as text. ExtractDataFile needs
 * only the opened manager and one id. A file whose pack or loose file is unavailable can still be
 * listed, with present left false.
 */
#include "tools/DataWriters/DataFolderListing.h"

#include "Client/Data/Formats/DataFileFormat.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Files/FileInputStream.h"
#include "Client/Data/PackFile.h"
#include "Client/Data/Files/WholeFileRead.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

namespace tools {

namespace fs = std::filesystem;

namespace {

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::string Hex(std::uint32_t id)
{
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%08X", id);
    return buf;
}

// The program folder as the data-file manager takes it (the same code page it widens with).
std::wstring Widen(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    // The first call only measures. The length is passed explicitly, so neither the count nor the
    // result includes a terminator.
    const int count = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(count > 0 ? count : 0), L'\0');
    if (count > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], count);
    return wide;
}

// Codes without a case of their own still give readable text through the default branch, which
// prints the number.
std::string CodeText(int code)
{
    switch (code) {
    case DATAFILE_OUT_OF_MEMORY: return "out of memory";
    case DATAFILE_CANNOT_OPEN: return "cannot be opened";
    case DATAFILE_READ_ERROR: return "read error";
    case DATAFILE_MALFORMED: return "malformed";
    case DATAFILE_CRC_MISMATCH: return "CRC mismatch";
    case DATAFILE_CONFLICTING_ID: return "an id already mapped to another file";
    default: return "error " + std::to_string(code);
    }
}

// Marks a file whose stored bytes are one whole compressed container.
void CheckContainer(const std::uint8_t* bytes, std::uint64_t size, S_LISTED_FILE& file)
{
    // The magic and both sizes are read from the first 12 bytes, so anything shorter must be
    // turned away before U32 touches it.
    if (size < datafile::kContainerHeaderSize)
        return;
    // The magic alone could occur by chance, so the packed size must also account for the whole
    // file: a 100-byte file needs 88 at offset 8. The ull constant makes the sum 64-bit, so a
    // packed size near 4 GiB cannot wrap round to a small number.
    if (U32(bytes) == datafile::kContainerMagic && U32(bytes + 8) + 12ull == size) {
        file.container = true;
        file.unpackedSize = U32(bytes + 4);
    }
}

// The packs the listing opened, by full path, the way the program opens them (no cache).
class CPackCache {
public:
    // Returns a pointer the cache owns, valid as long as the cache lives, or null when the pack
    // cannot be opened. Many ids share a pack, so each path is opened once.
    CPackFile* Get(const std::wstring& path)
    {
        auto it = m_Packs.find(path);
        if (it == m_Packs.end()) {
            std::unique_ptr<CPackFile> pack(new CPackFile(0));
            if (!pack->Open(path.c_str()))
                pack.reset();
            // A failed open is stored too, as a null pointer, so later ids in the same pack get
            // null without another attempt on the disk.
            it = m_Packs.emplace(path, std::move(pack)).first;
        }
        return it->second.get();
    }

private:
    std::map<std::wstring, std::unique_ptr<CPackFile>> m_Packs;
};

// Adds the files of one index table in id order. An id the manager resolves gets a row even if its
// pack or entry is unusable; the row then keeps present false and a warning gives the reason.
void ListPacked(CFileDataManager& manager, CPackCache& packs, int archive, std::vector<S_LISTED_FILE>& files,
                std::vector<std::string>& warnings)
{
    // Archives count from 1 but the name array from 0. The archive number shifted into the top
    // byte forms an id that selects this archive's table.
    const char* tableName = datafile::kIndexTableNames[archive - 1];
    CFileIndexTable* table = manager.GetIndexTable(static_cast<std::uint32_t>(archive) << 24);
    std::vector<std::uint32_t> ids;
    for (const auto& mapped : table->GetIdMap()) {
        // The program looks an id up only in the table of its own archive byte.
        if (manager.GetIndexTable(mapped.first) != table)
            warnings.push_back(Hex(mapped.first) + ": listed in " + tableName
                               + ", which the program never consults for it");
        else
            ids.push_back(mapped.first);
    }
    std::sort(ids.begin(), ids.end());
    for (const std::uint32_t id : ids) {
        S_LISTED_FILE file;
        file.id = id;
        file.archive = archive;
        std::wstring path;
        // Without a resolved path and entry number there is nothing to describe, so the id gets no
        // row. Past this point the id is known to the table, which the Find below relies on.
        if (!manager.FindPackedFile(id, path, file.entryNumber))
            continue;
        file.location = *table->Find(id)->packPath;
        CPackFile* pack = packs.Get(path);
        if (!pack) {
            warnings.push_back(Hex(id) + ": " + file.location + " cannot be opened");
        } else if (file.entryNumber >= pack->GetEntryCount()) {
            // Entry numbers start at 0, so a pack of 5 entries accepts 0 to 4 and a table naming
            // entry 5 ends up here.
            warnings.push_back(Hex(id) + ": no entry " + std::to_string(file.entryNumber) + " in " + file.location);
        } else {
            CPackEntryHandle handle;
            if (pack->GetEntry(file.entryNumber, handle)) {
                file.present = true;
                file.size = handle.size;
                // Uses the bytes the handle exposes, so it must run while the handle is still in
                // scope.
                CheckContainer(handle.bytes, handle.size, file);
            } else {
                warnings.push_back(Hex(id) + ": entry " + std::to_string(file.entryNumber) + " of "
                                   + file.location + " cannot be read");
            }
        }
        files.push_back(file);
    }
}

// Loose counterpart of ListPacked: it filters ids by archive, sorts them and adds a row for each
// one the manager resolves. A file that cannot be opened adds no warning here; its row just keeps
// present false.
void ListLoose(CFileDataManager& manager, std::vector<S_LISTED_FILE>& files, std::vector<std::string>& warnings)
{
    CLooseFileMap* map = manager.GetLooseFileMap(static_cast<std::uint32_t>(datafile::kLooseArchive) << 24);
    std::vector<std::uint32_t> ids;
    for (const auto& mapped : map->GetPaths()) {
        // As with the tables: only ids of the map's own archive are looked up in it.
        if (manager.GetLooseFileMap(mapped.first) != map)
            warnings.push_back(Hex(mapped.first) + ": loose file " + mapped.second
                               + " has an id the program never looks for there");
        else
            ids.push_back(mapped.first);
    }
    std::sort(ids.begin(), ids.end());
    for (const std::uint32_t id : ids) {
        S_LISTED_FILE file;
        file.id = id;
        file.archive = datafile::kLooseArchive;
        file.loose = true;
        file.location = *map->Find(id);
        std::wstring path;
        if (!manager.FindLooseFile(id, path))
            continue;
        CFileInputStream stream;
        if (stream.Open(path.c_str())) {
            file.present = true;
            file.size = stream.GetSize();
            std::uint8_t header[datafile::kContainerHeaderSize];
            // Only the header is read, because the container test needs just those bytes and the
            // total size. A short read skips the test and leaves the file listed as not
            // compressed.
            if (file.size >= sizeof(header) && stream.Read(header, 0, sizeof(header)) == sizeof(header))
                CheckContainer(header, file.size, file);
            stream.Close();
        }
        files.push_back(file);
    }
}

// Loads the folder's tables and descriptors through the program's own data-file manager.
bool OpenFolder(const std::string& rootFolder, CFileDataManager& manager, std::vector<std::string>& warnings,
                std::string& error)
{
    // The folder is checked first, so a wrong root gives one clear error rather than a warning for
    // each table.
    const fs::path data = fs::path(rootFolder) / datafile::kDataFolderName;
    std::error_code ec;
    if (!fs::is_directory(data, ec)) {
        error = data.string() + " is not a folder";
        return false;
    }
    // The return value is used here for the descriptor scan only; each table's own result is
    // queried in the loop below. One bad table therefore costs a warning and the other archives
    // are still listed.
    const bool scanned = manager.OpenIndexTables(Widen(rootFolder));
    for (int archive = 1; archive <= datafile::kArchiveCount; ++archive) {
        const int code = manager.GetIndexTableResult(archive);
        if (code != DATAFILE_OK)
            warnings.push_back(std::string(datafile::kIndexTableNames[archive - 1]) + ": " + CodeText(code));
    }
    if (!scanned)
        warnings.push_back(std::string(datafile::kDataFolderName) + "\\" + datafile::kLooseDescriptorFolder
                           + ": a descriptor fails (" + CodeText(manager.GetDescriptorScanResult())
                           + "): the program refuses to start with this folder");
    // Success means the folder exists, not that it is undamaged; damage is reported through
    // warnings alone.
    return true;
}

} // namespace

bool ListDataFolder(const std::string& rootFolder, std::vector<S_LISTED_FILE>& files,
                    std::vector<std::string>& warnings, std::string& error)
{
    // Both lists are emptied before anything can fail, so rows from an earlier call never mix with
    // this one. The error text is left alone on success.
    files.clear();
    warnings.clear();
    CFileDataManager manager;
    if (!OpenFolder(rootFolder, manager, warnings, error))
        return false;
    // One cache serves all archives, so a pack named by several tables is opened once.
    CPackCache packs;
    for (int archive = 1; archive <= datafile::kArchiveCount; ++archive)
        ListPacked(manager, packs, archive, files, warnings);
    ListLoose(manager, files, warnings);
    // By id; an id both packed and loose shows its pack entry (the one the program reads) first.
    std::stable_sort(files.begin(), files.end(), [](const S_LISTED_FILE& a, const S_LISTED_FILE& b) {
        // The second test matters only for equal ids: packed against loose gives true and loose
        // against packed gives false. Two rows equal in both respects keep the order in which they
        // were added.
        return a.id != b.id ? a.id < b.id : (!a.loose && b.loose);
    });
    return true;
}

// Returns the stored bytes without unpacking, so a compressed container comes back with its
// header. Warnings from opening the folder are dropped here, and only a failure to read the
// requested id is reported.
bool ExtractDataFile(const std::string& rootFolder, std::uint32_t id, Bytes& bytes, std::string& error)
{
    CFileDataManager manager;
    std::vector<std::string> warnings;
    if (!OpenFolder(rootFolder, manager, warnings, error))
        return false;
    // The program's own open: the pack entry, or the loose file when the entry is missing or empty.
    if (!ReadWholeDataFile(manager, id, bytes)) {
        error = "file id " + Hex(id) + " cannot be read from " + rootFolder;
        return false;
    }
    return true;
}

// Ids take 8 hex digits and sizes are right-aligned in 10 columns, so rows line up until a size
// needs more digits. The compression note and the missing mark are appended before the line break,
// keeping one line per file.
std::string FormatListing(const std::vector<S_LISTED_FILE>& files)
{
    std::string out;
    char line[512];
    for (const S_LISTED_FILE& f : files) {
        if (f.loose)
            std::snprintf(line, sizeof(line), "%08X %10llu  loose %s", f.id,
                          static_cast<unsigned long long>(f.size), f.location.c_str());
        else
            std::snprintf(line, sizeof(line), "%08X %10llu  %s #%u", f.id, static_cast<unsigned long long>(f.size),
                          f.location.c_str(), f.entryNumber);
        out += line;
        // The buffer can be reused because its earlier text has already been added to the output.
        if (f.container) {
            std::snprintf(line, sizeof(line), "  (compressed, %u bytes unpacked)", f.unpackedSize);
            out += line;
        }
        if (!f.present)
            out += "  (missing)";
        out += '\n';
    }
    return out;
}

} // namespace tools
