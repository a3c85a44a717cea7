// bench_DataFileBench [entries]: reads entries of mixed sizes from generated packs through the
// file-data manager (Open, read whole, Close, as every caller does) and compares the rate with
// a plain sequential read of the same pack files in the same run. Not a test: prints numbers.
#include "Client/Data/FileDataManager.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds a temporary data folder, times four ways of reading the same entries back, and prints
// each rate next to the plain sequential one. The entry ids and the stored byte total made while
// writing are the shared facts: the ids drive both manager passes, and the total checks the
// pack-order pass and turns times into MiB/s. The readers share one scratch buffer and run in turn
// within each round, so they meet similar cache and machine conditions. The folder must be
// finished before the index tables are opened, and it is deleted at the end.
double Seconds()
{
    // The counter frequency is fixed while the system runs, so the lambda queries it once, on the
    // first call, and later calls pay only for reading the counter.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // The counter has no meaningful zero point here; only the difference between two calls is a
    // duration.
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Reads every pack file front to back in 1 MiB pieces.
std::uint64_t PlainRead(const std::vector<std::wstring>& packs, std::vector<std::uint8_t>& scratch)
{
    std::uint64_t total = 0;
    for (const std::wstring& path : packs) {
        // The sequential-scan flag hints the cache manager to read ahead, which suits this
        // front-to-back pass. The entry-by-entry reader opens its files without it because it
        // seeks before each entry.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            continue;
        DWORD got = 0;
        // At the end of a file ReadFile succeeds with zero bytes, so the got > 0 test is what ends
        // the loop normally. The scratch buffer's size sets the piece size, so it must not be
        // empty.
        while (ReadFile(file, scratch.data(), static_cast<DWORD>(scratch.size()), &got, nullptr) && got > 0)
            total += got;
        CloseHandle(file);
    }
    return total;
}

// The cost of the rules alone, without the manager: for every entry of every pack, one seek
// and one read into a new heap block of its size, then a copy into the caller's buffer.
std::uint64_t EntryByEntryRead(const std::vector<std::wstring>& packs, std::vector<std::uint8_t>& scratch)
{
    std::uint64_t total = 0;
    for (const std::wstring& path : packs) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            continue;
        // Seven bytes cover the longest form of the count: a marker byte, a 16-bit field and a
        // 32-bit field. Shorter forms leave entry-table bytes in the rest of the array, which is
        // why the table is read again from its own position.
        std::uint8_t head[7] = {};
        DWORD got = 0;
        ReadFile(file, head, 7, &got, nullptr);
        std::uint32_t count = head[0];
        std::uint32_t at = 1;
        // A first byte below 0xFF is the count itself. For example, 05 means 5 entries with the
        // table at byte 1, while FF 2C 01 means 300 entries with the table at byte 3. A 16-bit
        // field of FFFF moves the count into the next four bytes and the table to byte 7.
        if (head[0] == 0xFF) {
            count = head[1] | (head[2] << 8);
            at = 3;
            if (count == 0xFFFF) {
                count = head[3] | (head[4] << 8) | (head[5] << 16) | (static_cast<std::uint32_t>(head[6]) << 24);
                at = 7;
            }
        }
        // The extra offset marks the end of the last entry, so each size is the difference of two
        // neighbours and needs no special case.
        std::vector<std::uint32_t> offsets(count + 1);
        LARGE_INTEGER place;
        place.QuadPart = at;
        SetFilePointerEx(file, place, nullptr, FILE_BEGIN);
        ReadFile(file, offsets.data(), (count + 1) * 4, &got, nullptr);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t size = offsets[i + 1] - offsets[i];
            void* block = HeapAlloc(GetProcessHeap(), 0, size + 32);
            // The offsets count from the start of the pack, not from the end of the table, so they
            // go to the seek unchanged.
            place.QuadPart = offsets[i];
            SetFilePointerEx(file, place, nullptr, FILE_BEGIN);
            // A short or failed read adds nothing to the total, but the block is still freed
            // below.
            if (ReadFile(file, block, size, &got, nullptr) && got == size) {
                if (scratch.size() < size)
                    scratch.resize(size);
                std::memcpy(scratch.data(), block, size);
                total += size;
            }
            HeapFree(GetProcessHeap(), 0, block);
        }
        CloseHandle(file);
    }
    return total;
}

// Opens every id through the manager and reads it whole into the caller's buffer.
std::uint64_t ManagerRead(CFileDataManager& manager, const std::vector<std::uint32_t>& ids,
                          std::vector<std::uint8_t>& scratch, int& failures)
{
    std::uint64_t total = 0;
    for (std::uint32_t id : ids) {
        CSizedInputStream* stream = manager.Open(id);
        if (!stream) {
            ++failures;
            continue;
        }
        const std::uint32_t size = stream->GetSize();
        if (scratch.size() < size)
            scratch.resize(size);
        total += stream->Read(scratch.data(), 0, size);
        manager.Close(stream);
    }
    return total;
}

} // namespace

