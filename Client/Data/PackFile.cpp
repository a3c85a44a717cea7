/*
 * Serves numbered entries of a pack file from a cache of buffers with use counts. Open reads the
 * offset table into places and sizes; GetEntry then answers from the cache, or reads the bytes,
 * passes them through Decode and caches the result. A filled handle stands for one use, which its
 * Release gives back through ReleaseEntry. The pack's lock guards the table, the cache and the
 * file position during these calls. CPackFileList looks up a pack by its path.
 */
#include "Client/Data/PackFile.h"

#include <windows.h>

#include <cwchar>

// ---- CPackEntryCache ---------------------------------------------------------------------

CPackEntry* CPackEntryCache::Add(std::int32_t number, const CRefBuffer& bytes, std::uint32_t size)
{
    // Room is made from the back, where the longest unused entries are, and entries still in use
    // are skipped. With limit 3 and order A, B, C where only C is in use, B is erased. If all are
    // in use, the cache grows past its limit.
    for (auto it = m_Entries.end(); it != m_Entries.begin() && static_cast<std::int64_t>(m_Entries.size()) >= m_nLimit;) {
        --it;
        // Erase returns the following position, so the decrement at the top of the loop reaches
        // the entry before the erased one.
        if (it->useCount < 1)
            it = m_Entries.erase(it);
    }
    // No search for the same number is made here; the caller must have tried Find first.
    m_Entries.emplace_front();
    CPackEntry& entry = m_Entries.front();
    entry.number = number;
    entry.bytes = bytes;
    entry.size = size;
    // The caller raises this count itself, and must do so before another Add could evict the
    // entry.
    entry.useCount = 0;
    return &entry;
}

CPackEntry* CPackEntryCache::Find(std::int32_t number)
{
    for (CPackEntry& entry : m_Entries) {
        if (entry.number == number)
            return &entry;
    }
    return nullptr;
}

void CPackEntryCache::MoveToFront(CPackEntry* entry)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if (&*it == entry) {
            // Splicing relinks the node without copying it, so pointers to the entry stay valid.
            m_Entries.splice(m_Entries.begin(), m_Entries, it);
            return;
        }
    }
}

void CPackEntryCache::Remove(CPackEntry* entry)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if (&*it == entry) {
            m_Entries.erase(it);
            return;
        }
    }
}

std::vector<std::int32_t> CPackEntryCache::GetOrder() const
{
    std::vector<std::int32_t> order;
    for (const CPackEntry& entry : m_Entries)
        order.push_back(entry.number);
    return order;
}

// ---- CPackEntryHandle --------------------------------------------------------------------

void CPackEntryHandle::Release()
{
    // An empty handle gives nothing back, and the resets below make a second Release harmless to
    // the use count.
    if (pack && number >= 0)
        pack->ReleaseEntry(number, removeWhenUnused);
    number = -1;
    bytes = nullptr;
    size = 0;
    pack = nullptr;
    buffer.Release();
}

// ---- CPackFile ---------------------------------------------------------------------------

CPackFile::CPackFile(std::int32_t cacheLimit)
    : m_nCacheLimit(cacheLimit)
    , m_Cache(m_nCacheLimit)
{
}

CPackFile::~CPackFile()
{
    // Handles keep a plain pointer to their pack, so they must be released before the pack is
    // destroyed.
    Reset();
    CloseFile();
}

void CPackFile::CloseFile()
{
    // No lock is taken here, because Open calls this while holding it.
    if (m_hFile)
        CloseHandle(static_cast<HANDLE>(m_hFile));
    m_hFile = nullptr;
    m_nFileSize = 0;
}

