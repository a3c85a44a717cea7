#include "tools/DataWriters/DataFolderListing.h"

#include "Client/Data/DataFileFormat.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

namespace tools {

namespace fs = std::filesystem;

namespace {

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool ReadWhole(const fs::path& path, Bytes& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    if (size > 0)
        in.read(reinterpret_cast<char*>(out.data()), size);
    return static_cast<bool>(in) || size == 0;
}

// Escaped count at bytes[pos]; false when it does not fit.
bool Count(const Bytes& bytes, std::size_t end, std::size_t& pos, std::uint32_t& value)
{
    if (pos >= end)
        return false;
    if (bytes[pos] != 0xFF) {
        value = bytes[pos++];
        return true;
    }
    if (end - pos < 3)
        return false;
    value = U16(&bytes[pos + 1]);
    if (value != 0xFFFF) {
        pos += 3;
        return true;
    }
    if (end - pos < 7)
        return false;
    value = U32(&bytes[pos + 3]);
    pos += 7;
    return true;
}

std::string Hex(std::uint32_t id)
{
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%08X", id);
    return buf;
}

struct SPackInfo {
    bool ok = false;
    std::vector<std::uint32_t> offsets;  // N + 1
    std::uint64_t fileSize = 0;
};

SPackInfo ReadPackHeader(const fs::path& path)
{
    SPackInfo info;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return info;
    in.seekg(0, std::ios::end);
    info.fileSize = static_cast<std::uint64_t>(in.tellg());
    in.seekg(0, std::ios::beg);
    Bytes prefix(7, 0);
    in.read(reinterpret_cast<char*>(prefix.data()), 7);
    std::size_t pos = 0;
    std::uint32_t count = 0;
    if (!Count(prefix, static_cast<std::size_t>(std::min<std::uint64_t>(7, info.fileSize)), pos, count))
        return info;
    const std::uint64_t tableBytes = (static_cast<std::uint64_t>(count) + 1) * 4;
    if (tableBytes > info.fileSize - pos)
        return info;
    Bytes table(static_cast<std::size_t>(tableBytes));
    in.clear();
    in.seekg(static_cast<std::streamoff>(pos), std::ios::beg);
    in.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(tableBytes));
    if (!in)
        return info;
    info.offsets.resize(static_cast<std::size_t>(count) + 1);
    for (std::size_t i = 0; i <= count; ++i) {
        info.offsets[i] = U32(&table[i * 4]);
        if (i > 0 && info.offsets[i] < info.offsets[i - 1])
            return info;
    }
    info.ok = true;
    return info;
}

bool ReadRange(const fs::path& path, std::uint64_t offset, std::uint64_t size, Bytes& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    if (size > 0)
        in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
    return static_cast<bool>(in) || size == 0;
}

// Decodes one index table into (id -> pack name, entry). Returns false at the first problem.
bool DecodeTable(const Bytes& scrambled, std::vector<S_LISTED_FILE>& out, int archive, std::string& problem)
{
    Bytes bytes = scrambled;
    ScrambleIndexBytes(0, bytes.data(), bytes.size());
    std::size_t pos = 0;
    std::string currentPack;
    std::uint32_t left = 0;
    bool inGroup = false;
    while (pos < bytes.size()) {
        std::uint32_t length = 0;
        if (!Count(bytes, bytes.size(), pos, length) || length <= 4) {
            problem = "malformed record length at byte " + std::to_string(pos);
            return false;
        }
        if (bytes.size() - pos < length) {
            problem = "record past the end of the file";
            return false;
        }
        const std::size_t body = pos + 4;
        const std::size_t end = pos + length;
        if (U32(&bytes[pos]) != Crc32(&bytes[body], end - body)) {
            problem = "CRC mismatch at byte " + std::to_string(pos);
            return false;
        }
        pos = end;
        if (!inGroup || left == 0) {
            std::size_t p = body;
            std::uint32_t count = 0, nameLength = 0;
            if (!Count(bytes, end, p, count) || !Count(bytes, end, p, nameLength) || nameLength > end - p) {
                problem = "malformed group header";
                return false;
            }
            currentPack = std::string(datafile::kDataFolderName) + "\\"
                          + std::string(reinterpret_cast<const char*>(&bytes[p]), nameLength);
            left = count;
            inGroup = true;
            continue;
        }
        std::size_t p = body;
        if (end - p < 4) {
            problem = "malformed entry record";
            return false;
        }
        const std::uint32_t id = (static_cast<std::uint32_t>(U16(&bytes[p])) << 16) | U16(&bytes[p + 2]);
        p += 4;
        std::uint32_t entry = 0;
        if (!Count(bytes, end, p, entry)) {
            problem = "malformed entry number";
            return false;
        }
        S_LISTED_FILE file;
        file.id = id;
        file.archive = archive;
        file.location = currentPack;
        file.entryNumber = entry;
        out.push_back(file);
        --left;
    }
    return true;
}

fs::path Join(const std::string& root, const std::string& relative)
{
    std::string native = relative;
    std::replace(native.begin(), native.end(), '\\', '/');
    return fs::path(root) / native;
}

void CheckContainer(const fs::path& path, std::uint64_t offset, S_LISTED_FILE& file)
{
    if (file.size < datafile::kContainerHeaderSize)
        return;
    Bytes header;
    if (!ReadRange(path, offset, datafile::kContainerHeaderSize, header))
        return;
    if (U32(&header[0]) == datafile::kContainerMagic && U32(&header[8]) + 12ull == file.size) {
        file.container = true;
        file.unpackedSize = U32(&header[4]);
    }
}

} // namespace

