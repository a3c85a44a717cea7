#pragma once
// Pack files: a header with the entry count and N + 1 offsets, then the entries. CPackFile
// reads entries by number on demand and keeps recently used ones in a move-to-front cache.
// Entry bytes live in CRefBuffer blocks, so a stream made over an entry may keep them alive
// after the cache has dropped the entry.
#include "Client/Data/Files/RefBuffer.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CPackFile;

struct CPackEntry {
    std::int32_t number = -1;
    CRefBuffer bytes;            // empty for an entry of size 0
    std::uint32_t size = 0;
    std::int32_t useCount = 0;
};

class CPackEntryCache {
public:
    explicit CPackEntryCache(const std::int32_t& limit) : m_nLimit(limit) {}

    // Evicts unused entries from the least recently used end while the cache holds at least
    // the pack's limit, then puts the new entry at the head.
    CPackEntry* Add(std::int32_t number, const CRefBuffer& bytes, std::uint32_t size);
    CPackEntry* Find(std::int32_t number);
    void MoveToFront(CPackEntry* entry);
    void Remove(CPackEntry* entry);
    void Clear() { m_Entries.clear(); }
    std::size_t GetCount() const { return m_Entries.size(); }
    // Entry numbers from the most recently used on.
    std::vector<std::int32_t> GetOrder() const;

private:
    const std::int32_t& m_nLimit;
    std::list<CPackEntry> m_Entries;
};

// What a reader holds while it uses an entry.
struct CPackEntryHandle {
    std::int32_t number = -1;
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    CPackFile* pack = nullptr;
    int removeWhenUnused = 0;
    CRefBuffer buffer;           // a reference to the entry's block (empty for size 0)

    void Release();
    ~CPackEntryHandle() { Release(); }
};

class CPackFile {
public:
    explicit CPackFile(std::int32_t cacheLimit);
    virtual ~CPackFile();
    CPackFile(const CPackFile&) = delete;
    CPackFile& operator=(const CPackFile&) = delete;

    virtual bool Open(const wchar_t* path);
    virtual CPackEntryCache& GetEntryCache() { return m_Cache; }
    // Hook that may replace an entry's bytes after reading; leaving out empty keeps them.
    virtual bool Decode(const CRefBuffer& in, CRefBuffer& out);

    bool GetEntry(std::uint32_t number, CPackEntryHandle& handle);
    void AddEntryUse(std::int32_t number);
    void ReleaseEntry(std::int32_t number, int remove);
    void Reset();

    std::uint32_t GetEntryCount() const { return static_cast<std::uint32_t>(m_Entries.size()); }
    const std::wstring& GetPath() const { return m_Path; }
    std::int32_t GetCacheLimit() const { return m_nCacheLimit; }

private:
    struct SEntryPlace {
        std::uint32_t offset;
        std::uint32_t size;
    };
    void CloseFile();
    bool ReadAt(std::uint64_t offset, void* dest, std::uint32_t size);

    std::int32_t m_nCacheLimit;
    CPackEntryCache m_Cache;
    std::mutex m_Lock;
    std::vector<SEntryPlace> m_Entries;
    void* m_hFile = nullptr;     // Win32 file handle, null when closed
    std::uint64_t m_nFileSize = 0;
    std::wstring m_Path;
};

// The open pack files of one thread, found by path without regard to case.
class CPackFileList {
public:
    CPackFile* Find(const std::wstring& path) const;
    void Add(std::unique_ptr<CPackFile> pack) { m_Packs.push_back(std::move(pack)); }
    void Clear() { m_Packs.clear(); }
    std::size_t GetCount() const { return m_Packs.size(); }

private:
    std::vector<std::unique_ptr<CPackFile>> m_Packs;
};