bool CPackFile::ReadAt(std::uint64_t offset, void* dest, std::uint32_t size)
{
    // One seek and one read, under the pack's lock. (A read with the offset in an OVERLAPPED
    // record was seen to cost tens of microseconds per call under Wine; seek + read costs
    // well under one.)
    LARGE_INTEGER place;
    place.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(static_cast<HANDLE>(m_hFile), place, nullptr, FILE_BEGIN))
        return false;
    std::uint8_t* out = static_cast<std::uint8_t*>(dest);
    // ReadFile may deliver less than asked, so the loop goes on until the whole size has arrived.
    // Success with 0 bytes means the end of the file and counts as failure.
    while (size > 0) {
        DWORD got = 0;
        if (!ReadFile(static_cast<HANDLE>(m_hFile), out, size, &got, nullptr) || got == 0)
            return false;
        out += got;
        size -= got;
    }
    return true;
}

bool CPackFile::Open(const wchar_t* path)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // The old contents are dropped before the new path is tried, so a failed Open leaves an empty
    // pack.
    m_Entries.clear();
    m_Cache.Clear();
    CloseFile();
    m_Path.clear();
    if (!path)
        return false;

    // Other openers may read the file while it is held, but not write or delete it.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        CloseHandle(file);
        return false;
    }
    m_hFile = file;
    m_nFileSize = static_cast<std::uint64_t>(size.QuadPart);

    // Escaped entry count, then N + 1 offsets.
    std::uint8_t prefix[7];
    std::uint64_t position = 0;
    if (!ReadAt(0, prefix, 1)) {
        CloseFile();
        return false;
    }
    position = 1;
    // One byte holds a count up to 254; 0xFF announces a 16-bit count, and 0xFFFF in that a 32-bit
    // one. The bytes FF 2C 01 give 300, with the offset table starting at position 3.
    std::uint64_t count = prefix[0];
    if (prefix[0] == 0xFF) {
        if (!ReadAt(1, prefix + 1, 2)) {
            CloseFile();
            return false;
        }
        position = 3;
        count = static_cast<std::uint32_t>(prefix[1] | (prefix[2] << 8));
        if (count == 0xFFFF) {
            if (!ReadAt(3, prefix + 3, 4)) {
                CloseFile();
                return false;
            }
            position = 7;
            count = static_cast<std::uint32_t>(prefix[3]) | (static_cast<std::uint32_t>(prefix[4]) << 8)
                    | (static_cast<std::uint32_t>(prefix[5]) << 16) | (static_cast<std::uint32_t>(prefix[6]) << 24);
        }
    }

    // The offset table must be present in the file before anything is sized from the count.
    const std::uint64_t tableBytes = (count + 1) * 4;
    // The prefix was read in full, so position is not past the file size and the subtraction
    // cannot wrap. The second test keeps the byte count within the 32 bits that ReadAt takes.
    if (tableBytes > m_nFileSize - position || tableBytes > 0xFFFFFFFFull) {
        CloseFile();
        return false;
    }
    std::vector<std::uint8_t> table;
    try {
        table.resize(static_cast<std::size_t>(tableBytes));
        m_Entries.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        m_Entries.clear();
        CloseFile();
        return false;
    }
    if (!ReadAt(position, table.data(), static_cast<std::uint32_t>(tableBytes))) {
        m_Entries.clear();
        CloseFile();
        return false;
    }
    auto offsetAt = [&](std::size_t i) {
        const std::uint8_t* p = table.data() + i * 4;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
               | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    };
    // Only a decreasing offset spoils the whole table. An entry is read where its offset points,
    // even inside the offset table, and one that runs past the end of the file fails alone when
    // it is fetched, so a cut pack keeps its whole entries.
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
        // An entry's size is the distance to the next offset, which is why the table has one
        // extra. Offsets 100, 160, 160 give entry 0 sixty bytes and entry 1 none.
        const std::uint32_t begin = offsetAt(i);
        const std::uint32_t end = offsetAt(i + 1);
        if (end < begin) {
            m_Entries.clear();
            CloseFile();
            return false;
        }
        m_Entries[i] = SEntryPlace{begin, end - begin};
    }
    // The path is set only on success, so GetPath stays empty after a failed Open.
    m_Path = path;
    return true;
}

