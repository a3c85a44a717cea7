/*
 * Vets relative names by scanning their bytes, without touching the file system. The plain-name
 * check makes two passes, first for forbidden bytes and then component by component; the Data
 * folder check runs it first and then compares the leading component. Both slash kinds count as
 * separators in both checks.
 */
#include "Client/Data/Formats/DataPath.h"

#include "Client/Data/Formats/DataFileFormat.h"

#include <cctype>
#include <cstring>

namespace datapath {

bool IsPlainRelativeName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    for (const char c : name) {
        // Unsigned, so that bytes from 0x80 up do not turn negative and fail the control-byte
        // test.
        const unsigned char byte = static_cast<unsigned char>(c);
        // Control bytes, wildcards and the other characters a file name cannot hold.
        if (byte < 0x20 || byte == 0x7F || std::strchr(":?*\"<>|", c))
            return false;
    }
    std::size_t start = 0;
    // The <= gives a trailing separator one more pass: for "a/" start becomes 2, equal to the
    // size, and the empty component is found.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (end == start)
            return false;   // an empty component: "a//b", or a trailing separator
        if (end - start == 2 && name[start] == '.' && name[start + 1] == '.')
            return false;
        start = end + 1;
    }
    return true;
}

bool IsUnderDataFolder(const std::string& name)
{
    if (!IsPlainRelativeName(name))
        return false;
    const std::size_t folderLength = std::strlen(datafile::kDataFolderName);
    if (name.size() <= folderLength + 1)
        return false;
    for (std::size_t i = 0; i < folderLength; ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i]))
            != std::tolower(static_cast<unsigned char>(datafile::kDataFolderName[i])))
            return false;
    }
    // A longer first component that merely begins with the folder name is turned away here.
    return name[folderLength] == '/' || name[folderLength] == '\\';
}

} // namespace datapath
