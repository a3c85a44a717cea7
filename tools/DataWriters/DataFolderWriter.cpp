/*
 * Collects files in memory and writes them out as a complete Data folder. AddFile and AddLooseFile
 * check and store their input, and the first failure is remembered through Fail. Finish refuses to
 * run if such a failure exists; otherwise it divides the packed files into packs, writes the packs
 * with their index tables, then writes the loose files with their descriptors. It is the last
 * step: nothing can be added after it and it cannot be run again.
 */
#include "tools/DataWriters/DataFolderWriter.h"

#include "Client/Data/Formats/DataFileFormat.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace tools {

namespace fs = std::filesystem;

namespace {

std::string HexId(std::uint32_t id)
{
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%08X", id);
    return buf;
}

bool WriteWholeFile(const fs::path& path, const Bytes& bytes, std::string& error)
{
    std::error_code ec;
    // The result is not tested here, because a parent folder that could not be made shows up as a
    // failed open just below.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Plain relative names only: no drive, no leading separator, no "..", no ':'.
bool IsPlainRelativeName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return false;
    std::size_t start = 0;
    // The bound includes name.size(), so an empty last segment after a trailing separator is
    // visited too; start then moves past the end and the loop stops.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        // Only a segment that is exactly ".." is refused: "a/../b" fails, while "..a/b" and "a..b"
        // pass.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

CDataFolderWriter::CDataFolderWriter(std::string rootFolder)
    : m_Root(std::move(rootFolder))
{
}

// Keeps the first message, since later failures are often consequences of it. It returns false so
// that callers can report and leave in one statement.
bool CDataFolderWriter::Fail(const std::string& message)
{
    if (m_Error.empty())
        m_Error = message;
    return false;
}

// Packed and loose files share one id space here, so an id can be added only once in either form.
bool CDataFolderWriter::HasFile(std::uint32_t id) const
{
    return m_Packed.count(id) != 0 || m_Loose.count(id) != 0;
}

std::vector<std::uint32_t> CDataFolderWriter::PackedFileIds() const
{
    std::vector<std::uint32_t> ids;
    ids.reserve(m_Packed.size());
    for (const auto& entry : m_Packed)
        ids.push_back(entry.first);
    return ids;
}

// Returns the bytes as stored, which for a compressed file means the container and not the
// original data. The pointer refers to the writer's own storage, and null means the id was never
// added.
const Bytes* CDataFolderWriter::FindFile(std::uint32_t id) const
{
    const auto packed = m_Packed.find(id);
    if (packed != m_Packed.end())
        return &packed->second;
    const auto loose = m_Loose.find(id);
    return loose != m_Loose.end() ? &loose->second.bytes : nullptr;
}

bool CDataFolderWriter::AddFile(std::uint32_t id, const Bytes& bytes, bool compressed)
{
    return AddFile(id, bytes.data(), bytes.size(), compressed);
}

bool CDataFolderWriter::AddFile(std::uint32_t id, const void* data, std::size_t size, bool compressed)
{
    if (m_bFinished)
        return Fail("file " + HexId(id) + " added after Finish");
    // Finish uses the archive number as an array index, so an id outside the range must be stopped
    // here.
    if (!datafile::IsArchiveId(id))
        return Fail("file id " + HexId(id) + " is outside archives 1..6");
    if (HasFile(id))
        return Fail("file id " + HexId(id) + " added twice");
    Bytes stored;
    if (compressed) {
        if (!BuildContainer(data, size, stored))
            return Fail("cannot compress file " + HexId(id));
    } else {
        AppendBytes(stored, data, size);
    }
    m_Packed.emplace(id, std::move(stored));
    return true;
}

bool CDataFolderWriter::AddLooseFile(std::uint32_t id, const std::string& name, const Bytes& bytes)
{
    if (m_bFinished)
        return Fail("loose file " + HexId(id) + " added after Finish");
    if (datafile::ArchiveOfId(id) != datafile::kLooseArchive)
        return Fail("loose file id " + HexId(id) + " is not in archive 6");
    if (HasFile(id))
        return Fail("file id " + HexId(id) + " added twice");
    if (!IsPlainRelativeName(name))
        return Fail("loose file name '" + name + "' is not a plain relative name");
    const std::size_t pathLength = std::string(LooseFilePrefix()).size() + 1 + name.size();
    // The descriptor holds a 4-byte CRC, a 4-byte id, both names and two terminators, hence 8 and
    // 2. The path length also counts the separator that joins the names, so the test is one byte
    // stricter than the descriptor itself.
    if (8 + pathLength + 2 > datafile::kDescriptorMaxSize)
        return Fail("loose file name '" + name + "' is too long for a descriptor");
    m_Loose.emplace(id, SLoose{name, bytes});
    return true;
}

bool CDataFolderWriter::Finish(std::string& error)
{
    // Checked before any disk access, so a rejected file leaves the folder untouched.
    if (!m_Error.empty()) {
        error = m_Error;
        return false;
    }
    if (m_bFinished) {
        error = "Finish called twice";
        return false;
    }
    // Set before the writing starts, so a run that fails halfway cannot be repeated on this
    // object. Files already written by then stay on disk.
    m_bFinished = true;

    const fs::path data = fs::path(m_Root) / datafile::kDataFolderName;
    std::error_code ec;
    fs::create_directories(data, ec);
    if (ec) {
        error = "cannot create " + data.string() + ": " + ec.message();
        return false;
    }

    // Split ids into packs: one run per (archive, group) pair, cut at the size limit.
    struct SPack {
        std::string name;
        std::vector<std::uint32_t> ids;
        std::uint64_t size = 0;
    };
    std::vector<SPack> packsByArchive[datafile::kArchiveCount];
    // Real keys are an id shifted right by 16 and never exceed 0xFFFF, so this value makes the
    // first file start a pack.
    std::uint32_t currentKey = 0xFFFFFFFFu;
    int partInKey = 0;
    // A pack is cut wherever the key changes, so ids with the same high half must come one after
    // another. If a key returned later, its part number would restart at 0 and reuse a pack name.
    for (const auto& item : m_Packed) {
        const std::uint32_t key = item.first >> 16;
        std::vector<SPack>& packs = packsByArchive[datafile::ArchiveOfId(item.first) - 1];
        const bool newKey = key != currentKey;
        if (newKey) {
            currentKey = key;
            partInKey = 0;
        }
        // The newKey test must come first, because packs may still be empty and back() would then
        // be invalid. With a limit of 100, sizes 60, 50 and 30 give one pack of 60 and one of 80.
        // A single file above the limit still gets a pack to itself.
        const bool full = !newKey && !packs.back().ids.empty()
                          && packs.back().size + item.second.size() > m_nPackLimit;
        if (newKey || full) {
            char name[32];
            // For key 0x0401 the first pack is 04_01.pak and the next ones are 04_01_1.pak and
            // 04_01_2.pak.
            if (partInKey == 0)
                std::snprintf(name, sizeof(name), "%02X_%02X.pak", key >> 8, key & 0xFF);
            else
                std::snprintf(name, sizeof(name), "%02X_%02X_%d.pak", key >> 8, key & 0xFF, partInKey);
            ++partInKey;
            packs.push_back(SPack{name, {}, 0});
        }
        packs.back().ids.push_back(item.first);
        packs.back().size += item.second.size();
    }

    // An archive with no files still gets its table, written as an empty file.
    for (int archive = 0; archive < datafile::kArchiveCount; ++archive) {
        CIndexTableWriter table;
        for (const SPack& pack : packsByArchive[archive]) {
            std::vector<Bytes> entries;
            entries.reserve(pack.ids.size());
            for (std::uint32_t id : pack.ids)
                entries.push_back(m_Packed[id]);
            Bytes packBytes;
            if (!BuildPack(entries, packBytes)) {
                error = "pack " + pack.name + " would pass 4 GiB";
                return false;
            }
            if (!WriteWholeFile(data / pack.name, packBytes, error))
                return false;
            table.AddGroup(static_cast<std::uint32_t>(pack.ids.size()), pack.name);
            // BuildPack keeps the order of its input, so position i in ids is also the entry
            // number in the pack. Both loops must walk the list in the same order.
            for (std::size_t i = 0; i < pack.ids.size(); ++i)
                table.AddEntry(pack.ids[i], static_cast<std::uint32_t>(i));
        }
        if (!WriteWholeFile(data / datafile::kIndexTableNames[archive], table.Build(), error))
            return false;
    }

    const fs::path looseFolder = data / datafile::kLooseDescriptorFolder;
    // Created even when there are no loose files, so the folder layout is the same either way.
    fs::create_directories(looseFolder, ec);
    if (ec) {
        error = "cannot create " + looseFolder.string() + ": " + ec.message();
        return false;
    }
    for (const auto& item : m_Loose) {
        const fs::path filePath = fs::path(m_Root) / LooseFilePrefix() / item.second.name;
        // The file is written before its descriptor, so a failure here leaves no descriptor naming
        // a file that was not written.
        if (!WriteWholeFile(filePath, item.second.bytes, error))
            return false;
        // Uses the full form, which carries both halves of the id.
        const Bytes descriptor = BuildLooseDescriptor(item.first, LooseFilePrefix(), item.second.name);
        const std::string descName = HexId(item.first) + "." + datafile::kLooseDescriptorExtension;
        if (!WriteWholeFile(looseFolder / descName, descriptor, error))
            return false;
    }
    return true;
}

} // namespace tools