bool ListDataFolder(const std::string& rootFolder, std::vector<S_LISTED_FILE>& files,
                    std::vector<std::string>& warnings, std::string& error)
{
    files.clear();
    warnings.clear();
    const fs::path data = fs::path(rootFolder) / datafile::kDataFolderName;
    std::error_code ec;
    if (!fs::is_directory(data, ec)) {
        error = data.string() + " is not a folder";
        return false;
    }
    std::map<std::string, SPackInfo> packs;
    for (int archive = 1; archive <= datafile::kArchiveCount; ++archive) {
        const char* name = datafile::kIndexTableNames[archive - 1];
        Bytes table;
        if (!ReadWhole(data / name, table)) {
            warnings.push_back(std::string(name) + ": missing");
            continue;
        }
        std::vector<S_LISTED_FILE> listed;
        std::string problem;
        if (!DecodeTable(table, listed, archive, problem))
            warnings.push_back(std::string(name) + ": " + problem);
        for (S_LISTED_FILE& file : listed) {
            auto it = packs.find(file.location);
            if (it == packs.end())
                it = packs.emplace(file.location, ReadPackHeader(Join(rootFolder, file.location))).first;
            const SPackInfo& pack = it->second;
            if (pack.ok && file.entryNumber + 1ull < pack.offsets.size()) {
                const std::uint64_t begin = pack.offsets[file.entryNumber];
                file.size = pack.offsets[file.entryNumber + 1] - begin;
                file.present = begin + file.size <= pack.fileSize;
                if (file.present)
                    CheckContainer(Join(rootFolder, file.location), begin, file);
            } else {
                warnings.push_back(Hex(file.id) + ": no entry " + std::to_string(file.entryNumber) + " in "
                                   + file.location);
            }
            files.push_back(file);
        }
    }

    const fs::path descriptors = data / datafile::kLooseDescriptorFolder;
    if (fs::is_directory(descriptors, ec)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(descriptors, ec)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".dat")
                continue;
            Bytes d;
            if (!ReadWhole(entry.path(), d) || d.size() < datafile::kDescriptorMinSize
                || d.size() > datafile::kDescriptorMaxSize || U32(d.data()) != Crc32(d.data() + 4, d.size() - 4)) {
                warnings.push_back(entry.path().filename().string() + ": damaged descriptor");
                continue;
            }
            const std::uint32_t id = (static_cast<std::uint32_t>(U16(&d[4])) << 16) | U16(&d[6]);
            const std::string text(reinterpret_cast<const char*>(&d[8]), d.size() - 8);
            const std::size_t nul = text.find('\0');
            if (nul == std::string::npos || text.back() != '\0' || nul + 1 >= text.size()) {
                warnings.push_back(entry.path().filename().string() + ": damaged descriptor");
                continue;
            }
            const std::string first = text.substr(0, nul);
            const std::string second = text.substr(nul + 1, text.size() - nul - 2);
            S_LISTED_FILE file;
            file.id = id;
            file.archive = datafile::kLooseArchive;
            file.loose = true;
            file.location = first.empty() ? second : first + "/" + second;
            const fs::path path = Join(rootFolder, file.location);
            file.present = fs::is_regular_file(path, ec);
            file.size = file.present ? fs::file_size(path, ec) : 0;
            if (file.present)
                CheckContainer(path, 0, file);
            files.push_back(file);
        }
    }
    std::stable_sort(files.begin(), files.end(), [](const S_LISTED_FILE& a, const S_LISTED_FILE& b) {
        return a.id != b.id ? a.id < b.id : (!a.loose && b.loose);
    });
    return true;
}

bool ExtractDataFile(const std::string& rootFolder, std::uint32_t id, Bytes& bytes, std::string& error)
{
    std::vector<S_LISTED_FILE> files;
    std::vector<std::string> warnings;
    if (!ListDataFolder(rootFolder, files, warnings, error))
        return false;
    // The program reads the pack first and falls back to the loose file.
    for (int pass = 0; pass < 2; ++pass) {
        for (const S_LISTED_FILE& file : files) {
            if (file.id != id || file.loose != (pass == 1) || !file.present)
                continue;
            if (!file.loose && file.size == 0)
                continue;
            const fs::path path = Join(rootFolder, file.location);
            if (file.loose) {
                if (ReadWhole(path, bytes))
                    return true;
            } else {
                const SPackInfo pack = ReadPackHeader(path);
                if (pack.ok && ReadRange(path, pack.offsets[file.entryNumber], file.size, bytes))
                    return true;
            }
        }
    }
    error = "file id " + Hex(id) + " is not in " + rootFolder;
    return false;
}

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