void CPackFile::Reset()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // The file stays open and the path is kept, but GetEntry refuses every number until Open fills
    // the table again.
    m_Entries.clear();
    m_Cache.Clear();
}

bool CPackFile::Decode(const CRefBuffer&, CRefBuffer&)
{
    // Leaving the output empty tells GetEntry to use the bytes as they were read.
    return true;
}

bool CPackFile::GetEntry(std::uint32_t number, CPackEntryHandle& handle)
{
    // This must come before the lock: releasing a handle of this same pack takes the lock in
    // ReleaseEntry, and the mutex is not recursive.
    handle.Release();
    std::lock_guard<std::mutex> guard(m_Lock);
    if (number >= m_Entries.size())
        return false;
    // The table limit in Open keeps the count below 2^30, so the key cannot turn negative, which
    // Release would take for an empty handle.
    const std::int32_t key = static_cast<std::int32_t>(number);

    if (CPackEntry* cached = m_Cache.Find(key)) {
        ++cached->useCount;
        handle.number = key;
        handle.buffer = cached->bytes;
        handle.bytes = cached->bytes.GetData();
        handle.size = cached->size;
        handle.pack = this;
        m_Cache.MoveToFront(cached);
        return true;
    }

    const SEntryPlace place = m_Entries[number];
    // An empty entry succeeds without touching the file, with null bytes and size 0. It is cached
    // all the same, so that the handle's release finds a use count to lower.
    if (place.size == 0) {
        CPackEntry* entry = m_Cache.Add(key, CRefBuffer(), 0);
        ++entry->useCount;
        handle.number = key;
        handle.pack = this;
        return true;
    }
    // An entry reaching past the end of the file is truncated: refuse it before allocating.
    if (!m_hFile || static_cast<std::uint64_t>(place.offset) + place.size > m_nFileSize)
        return false;
    CRefBuffer bytes;
    if (!bytes.Allocate(place.size))
        return false;
    if (!ReadAt(place.offset, bytes.GetData(), place.size))
        return false;
    CRefBuffer decoded;
    // Decode runs with the lock held, so it must not call the pack's locking methods. A failure
    // here, as in the steps before, leaves the handle empty and caches nothing.
    if (!Decode(bytes, decoded))
        return false;
    if (!decoded.IsEmpty())
        bytes.Assign(decoded);

    // The size is taken after decoding and can therefore differ from the size in the offset table.
    CPackEntry* entry = m_Cache.Add(key, bytes, bytes.GetSize());
    ++entry->useCount;
    handle.number = key;
    handle.buffer = entry->bytes;
    handle.bytes = entry->bytes.GetData();
    handle.size = entry->size;
    handle.pack = this;
    return true;
}

void CPackFile::AddEntryUse(std::int32_t number)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Each use added here needs its own ReleaseEntry, or the entry can never be evicted.
    if (CPackEntry* entry = m_Cache.Find(number))
        ++entry->useCount;
}

void CPackFile::ReleaseEntry(std::int32_t number, int remove)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    CPackEntry* entry = m_Cache.Find(number);
    // The entry may be gone already, for example after Reset; then there is no count to lower.
    if (!entry)
        return;
    --entry->useCount;
    // Without the remove flag an unused entry stays cached for the next GetEntry until Add needs
    // its place.
    if (remove && entry->useCount < 1)
        m_Cache.Remove(entry);
}

// ---- CPackFileList -----------------------------------------------------------------------

CPackFile* CPackFileList::Find(const std::wstring& path) const
{
    // The same caller usually passes the same spelling: try that before the case-blind compare.
    for (const auto& pack : m_Packs) {
        if (pack->GetPath() == path)
            return pack.get();
    }
    for (const auto& pack : m_Packs) {
        // Only letter case is ignored: the same file written with other separators or as a
        // relative path is not matched. The list keeps ownership of the pack it returns.
        if (_wcsicmp(pack->GetPath().c_str(), path.c_str()) == 0)
            return pack.get();
    }
    return nullptr;
}
