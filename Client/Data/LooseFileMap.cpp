/*
 * Builds a table from 32-bit file ids to relative paths out of small descriptor files. ScanFolder
 * lists a folder and passes each match to AddDescriptorFile, which reads the file whole and gives
 * its bytes to AddDescriptor for checking, parsing and storing. A result code travels back up the
 * same way, and the first one other than DATAFILE_OK ends the scan. Entries stored before that
 * point stay in the map.
 */
#include "Client/Data/LooseFileMap.h"

#include "Client/Data/Formats/Crc32.h"
#include "Client/Data/Formats/DataFileFormat.h"
#include "Client/Data/Formats/DataPath.h"
#include "Client/Data/Formats/FileIndexTable.h"
#include "Client/Data/Files/FileInputStream.h"

#include <windows.h>

#include <cstring>
#include <vector>

const std::string* CLooseFileMap::Find(std::uint32_t id) const
{
    auto it = m_Paths.find(id);
    return it == m_Paths.end() ? nullptr : &it->second;
}

int CLooseFileMap::AddDescriptor(const std::uint8_t* bytes, std::size_t size, bool compact)
{
    const std::uint32_t minSize = compact ? datafile::kCompactDescriptorMinSize : datafile::kDescriptorMinSize;
    const std::uint32_t maxSize = compact ? datafile::kCompactDescriptorMaxSize : datafile::kDescriptorMaxSize;
    // The reads at fixed positions below have no bounds check of their own, so they depend on this
    // minimum size.
    if (!bytes || size < minSize || size > maxSize)
        return DATAFILE_MALFORMED;

    // The checksum is stored low byte first and covers everything after its own four bytes.
    const std::uint32_t stored = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8)
                                 | (static_cast<std::uint32_t>(bytes[2]) << 16)
                                 | (static_cast<std::uint32_t>(bytes[3]) << 24);
    const std::uint8_t* rest = bytes + 4;
    const std::size_t restSize = size - 4;
    if (CCrc32::Of(rest, restSize) != stored)
        return DATAFILE_CRC_MISMATCH;

    std::size_t pos = 0;
    std::uint32_t idHigh = 0;
    // A compact descriptor has no high half, so its id stays within 16 bits. In the long form the
    // bytes 05 01 16 00 give high 0x0105 and low 0x0016, hence the key 0x01050016.
    if (!compact) {
        idHigh = static_cast<std::uint32_t>(rest[0] | (rest[1] << 8));
        pos = 2;
    }
    const std::uint32_t idLow = static_cast<std::uint32_t>(rest[pos] | (rest[pos + 1] << 8));
    pos += 2;

    // Text area: first name NUL second name NUL, the second NUL being the last byte.
    const char* text = reinterpret_cast<const char*>(rest + pos);
    const std::size_t textSize = restSize - pos;
    const void* firstNul = std::memchr(text, 0, textSize);
    if (!firstNul)
        return DATAFILE_MALFORMED;
    const std::size_t firstLength = static_cast<const char*>(firstNul) - text;
    // A first NUL on the last byte leaves no room for a second name, and the length below would
    // wrap. For "ab", NUL, "c", NUL the area is 5 bytes and the second length is 5 - 2 - 2 = 1.
    if (firstLength + 1 >= textSize || text[textSize - 1] != 0)
        return DATAFILE_MALFORMED;
    const std::size_t secondLength = textSize - firstLength - 2;
    if (std::memchr(text + firstLength + 1, 0, secondLength))
        return DATAFILE_MALFORMED;   // the second name ends at the last byte, not before

    std::string path;
    if (firstLength > 0) {
        path.assign(text, firstLength);
        path += '/';
    }
    path.append(text + firstLength + 1, secondLength);
    // The path comes from a data file and is joined to the program folder: it must be a
    // plain relative name that stays inside the Data folder.
    if (!datapath::IsUnderDataFolder(path))
        return DATAFILE_MALFORMED;

    const std::uint32_t key = (idHigh << 16) | idLow;
    auto it = m_Paths.find(key);
    if (it != m_Paths.end()) {
        // Reading the same descriptor twice is harmless; only a different path for a known id is a
        // conflict. The comparison is case-sensitive.
        if (it->second != path)
            return DATAFILE_CONFLICTING_ID;
        return DATAFILE_OK;
    }
    try {
        m_Paths.emplace(key, std::move(path));
    } catch (const std::bad_alloc&) {
        return DATAFILE_OUT_OF_MEMORY;
    }
    return DATAFILE_OK;
}

int CLooseFileMap::AddDescriptorFile(const wchar_t* path, bool compact)
{
    CFileInputStream file;
    if (!file.OpenDenyWrite(path))
        return DATAFILE_CANNOT_OPEN;
    const std::uint32_t size = file.GetSize();
    const std::uint32_t maxSize = compact ? datafile::kCompactDescriptorMaxSize : datafile::kDescriptorMaxSize;
    const std::uint32_t minSize = compact ? datafile::kCompactDescriptorMinSize : datafile::kDescriptorMinSize;
    // The size is checked before the read because the buffer below is fixed. It has the long
    // form's maximum, which the compact maximum must not exceed.
    if (size < minSize || size > maxSize) {
        file.Close();
        return DATAFILE_MALFORMED;
    }
    std::uint8_t bytes[datafile::kDescriptorMaxSize];
    const std::uint32_t got = file.Read(bytes, 0, size);
    file.Close();
    if (got != size)
        return DATAFILE_READ_ERROR;
    return AddDescriptor(bytes, size, compact);
}

bool CLooseFileMap::ScanFolder(const wchar_t* folder, const wchar_t* extension, bool compact, bool clear, int* error)
{
    if (clear)
        Clear();
    std::wstring base = folder ? folder : L"";
    if (base.empty() || (base.back() != L'\\' && base.back() != L'/'))
        base += L'\\';
    // Folder "Data" with extension "dat" gives the pattern "Data\*.dat".
    std::wstring pattern = base + L"*.";
    pattern += (extension && *extension) ? extension : L"*";

    int code = DATAFILE_OK;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    // A folder with no match adds nothing and still counts as success.
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // In this loop continue jumps to the condition, so the search still moves on to the
            // next file.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            if (found.cFileName[0] == L'.')
                continue;
            code = AddDescriptorFile((base + found.cFileName).c_str(), compact);
        } while (code == DATAFILE_OK && FindNextFileW(find, &found));
        FindClose(find);
    }
    if (error)
        *error = code;
    return code == DATAFILE_OK;
}