// Generates the packs, prepares the two id orders, runs five rounds and prints the best times. The
// exit code is 1 when writing fails or when failures is not zero.
int main(int argc, char** argv)
{
    // Text that is not a number gives 0 from atoi, which is raised to 1 so that there is an entry
    // to read.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    wchar_t tempBase[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, tempBase);
    const std::filesystem::path root = std::filesystem::path(tempBase) / L"calyxo_data_bench";
    std::error_code ec;
    // Leftover packs from an earlier run would otherwise be picked up by the directory listing
    // below. The error_code overload keeps a missing folder from throwing.
    std::filesystem::remove_all(root, ec);

    // Sizes spread evenly on a log scale from 100 bytes to 64 KiB, over 8 groups (packs).
    std::mt19937 random(1234);
    // Drawing the logarithm evenly gives small and large entries equal weight by ratio: the
    // midpoint is 2560 bytes, the geometric mean of 100 and 65536, so about half the entries are
    // smaller than that.
    std::uniform_real_distribution<double> logSize(std::log(100.0), std::log(65536.0));
    tools::CDataFolderWriter writer(root.string());
    std::vector<std::uint32_t> ids;
    std::uint64_t stored = 0;
    for (int i = 0; i < count; ++i) {
        // The group goes into bits 16 to 23 and the number within it into the low bits, both from
        // 1. Entry i = 9 gets group 2 and number 2, so its id is 0x01020002.
        const std::uint32_t id = 0x01000000u | (static_cast<std::uint32_t>(i % 8 + 1) << 16)
                                 | static_cast<std::uint32_t>(i / 8 + 1);
        const std::size_t size = static_cast<std::size_t>(std::exp(logSize(random)));
        std::vector<std::uint8_t> bytes(size, static_cast<std::uint8_t>(i));
        writer.AddFile(id, bytes);
        ids.push_back(id);
        stored += size;
    }
    std::string error;
    if (!writer.Finish(error)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::wstring> packs;
    for (const auto& entry : std::filesystem::directory_iterator(root / L"Data"))
        if (entry.path().extension() == L".pak")
            packs.push_back(entry.path().wstring());
    // Directory iteration has no guaranteed order, so sorting fixes the order in which the packs
    // are read.
    std::sort(packs.begin(), packs.end());

    CFileDataManager manager;
    manager.OpenIndexTables(root.wstring());
    // In pack order: the main thread keeps one pack open, so callers group their reads.
    std::sort(ids.begin(), ids.end());
    // Shuffles ids only within a run that shares its upper 16 bits. Pack order stays as it was, so
    // this pass measures scattered reads inside a pack without adding switches between packs. It
    // relies on ids being sorted already.
    std::vector<std::uint32_t> shuffled = ids;
    for (std::size_t begin = 0; begin < shuffled.size();) {
        std::size_t end = begin;
        while (end < shuffled.size() && (shuffled[end] >> 16) == (shuffled[begin] >> 16))
            ++end;
        std::shuffle(shuffled.begin() + static_cast<std::ptrdiff_t>(begin),
                     shuffled.begin() + static_cast<std::ptrdiff_t>(end), random);
        begin = end;
    }

    // One MiB is larger than the biggest generated entry, so the resize checks in the readers do
    // not allocate during timing.
    std::vector<std::uint8_t> scratch(1 << 20);
    const double mb = static_cast<double>(stored) / (1024.0 * 1024.0);
    // Keeping the minimum of the rounds drops those slowed by other work on the machine; 1e30 lets
    // the first round replace the start value.
    double bestPlain = 1e30, bestManager = 1e30, bestShuffled = 1e30, bestEntries = 1e30;
    int failures = 0;
    PlainRead(packs, scratch);   // warm the file cache
    for (int round = 0; round < 5; ++round) {
        double t = Seconds();
        PlainRead(packs, scratch);
        bestPlain = std::min(bestPlain, Seconds() - t);
        t = Seconds();
        EntryByEntryRead(packs, scratch);
        bestEntries = std::min(bestEntries, Seconds() - t);
        t = Seconds();
        const std::uint64_t got = ManagerRead(manager, ids, scratch, failures);
        bestManager = std::min(bestManager, Seconds() - t);
        // Catches short reads, which ManagerRead does not count itself. The shuffled pass adds
        // only its refused opens.
        if (got != stored)
            ++failures;
        t = Seconds();
        ManagerRead(manager, shuffled, scratch, failures);
        bestShuffled = std::min(bestShuffled, Seconds() - t);
    }
    std::printf("%d entries, %.1f MiB in %zu packs (best of 5 rounds)\n", count, mb, packs.size());
    std::printf("plain sequential read      : %8.1f MiB/s\n", mb / bestPlain);
    // The factor in brackets is time over plain time, so 2.00x means twice as long, or half the
    // rate.
    std::printf("entry by entry, no manager : %8.1f MiB/s  (%.2fx; one seek + read + copy per entry)\n",
                mb / bestEntries, bestEntries / bestPlain);
    std::printf("manager, pack order        : %8.1f MiB/s  (%.2fx the plain read's time)\n", mb / bestManager,
                bestManager / bestPlain);
    std::printf("manager, shuffled per pack : %8.1f MiB/s  (%.2fx)\n", mb / bestShuffled, bestShuffled / bestPlain);
    if (failures)
        std::printf("FAILED: %d opens or reads went wrong\n", failures);
    // The pack list is cleared before the folder goes, since Windows normally refuses to delete a
    // file that is still open.
    manager.GetMainPackList().Clear();
    std::filesystem::remove_all(root, ec);
    return failures ? 1 : 0;
}
