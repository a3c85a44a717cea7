#pragma once
// Lays out a program Data folder: pack files, all six index tables and archive 6's loose files.
//
// Usage (the sample-data builder creates one writer and hands it to every content function):
//   tools::CDataFolderWriter writer(rootFolder);             // files go to rootFolder/Data
//   writer.AddFile(0x03080001, bytes);                       // packed, listed in 0003.tbl
//   writer.AddFile(0x04030001, bytes, true);                 // stored as a compressed container
//   writer.AddLooseFile(0x06010001, "intro.ogg", bytes);     // loose file + descriptor (archive 6)
//   std::string error;
//   if (!writer.Finish(error)) { ... }                       // writes packs and the six tables
// AddFile/AddLooseFile return false for an id outside archives 1..6 or one already added; the
// first such error is kept and Finish then fails with it, so callers may ignore the result.
// Files of one (archive, group) pair share a pack named "AA_GG[_n].pak", entries in id order.
#include "tools/DataWriters/DataFileWriters.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tools {

class CDataFolderWriter {
public:
    explicit CDataFolderWriter(std::string rootFolder);

    bool AddFile(std::uint32_t id, const Bytes& bytes, bool compressed = false);
    bool AddFile(std::uint32_t id, const void* data, std::size_t size, bool compressed = false);
    // A loose file of archive 6, written to Data/0006/Files/<name> and found through a
    // descriptor in Data/0006. name is a plain relative name ("a/b.ogg"; no "..", no drive).
    bool AddLooseFile(std::uint32_t id, const std::string& name, const Bytes& bytes);

    bool HasFile(std::uint32_t id) const;
    // The bytes added for a file as they will be stored (a compressed file as its container),
    // or null when the id was not added.
    const Bytes* FindFile(std::uint32_t id) const;
    std::size_t FileCount() const { return m_Packed.size() + m_Loose.size(); }
    // The ids of the files that go into pack files, in id order.
    std::vector<std::uint32_t> PackedFileIds() const;
    const std::string& FirstError() const { return m_Error; }

    // Largest pack before a group moves on to its next pack file.
    void SetPackSizeLimit(std::uint32_t bytes) { m_nPackLimit = bytes; }

    // Writes everything; safe to call once. Returns false with a message on failure.
    bool Finish(std::string& error);

    // The descriptor's path prefix for loose files, relative to the program folder.
    static const char* LooseFilePrefix() { return "Data/0006/Files"; }

private:
    bool Fail(const std::string& message);

    struct SLoose {
        std::string name;
        Bytes bytes;
    };
    std::string m_Root;
    std::map<std::uint32_t, Bytes> m_Packed;   // id order decides pack and entry order
    std::map<std::uint32_t, SLoose> m_Loose;
    std::string m_Error;
    std::uint32_t m_nPackLimit = 256u * 1024u * 1024u;
    bool m_bFinished = false;
};

} // namespace tools
