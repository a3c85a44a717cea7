// bench_RobustnessBench: feeds every reader of outside bytes with mutated copies of valid images
// made by the data writers, and fails a case on a crash, a hang, an uncaught exception, an
// allocation above the format's bound or a device texture larger than the file can back.
//
//   bench_RobustnessBench [--format NAME|all] [--cases N] [--first N] [--seconds S]
//                         [--case N] [--dump] [--keep-going] [--case-limit-ms MS] [--list]
//
// Every case is made from a fixed seed, the format's name and the case number alone, so a case is
// replayed with --format NAME --case N (add --dump to see its mutations and bytes). Arguments
// may also come from the environment variable CALYXO_ROBUST_ARGS. Each input is copied so that
// it ends right before a no-access page: a one-byte over-read faults. Readers that copy the
// input into a vector of their own get that copy placed the same way. A fault is caught by a
// vectored exception handler and reported with its case; a hang ends the run (a running reader
// cannot be taken back).
#include "Client/3D_Engine/ByteArrayInputStream.h"
#include "Client/3D_Engine/DX9GraphicsDevice.h"
#include "Client/3D_Engine/DX9System.h"
#include "Client/AppProfile.h"
#include "Client/CsvTable.h"
#include "Client/Data/CompressedContainer.h"
#include "Client/Data/DataTable.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/FileIndexTable.h"
#include "Client/Data/LooseFileMap.h"
#include "Client/Data/PackFile.h"
#include "Client/Data/TextTables.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetEventSink.h"
#include "Client/PacketRecorder.h"
#include "Client/PacketReplayHost.h"
#include "Client/Render/CameraSettingSet.h"
#include "Client/SceneScript.h"
#include "Client/SceneScriptCompiler.h"
#include "Client/UI/UICursor.h"
#include "Client/UI/UIImageTable.h"
#include "Client/UI/UITextureCache.h"
#include "Platform/VCE/Vce.h"
#include "Platform/VCE/VceBinary.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/SampleReplay.h"
#include "tools/DataWriters/CameraSettingsWriter.h"
#include "tools/DataWriters/DataFileWriters.h"
#include "tools/DataWriters/DataTableWriter.h"
#include "tools/DataWriters/ProtocolRecordWriter.h"
#include "tools/DataWriters/ReplayStreamWriter.h"
#include "tools/DataWriters/SceneScriptWriter.h"
#include "tools/DataWriters/TextTableWriter.h"
#include "tools/DataWriters/TextureFileWriter.h"
#include "tools/DataWriters/UISampleAtlas.h"
#include "tools/DataWriters/UITableWriter.h"

#include <windows.h>

#include <d3d9.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// ---- allocation accounting --------------------------------------------------------------------
// While a case runs, every operator new, malloc and heap allocation is measured against the
// format's bound, and one above it is refused. A request of exactly the size of the reader's own
// copy of the input is placed before a no-access page too (see CountedAlloc).

std::atomic<int> g_armed{0};
size_t g_allocBound = 0;
size_t g_largestRequest = 0;
size_t g_copyWanted = 0;       // size of the reader's input copy; 0: none expected

} // namespace

// ---- memory that ends at a no-access page ------------------------------------------------------

namespace {

class CGuardedArea {
public:
    static constexpr size_t kCapacity = 1u << 20;

    bool Create()
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        m_page = info.dwPageSize;
        m_pBase = static_cast<uint8_t*>(VirtualAlloc(nullptr, kCapacity, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (!m_pBase)
            return false;
        // The fence: a second region right behind the first when the address is free, else
        // the last page of the first region.
        m_pFence = static_cast<uint8_t*>(
            VirtualAlloc(m_pBase + kCapacity, m_page, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
        if (m_pFence) {
            m_nUsable = kCapacity;
        } else {
            DWORD old = 0;
            m_nUsable = kCapacity - m_page;
            m_pFence = m_pBase + m_nUsable;
            if (!VirtualProtect(m_pFence, m_page, PAGE_NOACCESS, &old))
                return false;
        }
        return true;
    }

    // Copies the bytes so that their last byte is the last readable one; null when too big.
    uint8_t* Place(const uint8_t* data, size_t size)
    {
        if (size > m_nUsable)
            return nullptr;
        uint8_t* at = m_pBase + m_nUsable - size;
        if (size)
            std::memcpy(at, data, size);
        return at;
    }
    // A block of size bytes ending at the fence (for the reader's own copy).
    uint8_t* Reserve(size_t size) { return size <= m_nUsable ? m_pBase + m_nUsable - size : nullptr; }
    bool Holds(const void* p) const
    {
        return p >= m_pBase && p < m_pBase + m_nUsable;
    }
    size_t Usable() const { return m_nUsable; }

private:
    uint8_t* m_pBase = nullptr;
    uint8_t* m_pFence = nullptr;
    size_t m_nUsable = 0;
    size_t m_page = 4096;
};

CGuardedArea g_input;
CGuardedArea g_copy;
bool g_copyTaken = false;

void* CountedAlloc(size_t size)
{
    if (g_armed.load(std::memory_order_relaxed)) {
        if (size > g_largestRequest)
            g_largestRequest = size;
        if (size > g_allocBound)
            return nullptr; // refused: the case fails on the request, not on the machine's memory
        if (g_copyWanted != 0 && size == g_copyWanted && !g_copyTaken) {
            g_copyTaken = true;
            return g_copy.Reserve(size);
        }
    }
    return std::malloc(size ? size : 1);
}

void CountedFree(void* p)
{
    if (!p)
        return;
    if (g_copy.Holds(p)) {
        g_copyTaken = false;
        return;
    }
    std::free(p);
}

// The C heap and the process heap are measured too: the program's import table entries of
// malloc, calloc, realloc, HeapAlloc and HeapReAlloc are pointed at counting versions.
bool Admit(size_t size)
{
    if (!g_armed.load(std::memory_order_relaxed))
        return true;
    if (size > g_largestRequest)
        g_largestRequest = size;
    return size <= g_allocBound;
}

using MallocFn = void*(__cdecl*)(size_t);
using CallocFn = void*(__cdecl*)(size_t, size_t);
using ReallocFn = void*(__cdecl*)(void*, size_t);
using HeapAllocFn = LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T);
using HeapReAllocFn = LPVOID(WINAPI*)(HANDLE, DWORD, LPVOID, SIZE_T);
MallocFn g_realMalloc = nullptr;
CallocFn g_realCalloc = nullptr;
ReallocFn g_realRealloc = nullptr;
HeapAllocFn g_realHeapAlloc = nullptr;
HeapReAllocFn g_realHeapReAlloc = nullptr;

void* __cdecl CountedMalloc(size_t size) { return Admit(size) ? g_realMalloc(size) : nullptr; }
void* __cdecl CountedCalloc(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size) {
        Admit(SIZE_MAX); // recorded as a request above any bound
        return nullptr;
    }
    return Admit(count * size) ? g_realCalloc(count, size) : nullptr;
}
void* __cdecl CountedRealloc(void* p, size_t size) { return Admit(size) ? g_realRealloc(p, size) : nullptr; }
LPVOID WINAPI CountedHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size)
{
    return Admit(size) ? g_realHeapAlloc(heap, flags, size) : nullptr;
}
LPVOID WINAPI CountedHeapReAlloc(HANDLE heap, DWORD flags, LPVOID p, SIZE_T size)
{
    return Admit(size) ? g_realHeapReAlloc(heap, flags, p, size) : nullptr;
}

// Points the program's import of name at hook; the previous target goes to *original. False
// when the program does not import it.
bool RedirectImport(const char* name, void* hook, void** original)
{
    uint8_t* base = reinterpret_cast<uint8_t*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0)
        return false;
    bool found = false;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
            base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0)
                continue;
            DWORD old = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old))
                continue;
            if (!*original)
                *original = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(hook);
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), old, &old);
            found = true;
        }
    }
    return found;
}

bool CountHeaps()
{
    bool ok = RedirectImport("malloc", reinterpret_cast<void*>(&CountedMalloc), reinterpret_cast<void**>(&g_realMalloc));
    ok = RedirectImport("calloc", reinterpret_cast<void*>(&CountedCalloc), reinterpret_cast<void**>(&g_realCalloc)) && ok;
    ok = RedirectImport("realloc", reinterpret_cast<void*>(&CountedRealloc), reinterpret_cast<void**>(&g_realRealloc)) && ok;
    ok = RedirectImport("HeapAlloc", reinterpret_cast<void*>(&CountedHeapAlloc),
                        reinterpret_cast<void**>(&g_realHeapAlloc)) && ok;
    RedirectImport("HeapReAlloc", reinterpret_cast<void*>(&CountedHeapReAlloc),
                   reinterpret_cast<void**>(&g_realHeapReAlloc));
    return ok;
}

} // namespace

void* operator new(size_t size)
{
    if (void* p = CountedAlloc(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    if (void* p = CountedAlloc(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }

namespace {

// ---- crash and hang capture ---------------------------------------------------------------------

void* g_jump[5];
std::atomic<int> g_inCase{0};
DWORD g_faultCode = 0;
void* g_faultAddress = nullptr;
std::atomic<uint64_t> g_caseStartMs{0};
DWORD g_caseLimitMs = 10000;
std::string g_currentFormat;
std::atomic<uint64_t> g_currentCase{0};

bool IsFault(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_STACK_OVERFLOW:
        return true;
    default:
        return false;
    }
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* info)
{
    if (!g_inCase.load() || !IsFault(info->ExceptionRecord->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    g_inCase.store(0);
    g_armed.store(0);
    g_faultCode = info->ExceptionRecord->ExceptionCode;
    g_faultAddress = info->ExceptionRecord->ExceptionAddress;
    __builtin_longjmp(g_jump, 1);
}

DWORD WINAPI Watchdog(void*)
{
    for (;;) {
        Sleep(100);
        const uint64_t start = g_caseStartMs.load();
        if (g_inCase.load() && start != 0 && GetTickCount64() - start > g_caseLimitMs) {
            // A running reader cannot be taken back: report and end the run.
            std::printf("HANG %s case %llu (over %lu ms); replay: --format %s --case %llu\n", g_currentFormat.c_str(),
                        static_cast<unsigned long long>(g_currentCase.load()), static_cast<unsigned long>(g_caseLimitMs),
                        g_currentFormat.c_str(), static_cast<unsigned long long>(g_currentCase.load()));
            std::fflush(stdout);
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
}

double Seconds()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// ---- case generation ----------------------------------------------------------------------------

constexpr uint64_t kRunSeed = 0x43A1B7C5D9E1F203ull;

class CRandom {
public:
    explicit CRandom(uint64_t seed) : m_state(seed) {}
    uint64_t Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t Below(uint32_t n) { return n ? static_cast<uint32_t>(Next() % n) : 0; }

private:
    uint64_t m_state;
};

uint64_t NameHash(const std::string& name)
{
    uint64_t h = 1469598103934665603ull;
    for (char c : name)
        h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return h;
}

// A count or length field of a seed image.
struct SField {
    uint32_t offset;
    uint8_t width;    // 1, 2 or 4
    bool bigEndian;
};

struct SSeed {
    Bytes bytes;
    std::vector<SField> fields;
    uint8_t mode = 0;   // the low byte of the variant the reader gets (e.g. a compact form)
};

// What a run function tells about the case besides not crashing.
struct SCaseResult {
    bool ok = true;
    bool accepted = false;   // the reader took the input as valid
    std::string problem;
};

struct SFormat {
    std::string name;
    std::vector<SSeed> seeds;
    size_t allocBound = 1u << 20;
    bool copiesInput = false;   // the reader keeps its own copy of the whole input
    // Applied to the mutated bytes before the reader sees them (scrambling, checksums).
    std::function<void(Bytes&, CRandom&)> encode;
    std::function<void(uint8_t*, size_t, uint32_t variant, SCaseResult&)> run;
    // Set-up before the first case (a device); false skips the format with that reason.
    std::function<bool(std::string& reason)> prepare;
};

uint32_t ReadField(const Bytes& b, const SField& f)
{
    uint32_t v = 0;
    for (int i = 0; i < f.width; ++i) {
        const uint32_t byte = b[f.offset + i];
        v |= f.bigEndian ? byte << (8 * (f.width - 1 - i)) : byte << (8 * i);
    }
    return v;
}

void WriteField(Bytes& b, const SField& f, uint32_t v)
{
    for (int i = 0; i < f.width; ++i)
        b[f.offset + i] = static_cast<uint8_t>(f.bigEndian ? v >> (8 * (f.width - 1 - i)) : v >> (8 * i));
}

uint32_t InterestingValue(CRandom& r, uint32_t current, int width)
{
    const uint32_t mask = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
    const uint32_t top = (mask >> 1) + 1;
    switch (r.Below(10)) {
    case 0: return 0;
    case 1: return mask;                    // huge, or -1
    case 2: return mask - 1;                // -2
    case 3: return top - 1;                 // largest positive
    case 4: return top;                     // most negative
    case 5: return (current + 1) & mask;    // one too many
    case 6: return (current - 1) & mask;    // one too few
    case 7: return (current * 2 + 1) & mask;
    case 8: return (current + 0x100) & mask;
    default: return r.Below(2) ? 1 : (current << 8) & mask;
    }
}

const char* const kMutationNames[] = {"flip bit", "set byte", "truncate", "insert", "count field",
                                      "set word", "splice", "delete", "duplicate"};

// The mutated bytes of a case; the seed's own bytes when mutations is 0. The first random draw
// picks the seed, so the unmutated seeds are the cases where every draw leaves the bytes alone.
Bytes MakeCase(const SFormat& f, uint64_t caseNumber, uint32_t& variant, std::string* log)
{
    CRandom r(kRunSeed ^ NameHash(f.name) ^ (caseNumber * 0xD1B54A32D192ED03ull));
    const uint32_t seedIndex = r.Below(static_cast<uint32_t>(f.seeds.size()));
    const SSeed& seed = f.seeds[seedIndex];
    Bytes b = seed.bytes;
    std::vector<SField> fields = seed.fields;
    variant = (static_cast<uint32_t>(r.Next()) & ~0xFFu) | seed.mode;
    // One mutation half the time, up to six otherwise.
    const uint32_t count = r.Below(2) ? 1 : 1 + r.Below(6);
    if (log)
        *log += "seed " + std::to_string(seedIndex) + " (" + std::to_string(b.size()) + " bytes)";
    for (uint32_t m = 0; m < count; ++m) {
        const uint32_t kind = r.Below(9);
        const uint32_t size = static_cast<uint32_t>(b.size());
        const uint32_t pos = r.Below(size ? size : 1);
        switch (kind) {
        case 0:
            if (size)
                b[pos] ^= static_cast<uint8_t>(1u << r.Below(8));
            break;
        case 1: {
            static const uint8_t kValues[] = {0x00, 0x7F, 0x80, 0xFF};
            if (size)
                b[pos] = kValues[r.Below(4)];
            break;
        }
        case 2:
            b.resize(r.Below(2) ? pos : size - std::min<uint32_t>(size, 1 + r.Below(4)));
            break;
        case 3: {
            const uint32_t n = 1 + r.Below(16);
            Bytes extra(n);
            const uint8_t fill = static_cast<uint8_t>(r.Next());
            const bool same = r.Below(2) != 0;
            for (uint8_t& x : extra)
                x = same ? fill : static_cast<uint8_t>(r.Next());
            b.insert(b.begin() + pos, extra.begin(), extra.end());
            break;
        }
        case 4: {
            if (fields.empty())
                break;
            const SField& fl = fields[r.Below(static_cast<uint32_t>(fields.size()))];
            if (fl.offset + fl.width <= b.size())
                WriteField(b, fl, InterestingValue(r, ReadField(b, fl), fl.width));
            break;
        }
        case 5: {
            const int width = r.Below(2) ? 4 : 2;
            if (size < static_cast<uint32_t>(width))
                break;
            const SField fl = {r.Below(size - width + 1) & ~(r.Below(2) ? 0u : uint32_t(width - 1)),
                               static_cast<uint8_t>(width), r.Below(2) != 0};
            WriteField(b, fl, InterestingValue(r, ReadField(b, fl), fl.width));
            break;
        }
        case 6: {
            const Bytes& other = f.seeds[r.Below(static_cast<uint32_t>(f.seeds.size()))].bytes;
            const uint32_t from = r.Below(static_cast<uint32_t>(other.size()) + 1);
            b.resize(pos);
            b.insert(b.end(), other.begin() + from, other.end());
            break;
        }
        case 7: {
            const uint32_t n = std::min<uint32_t>(size - pos, 1 + r.Below(16));
            b.erase(b.begin() + pos, b.begin() + pos + n);
            break;
        }
        default: {
            const uint32_t n = std::min<uint32_t>(size - pos, 1 + r.Below(32));
            Bytes piece(b.begin() + pos, b.begin() + pos + n);
            b.insert(b.begin() + r.Below(static_cast<uint32_t>(b.size()) + 1), piece.begin(), piece.end());
            break;
        }
        }
        if (log)
            *log += std::string(", ") + kMutationNames[kind] + " at " + std::to_string(pos);
    }
    if (f.encode)
        f.encode(b, r);
    return b;
}

// ---- seeds and readers --------------------------------------------------------------------------

// Text getters hand out either a pointer or a string; both are read to their end.
[[maybe_unused]] size_t TextLength(const wchar_t* text) { return wcslen(text); }
[[maybe_unused]] size_t TextLength(const std::wstring& text) { return text.size(); }

uint32_t U32At(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// Index records: an escaped length, then the CRC word and the body. Recomputes every CRC that a
// whole record still covers, so that mutations reach the record parser.
void FixIndexCrcs(Bytes& b)
{
    size_t pos = 0;
    while (pos < b.size()) {
        uint32_t length = b[pos];
        size_t head = 1;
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
        if (length <= 4 || length > b.size() - pos)
            return;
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
    f.seeds.back().mode = 1;
    f.encode = [](Bytes& bytes, CRandom& r) {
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
    f.seeds.push_back({tools::BuildLooseDescriptor(0x06010002, "", "Data/0006/Files/b.ogg", true), {{0, 1, false}}, 1});
    // The CRC word covers the rest: recompute it in most cases so that mutations reach the names.
    f.encode = [](Bytes& bytes, CRandom& r) {
        if (bytes.size() >= 4 && r.Below(4)) {
            const uint32_t crc = tools::Crc32(bytes.data() + 4, bytes.size() - 4);
            for (int i = 0; i < 4; ++i)
                bytes[i] = static_cast<uint8_t>(crc >> (8 * i));
        }
    };
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        CLooseFileMap map;
        result.accepted = map.AddDescriptor(p, n, (variant & 1) != 0) == 0;
        (void)map.Find(0x06010001);
    };
    return f;
}

std::wstring PackPath()
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"calyxo_robust_" + std::to_wstring(GetCurrentProcessId()) + L".pak";
}

SFormat PackFormat()
{
    SFormat f;
    f.name = "pack";
    auto add = [&](const std::vector<Bytes>& entries) {
        SSeed s;
        tools::BuildPack(entries, s.bytes);
        const uint32_t head = s.bytes[0] == 0xFF ? 3 : 1;
        s.fields.push_back({0, 1, false});
        for (size_t i = 0; i <= entries.size(); ++i)
            s.fields.push_back({static_cast<uint32_t>(head + 4 * i), 4, false});
        f.seeds.push_back(s);
    };
    add({Bytes{1, 2, 3}, Bytes{}, Bytes(40, 7), Bytes{9}});
    add({Bytes(100, 0x55)});
    std::vector<Bytes> many(300, Bytes{1});
    add(many);
    // Packs are opened by path: each case goes through a temp file.
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        static const std::wstring path = PackPath();
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            result.ok = false;
            result.problem = "cannot write the temp pack";
            return;
        }
        DWORD written = 0;
        const bool ok = n == 0 || (WriteFile(file, p, static_cast<DWORD>(n), &written, nullptr) && written == n);
        CloseHandle(file);
        if (!ok) {
            result.ok = false;
            result.problem = "cannot write the temp pack";
            return;
        }
        CPackFile pack(4);
        if (!pack.Open(path.c_str()))
            return;
        result.accepted = true;
        const uint32_t count = std::min<uint32_t>(pack.GetEntryCount(), 400);
        for (uint32_t i = 0; i <= count; ++i) {
            CPackEntryHandle h;
            if (!pack.GetEntry(i, h) || !h.size)
                continue;
            (void)h.bytes[h.size - 1];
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
    for (int level : {0, 6}) {
        SSeed s;
        tools::BuildContainer(plain.data(), plain.size(), s.bytes, level);
        s.fields = {{4, 4, false}, {8, 4, false}};
        f.seeds.push_back(s);
    }
    // The stream's own checksum would refuse almost every mutated stream before the size checks:
    // in most cases the stored seed's checksum is recomputed over its (mutated) stored block.
    f.encode = [](Bytes& bytes, CRandom& r) {
        if (r.Below(4) == 0 || bytes.size() < 12 + 2 + 5 + 4 || bytes[12] != 0x78 || bytes[13] != 0x01)
            return;
        const size_t from = 12 + 2 + 5;
        const size_t end = bytes.size() - 4;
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
        if (out) {
            const SIZE_T block = HeapSize(GetProcessHeap(), 0, out);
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
    f.copiesInput = true;
    const std::vector<std::u16string> texts = {u"One", u"", u"Third text", u"%1 and %2"};
    for (int scrambled = 0; scrambled < 2; ++scrambled) {
        tools::TextTableSpec spec = tools::MakeTextTableSpec(1, texts);
        spec.scrambled = scrambled != 0;
        spec.entries.push_back({3, 7});
        SSeed s;
        s.bytes = tools::WriteTextTable(spec);
        s.fields = {{4, 4, false}, {8, 4, false}, {12, 4, false}, {16, 4, false}, {24, 4, false}};
        for (uint32_t e = 0; e < 5; ++e)
            s.fields.push_back({48 + 4 * e, 2, false});
        f.seeds.push_back(s);
    }
    tools::TextTableSpec old = tools::MakeTextTableSpec(1, texts);
    old.stamped = false;
    old.scrambled = false;
    f.seeds.push_back({tools::WriteTextTable(old), {{4, 4, false}, {8, 4, false}, {12, 4, false}, {24, 4, false}}});
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        const int table = 1 + static_cast<int>((variant >> 8) % 4);
        if ((result.accepted = LoadTextTableImage(table, Bytes(p, p + n)))) {
            for (int i = -1; i < 8; ++i) {
                const wchar_t* t = table == 1 ? GetText1(i) : table == 2 ? GetText2(i) : table == 3 ? GetText3(i) : GetText4(i);
                (void)wcslen(t);
                if (table == 1)
                    (void)GetTextParam1(i), (void)*GetTextSlot1(i);
                if (table == 3)
                    (void)GetTextParam3(i), (void)*GetTextSlot3(i);
            }
        }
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
    for (uint32_t i = 0; i < 5; ++i)
        s.fields.push_back({12 * i, 4, false});
    f.seeds.push_back(s);
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        const std::vector<uint8_t> table = tools::WriteTextTable(tools::MakeTextTableSpec(4, {u"a", u"b", u"c", u"d"}));
        LoadTextTableImage(4, table);
        LoadTextIndexImage(Bytes(p, p + n));
        result.accepted = IsTextIndexLoaded();
        for (int id : {-1, 0, 1, 5, 7, 19999, 20000, 0x7FFFFFFF})
            (void)wcslen(GetIndexedText(id)), (void)GetIndexedKind(id);
        UnloadTextIndex();
        UnloadTextTable4();
    };
    return f;
}

bool MakeTable(uint32_t keyColumns, int rows, Bytes& out)
{
    tools::DataTableSpec spec;
    spec.keyColumns = keyColumns;
    for (int r = 0; r < rows; ++r) {
        tools::DataRow row;
        for (uint32_t k = 0; k < keyColumns; ++k)
            row.keys.push_back(r * 3 - 2 + static_cast<int32_t>(k));
        row.cells = {tools::DataCell::MakeInt(r), tools::DataCell::MakeFloat(0.5f * r), tools::DataCell::MakeByte(7),
                     tools::DataCell::MakeText(r % 2 ? u"NULL" : u"Text"), tools::DataCell::MakeInt(-r)};
        spec.rows.push_back(row);
    }
    std::string error;
    return tools::WriteDataTable(spec, out, error);
}

std::vector<SField> TableFields(const Bytes& image)
{
    std::vector<SField> fields = {{0x10, 4, false}, {0x14, 4, false}, {0x24, 4, false}};
    if (image.size() < 0x28)
        return fields;
    const uint32_t rows = U32At(&image[0x14]);
    const uint32_t at = U32At(&image[0x24]);
    for (uint32_t r = 0; r < rows && at + 16 * (r + 1) <= image.size(); ++r)
        for (uint32_t w = 1; w < 4; ++w)
            fields.push_back({at + 16 * r + 4 * w, 4, false});
    return fields;
}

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
            (void)TextLength(row.GetText(c));
        }
    }
    const int32_t keys[4][2] = {{-2, -1}, {1, 2}, {4, 5}, {0x7FFFFFFF, 0}};
    if (t.GetKeyColumnCount() <= 2)
        for (const auto& k : keys)
            (void)t.FindRow(k).GetInt(0);
}

SFormat DataTableFormat()
{
    SFormat f;
    f.name = "datatable";
    for (auto shape : {std::pair<uint32_t, int>{1, 3}, {2, 2}, {1, 0}}) {
        SSeed s;
        MakeTable(shape.first, shape.second, s.bytes);
        s.fields = TableFields(s.bytes);
        f.seeds.push_back(s);
    }
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CDataTable t;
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
        for (uint32_t o = 4; o + 4 <= std::min<size_t>(s.bytes.size(), 96); o += 4)
            s.fields.push_back({o, 4, false});
        f.seeds.push_back(s);
    }
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        qel2::CByteArrayInputStream stream;
        stream.Open(p, 0, static_cast<uint32_t>(n));
        qel2::S_TEXTURE_FILE_HEADER header;
        result.accepted = qel2::CDX9GraphicsDevice::ReadTextureFileHeader(&stream, &header);
    };
    return f;
}

// ---- texture files through a real device -----------------------------------------------------------
// The texture creation calls of the device are redirected (its method table is patched) so that
// every size the reader asks for is measured; a request above the bound is refused before the
// driver sees it.

using CreateTextureFn = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                                     IDirect3DTexture9**, HANDLE*);
using CreateVolumeFn = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, UINT, UINT, UINT, DWORD, D3DFORMAT,
                                                    D3DPOOL, IDirect3DVolumeTexture9**, HANDLE*);
using CreateCubeFn = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                                  IDirect3DCubeTexture9**, HANDLE*);
CreateTextureFn g_realCreateTexture = nullptr;
CreateVolumeFn g_realCreateVolume = nullptr;
CreateCubeFn g_realCreateCube = nullptr;
uint64_t g_textureBound = 0;
uint64_t g_largestTexture = 0;

// Bytes of a chain of levels (0: down to 1 x 1) of w x h x d pixels of the format.
uint64_t TextureBytes(UINT w, UINT h, UINT d, UINT levels, D3DFORMAT format, int faces)
{
    uint64_t bitsPerPixel = 32;
    switch (format) {
    case D3DFMT_DXT1: bitsPerPixel = 4; break;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_P8: bitsPerPixel = 8; break;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_R16F: bitsPerPixel = 16; break;
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_A16B16G16R16:
    case D3DFMT_G32R32F: bitsPerPixel = 64; break;
    case D3DFMT_A32B32G32R32F: bitsPerPixel = 128; break;
    default: break;
    }
    uint64_t total = 0;
    for (UINT level = 0; levels == 0 || level < levels; ++level) {
        total += std::max<uint64_t>(1, (uint64_t(w) * h * d * bitsPerPixel) / 8);
        if (w <= 1 && h <= 1 && d <= 1) {
            break;
        }
        w = std::max<UINT>(1, w / 2);
        h = std::max<UINT>(1, h / 2);
        d = std::max<UINT>(1, d / 2);
    }
    return total * static_cast<uint64_t>(faces);
}

bool WithinTextureBound(uint64_t bytes)
{
    if (bytes > g_largestTexture)
        g_largestTexture = bytes;
    return bytes <= g_textureBound;
}

HRESULT STDMETHODCALLTYPE MeasuredCreateTexture(IDirect3DDevice9* self, UINT w, UINT h, UINT levels, DWORD usage,
                                                D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** out, HANDLE* shared)
{
    if (!WithinTextureBound(TextureBytes(w, h, 1, levels, format, 1)))
        return D3DERR_OUTOFVIDEOMEMORY;
    return g_realCreateTexture(self, w, h, levels, usage, format, pool, out, shared);
}

HRESULT STDMETHODCALLTYPE MeasuredCreateVolume(IDirect3DDevice9* self, UINT w, UINT h, UINT d, UINT levels, DWORD usage,
                                               D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** out,
                                               HANDLE* shared)
{
    if (!WithinTextureBound(TextureBytes(w, h, d, levels, format, 1)))
        return D3DERR_OUTOFVIDEOMEMORY;
    return g_realCreateVolume(self, w, h, d, levels, usage, format, pool, out, shared);
}

HRESULT STDMETHODCALLTYPE MeasuredCreateCube(IDirect3DDevice9* self, UINT edge, UINT levels, DWORD usage,
                                             D3DFORMAT format, D3DPOOL pool, IDirect3DCubeTexture9** out, HANDLE* shared)
{
    if (!WithinTextureBound(TextureBytes(edge, edge, 1, levels, format, 6)))
        return D3DERR_OUTOFVIDEOMEMORY;
    return g_realCreateCube(self, edge, levels, usage, format, pool, out, shared);
}

// Positions of the three creation methods in the device's method table.
constexpr int kCreateTextureSlot = 23;
constexpr int kCreateVolumeTextureSlot = 24;
constexpr int kCreateCubeTextureSlot = 25;

class CBenchDevice {
public:
    bool Create(std::string& reason)
    {
        m_window = std::make_unique<testing_support::TestWindow>(64, 64, L"Calyxo robustness");
        if (!m_window->Handle()) {
            reason = "no window";
            return false;
        }
        m_block.resize(8u << 20);
        m_pSystem = qel2::CDX9System::Create(m_block.data(), static_cast<uint32_t>(m_block.size()));
        m_desc.hFocusWindow = m_window->Handle();
        m_desc.hDeviceWindow = m_window->Handle();
        m_desc.bWindowed = 1;
        m_desc.nPoolSize = 4u << 20;
        m_desc.nQuadCount = 64;
        m_pDevice = m_pSystem ? qel2::CDX9GraphicsDevice::Create(m_pSystem, &m_desc, nullptr) : nullptr;
        qel2::S_DX9_PRESENT_DESC present = {64, 64, 1, qel2::FORMAT_X8R8G8B8, 5, 0, 0, 0, 64, 64, 0};
        if (!m_pDevice || !m_pDevice->Reset(present, true) || !m_pDevice->GetD3DDevice()) {
            reason = "no Direct3D device (no display?)";
            return false;
        }
        void** table = *reinterpret_cast<void***>(m_pDevice->GetD3DDevice());
        DWORD old = 0;
        if (!VirtualProtect(table + kCreateTextureSlot, 3 * sizeof(void*), PAGE_READWRITE, &old)) {
            reason = "cannot redirect texture creation";
            return false;
        }
        g_realCreateTexture = reinterpret_cast<CreateTextureFn>(table[kCreateTextureSlot]);
        g_realCreateVolume = reinterpret_cast<CreateVolumeFn>(table[kCreateVolumeTextureSlot]);
        g_realCreateCube = reinterpret_cast<CreateCubeFn>(table[kCreateCubeTextureSlot]);
        table[kCreateTextureSlot] = reinterpret_cast<void*>(&MeasuredCreateTexture);
        table[kCreateVolumeTextureSlot] = reinterpret_cast<void*>(&MeasuredCreateVolume);
        table[kCreateCubeTextureSlot] = reinterpret_cast<void*>(&MeasuredCreateCube);
        VirtualProtect(table + kCreateTextureSlot, 3 * sizeof(void*), old, &old);
        return true;
    }
    qel2::CDX9GraphicsDevice* Device() const { return m_pDevice; }

private:
    std::unique_ptr<testing_support::TestWindow> m_window;
    std::vector<uint8_t> m_block;
    qel2::CDX9System* m_pSystem = nullptr;
    qel2::S_DX9_DEVICE_DESC m_desc;
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr;
};

CBenchDevice& BenchDevice()
{
    static CBenchDevice* device = new CBenchDevice();
    return *device;
}

SFormat TextureDeviceFormat()
{
    SFormat f = TextureFormat();
    f.name = "texturedev";
    std::vector<tools::S_RGBA> faces[6];
    for (auto& face : faces)
        face.assign(4, tools::S_RGBA{1, 2, 3, 4});
    tools::S_GT1G_TEXTURE cube;
    std::string error;
    tools::MakeGt1gCubeTexture(tools::GT1G_A8R8G8B8, faces, 1, 2, cube, error);
    SSeed s;
    tools::WriteGt1gFile({cube}, 300, s.bytes, error);
    for (uint32_t o = 4; o + 4 <= std::min<size_t>(s.bytes.size(), 64); o += 4)
        s.fields.push_back({o, 4, false});
    f.seeds.push_back(s);
    f.prepare = [](std::string& reason) { return BenchDevice().Device() != nullptr || BenchDevice().Create(reason); };
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        qel2::CByteArrayInputStream stream;
        stream.Open(p, 0, static_cast<uint32_t>(n));
        // Whatever the reader creates must be backed by the file's own level bytes.
        g_textureBound = 64 * 1024 + 16 * uint64_t(n);
        g_largestTexture = 0;
        qel2::CDX9TexContext* texture =
            BenchDevice().Device()->LoadTextureFile(&stream, (variant >> 8) & 1, 4 + (variant >> 9) % 12);
        result.accepted = texture != nullptr;
        if (texture)
            texture->Release();
        if (g_largestTexture > g_textureBound) {
            result.ok = false;
            result.problem = "device texture of " + std::to_string(g_largestTexture) + " bytes (bound " +
                             std::to_string(g_textureBound) + ")";
        }
    };
    return f;
}

SFormat CameraFormat()
{
    SFormat f;
    f.name = "camera";
    S_CAMERA_SETTING a = MakeDefaultCameraSetting();
    S_CAMERA_SETTING b = a;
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
        const Bytes images = tools::BuildUIImageList(SampleImages());
        Bytes copy = images;
        t.ParseImageList(copy.data(), static_cast<uint32_t>(copy.size()));
        result.accepted = t.ParseFrameSkins(p, static_cast<uint32_t>(n));
        for (int s = -1; s < t.GetFrameSkinCount() + 1 && s < 1100; ++s)
            (void)t.GetFrameSkin(s).nTop;
    };
    return f;
}

// Records what the texture list asks the cache to load; loads nothing.
class CNoTextures : public IUITextureSource {
public:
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
    f.seeds.push_back({tools::BuildUITextureList({{4, 2, "x"}}), {{0, 4, false}, {4, 2, false}}});
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        CUIImageTable& t = ImageTable();
        CUITextureCache cache;
        CNoTextures source;
        cache.SetSource(&source);
        result.accepted = t.ParseTextureList(p, static_cast<uint32_t>(n), ((variant >> 8) & 1) != 0, L"C:\\Calyxo\\", cache);
        if (source.requests > 1) {
            result.ok = false;
            result.problem = "loading went on after a failed texture";
        }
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

// ---- replay stream -------------------------------------------------------------------------------

class CReplayHost : public IPacketReplayHost {
public:
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint32_t now = 100000;
    uint32_t delivered = 0;

    uint32_t NowMs() override { return now; }
    bool ReadDataFile(uint32_t, std::vector<uint8_t>& bytes) override
    {
        bytes.assign(data, data + size);
        return true;
    }
    void DeliverReceivedRecord(const uint8_t* record, uint32_t length) override
    {
        if (length)
            delivered += record[0] + record[length - 1];
    }
    void RefreshActor(uint32_t) override {}
    int SendActorRequest(uint8_t, uint8_t, uint32_t) override { return 1; }
    int RequestActorDetails(uint32_t) override { return 2; }
    void AddPendingRequest(int, uint32_t) override {}
    void ClearPendingRequests() override {}
    void SendStartMarkerCommand() override {}
    void EnterWorld(const uint8_t* block) override { delivered += block[0] + block[23]; }
    void ProcessChangedActors() override {}
    void LeaveWorld() override {}
    void PrepareBenchmarkWorld(uint32_t) override {}
    void SetFrameCounting(int) override {}
    void ResetFrameCount() override {}
    bool IsReplayLoopEnabled() override { return false; }
    void ShowBenchmarkFinishWindow() override {}
    void FreeScoreWindowParts() override {}
    bool HasScoreWindow() override { return false; }
    void StartSceneScript(uint32_t) override {}
    void RunSceneScript(uint32_t) override {}
    void StopSceneScript() override {}
    uint32_t OwnPlayerId() override { return 0x81000001u; }
    void DrawLoadingFrame(int) override {}
    bool OpenPreloadedFile(uint32_t) override { return true; }
    void ClosePreloadedFiles() override {}
};

SFormat ReplayFormat()
{
    SFormat f;
    f.name = "replay";
    tools::CReplayStreamWriter w(0x81000001u);
    w.Received(0, {129, 51, 0, 0, 0, 1}).ActorValue(1, 2, 5).StartMarker(0).Placement(2, 1, 10, 20, 30, 4);
    w.ActorValue(0, 3, 6).ActorValue(0, 10, 7).Raw(1, 7, Bytes(16, 1)).Received(3, {24, 7, 1}).Raw(0, 1);
    SSeed s;
    s.bytes = w.Bytes();
    // Delay, kind and record length of the first record.
    s.fields = {{4, 4, false}, {8, 1, false}, {9, 4, false}};
    f.seeds.push_back(s);
    for (int run = 0; run < 4; ++run)
        f.seeds.push_back({tools::SampleReplayStream(run), {{4, 4, false}, {8, 1, false}, {9, 4, false}}});
    // Streams are read whole into the player's own vector.
    f.copiesInput = true;
    f.allocBound = 4u << 20;
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CReplayHost host;
        host.data = p;
        host.size = n;
        CPacketRecorder player;
        player.SetHost(&host);
        player.Preload();
        player.StartBenchmark();
        result.accepted = player.IsPlaying();
        for (int step = 0; step < 64 && player.IsPlaying() && !player.IsFinished(); ++step) {
            host.now += 100000;
            player.Step();
        }
        player.StopPlayback();
        player.FreeStreams();
        player.SetHost(nullptr);
    };
    return f;
}

// ---- scene scripts and CSV -----------------------------------------------------------------------

class CSceneHost : public ISceneScriptHost {
public:
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool ReadDataFile(uint32_t, std::vector<uint8_t>& bytes) override
    {
        bytes.assign(data, data + size);
        return true;
    }
    bool HasSceneCamera() override { return true; }
    void GetCameraPose(S_VECTOR4& eye, S_VECTOR4& target) override
    {
        eye = {1, 2, 3, 1};
        target = {0, 0, 0, 1};
    }
    void SetCameraPose(const S_VECTOR4&, const S_VECTOR4&) override {}
    void FollowActor(int32_t, float, float, float) override {}
    bool IsBenchmarkFinished() override { return false; }
    void NextReplayStream() override {}
    void FreezePacketStream() override {}
    void ActorMotion(int32_t, int32_t) override {}
    void SetSceneTime(int32_t, int32_t, int32_t) override {}
    void ShowChat(int32_t, const wchar_t* text) override { (void)wcslen(text); }
    void RemoveActor(int32_t) override {}
    void PlayActorSound(int32_t, int32_t) override {}
};

SFormat SceneFormat()
{
    SFormat f;
    f.name = "scene";
    tools::CSceneScriptWriter w;
    w.Row(0, "SET", {"1", "2", "3", "4", "5", "6", "0", "1"}).Row(5, "ATTACH", {"-2130706431", "1", "2", "3"});
    w.Row(6, "CHAT", {"-2130706431", "Hello, \"there\""}).Row(7, "ACTION", {"-2130706431", "3"});
    w.Row(9, "SCENETIME", {"12", "30", "1"}).Row(10, "SOUND", {"-2130706431", "4"}).Row(11, "REMOVE", {"5"});
    w.Row(12, "END");
    const std::string text = w.Text();
    f.seeds.push_back({Bytes(text.begin(), text.end()), {}});
    for (int run = 0; run < 4; ++run) {
        const std::string sample = tools::SampleReplayScript(run);
        f.seeds.push_back({Bytes(sample.begin(), sample.end()), {}});
    }
    f.copiesInput = true;
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CSceneHost host;
        host.data = p;
        host.size = n;
        std::unique_ptr<CSceneScript> script(new CSceneScript());
        script->SetHost(&host);
        script->Start(0x05020066);
        result.accepted = script->GetSize() > 0;
        S_VECTOR4 eye = {1, 2, 3, 1}, target = {0, 0, 0, 1};
        for (int i = 0; i < 24 && script->IsRunning(); ++i) {
            script->Run(7);
            script->ApplyCamera(eye, target, 0.05f);
        }
    };
    return f;
}

SFormat CsvFormat()
{
    SFormat f;
    f.name = "csv";
    const std::string a = "Key,Name,Value\r\n1,One,10\r\n2,\"Two, quoted\",20\r\n3,\"say \"\"hi\"\"\",\r\n";
    const std::string b = "Key\tA\n5\tx\n5\ty\n-1\tz\n";
    f.seeds.push_back({Bytes(a.begin(), a.end()), {}});
    f.seeds.push_back({Bytes(b.begin(), b.end()), {}});
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        static const int kEncodings[] = {CCsvTable::ENCODING_SJIS, CCsvTable::ENCODING_UTF8, CCsvTable::ENCODING_WIDE};
        static const int kLines[] = {CCsvTable::LINE_LF, CCsvTable::LINE_CRLF, CCsvTable::LINE_ANY};
        const uint32_t v = variant >> 8;
        CCsvTable table(kEncodings[v % 3], kLines[(v / 3) % 3], (v & 64) ? '\t' : ',', "Key");
        if ((result.accepted = table.Parse(p, n))) {
            for (int r = -1; r <= table.GetRowCount() && r < 16; ++r)
                for (const char* c : {"Key", "Name", "Value", "A", ""})
                    (void)table.GetText(r, c).size(), (void)table.GetInt(r, c);
        }
    };
    return f;
}

// ---- protocol ----------------------------------------------------------------------------------

class CCountingSink : public INetEventSink {
public:
    long long events = 0;
    int OnNetworkEvent(int, int, int, int, intptr_t) override
    {
        ++events;
        return 0;
    }
};

class CBenchSocket : public CGameClientSocket {
public:
    void Ready() { SetModeForTest(2); }
};

SFormat ProtocolFormat()
{
    SFormat f;
    f.name = "protocol";
    using W = tools::CProtocolRecordWriter;
    const std::vector<Bytes> records = {
        W::Notice(129, 51).I32(1).I32(2).I32(3).I32(4).U8(5).Record(),
        W::Notice(129, 29).I32(9).I32(0xF0F0).Record(),
        W::Notice(129, 64).I32(9).Text("Sorvan").Text("Dizi").Record(),
        W::Reply(1, 1, 7, 0).U8(1).Record(),
        W::Notice(129, 74).I32(3).U8(1).I32(1).I32(2).I32(3).U8(4).Record(),
        W::Notice(129, 66).I32(3).I32(77).U8(2).Record(),
        W::Notice(3, 2).I32(1).I32(2).Record(),
        W::Notice(146, 1).Count(3).Bytes({1, 2, 3}).Record(),
    };
    for (const Bytes& r : records)
        f.seeds.push_back({r, {{2, 1, false}, {6, 1, false}, {6, 4, true}}});
    // Every distinct (category, id) received in the first sample run.
    const Bytes stream = tools::SampleReplayStream(0);
    std::vector<uint16_t> kinds;
    for (size_t pos = 4; pos + 5 <= stream.size();) {
        const uint8_t kind = stream[pos + 4];
        pos += 5;
        if (kind == 0) {
            if (pos + 4 > stream.size())
                break;
            const uint32_t length = U32At(&stream[pos]);
            if (length > stream.size() - pos - 4)
                break;
            const Bytes record(stream.begin() + pos + 4, stream.begin() + pos + 4 + length);
            pos += 4 + length;
            if (record.size() < 2 || record.size() > 600)
                continue;
            const uint16_t key = static_cast<uint16_t>(record[0] << 8 | record[1]);
            if (std::find(kinds.begin(), kinds.end(), key) != kinds.end())
                continue;
            kinds.push_back(key);
            f.seeds.push_back({record, {{2, 1, false}, {6, 1, false}, {6, 4, true}}});
        } else if (kind == 2 || kind == 3 || kind == 4 || kind == 10) {
            pos += 4;
        } else if (kind == 6) {
            pos += 24;
        } else if (kind == 7) {
            pos += 12;
        } else if (kind != 5) {
            break;
        }
    }
    // A batch: 254, then records each behind a big-endian 16-bit length.
    SSeed batch;
    batch.bytes.push_back(254);
    for (size_t i = 0; i < 4; ++i) {
        batch.fields.push_back({static_cast<uint32_t>(batch.bytes.size()), 2, true});
        batch.bytes.push_back(static_cast<uint8_t>(records[i].size() >> 8));
        batch.bytes.push_back(static_cast<uint8_t>(records[i].size()));
        batch.bytes.insert(batch.bytes.end(), records[i].begin(), records[i].end());
    }
    f.seeds.push_back(batch);
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        static CCountingSink sink;
        static CBenchSocket* socket = [] {
            CBenchSocket* s = new CBenchSocket();
            s->SetEventSink(&sink);
            s->Ready();
            return s;
        }();
        const long long before = sink.events;
        socket->OnData(p, static_cast<int>(n));
        result.accepted = sink.events > before;
    };
    return f;
}

SFormat VceFormat()
{
    SFormat f;
    f.name = "vce";
    Bytes b;
    uint8_t buf[256];
    int pos = 0;
    const int16_t shorts[3] = {1, -2, 3};
    const int32_t words[2] = {-5, 70000};
    pos = vce_binary_push_i1(buf, pos, sizeof buf, 7);
    pos = vce_binary_push_i2(buf, pos, sizeof buf, 300);
    pos = vce_binary_push_i4(buf, pos, sizeof buf, 0x01020304);
    pos = vce_binary_push_i8(buf, pos, sizeof buf, 5, 0);
    pos = vce_binary_push_bytes(buf, pos, sizeof buf, "abcdef", 6);
    pos = vce_binary_push_i2_array(buf, pos, sizeof buf, shorts, 3);
    pos = vce_binary_push_i4_array(buf, pos, sizeof buf, words, 2);
    f.seeds.push_back({Bytes(buf, buf + pos), {{15, 1, false}, {15, 4, true}, {22, 1, false}, {29, 1, false}}});
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        // The pops in the order the image was written, then a second pass in an order the case picks.
        int pos = 0;
        const int len = static_cast<int>(n);
        CRandom r(variant);
        for (int step = 0; step < 14 && pos >= 0 && pos <= len; ++step) {
            const uint32_t op = step < 7 ? static_cast<uint32_t>(step) : r.Below(7);
            uint8_t b1;
            uint16_t b2;
            uint32_t b4[2];
            uint8_t bytes[16];
            int16_t s[8];
            int32_t w[8];
            int capacity = static_cast<int>(r.Below(2) ? 8 : 16);
            int next;
            switch (op) {
            case 0: next = vce_binary_pop_i1(p, len, pos, &b1); break;
            case 1: next = vce_binary_pop_i2(p, len, pos, &b2); break;
            case 2: next = vce_binary_pop_i4(p, len, pos, b4); break;
            case 3: next = vce_binary_pop_i8(p, len, pos, b4); break;
            case 4: next = vce_binary_pop_bytes(p, len, pos, bytes, &capacity); break;
            case 5:
                capacity = 8;
                next = vce_binary_pop_i2_array(p, len, pos, s, &capacity);
                break;
            default:
                capacity = 8;
                next = vce_binary_pop_i4_array(p, len, pos, w, &capacity);
                break;
            }
            if (next >= 0 && (next < pos || next > len)) {
                result.ok = false;
                result.problem = "a pop moved to " + std::to_string(next) + " of " + std::to_string(len);
                return;
            }
            pos = next;
            if (step == 6)
                result.accepted = pos == len;
        }
    };
    return f;
}

// The bytes the framing parsers hand to the message callback must lie inside the input.
const uint8_t* g_frameInput = nullptr;
size_t g_frameSize = 0;
bool g_frameOutside = false;

int CheckFrame(vce_conn_t, const uint8_t* data, int length)
{
    if (length < 0 || data < g_frameInput || data + length > g_frameInput + g_frameSize) {
        g_frameOutside = true;
        return -1;
    }
    uint32_t sum = 0;
    for (int i = 0; i < length; ++i)
        sum += data[i];
    return static_cast<int>(sum & 1);
}

SFormat FramingFormat()
{
    SFormat f;
    f.name = "framing";
    // Records on the connection's stream: 16-bit lengths, 32-bit lengths, lines.
    const Bytes len16 = {0, 3, 1, 2, 3, 0, 0, 0, 5, 9, 8, 7, 6, 5};
    const Bytes len32 = {0, 0, 0, 2, 1, 2, 0, 0, 0, 0, 0, 0, 0, 3, 7, 7, 7};
    const std::string lines = "first\r\nsecond\n\nlast\r\n";
    f.seeds.push_back({len16, {{0, 2, true}, {5, 2, true}, {7, 2, true}}, 0});
    f.seeds.push_back({len32, {{0, 4, true}, {6, 4, true}, {10, 4, true}}, 1});
    f.seeds.push_back({Bytes(lines.begin(), lines.end()), {}, 2});
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        static const vce_parser_t kParsers[] = {vce_parse_len16, vce_parse_len32, vce_parse_line, vce_parse_raw};
        // Mostly the seed's own parser; now and then another one over the same bytes.
        const uint32_t which = ((variant >> 8) & 7) == 7 ? (variant >> 11) % 4 : (variant & 0xFF) % 4;
        vce_conn_t conn;
        vce_conn_clear(&conn);
        g_frameInput = p;
        g_frameSize = n;
        g_frameOutside = false;
        size_t pos = 0;
        int frames = 0;
        while (pos < n && frames < 1000) {
            const int used = kParsers[which](conn, p + pos, static_cast<int>(n - pos), CheckFrame);
            if (used <= 0)
                break;
            if (static_cast<size_t>(used) > n - pos) {
                result.ok = false;
                result.problem = "a parser used " + std::to_string(used) + " of " + std::to_string(n - pos) + " bytes";
                return;
            }
            pos += static_cast<size_t>(used);
            ++frames;
        }
        if (g_frameOutside) {
            result.ok = false;
            result.problem = "a frame outside the input";
        }
        result.accepted = pos == n;
    };
    return f;
}

// ---- profile texts -------------------------------------------------------------------------------

SFormat ProfileFormat()
{
    SFormat f;
    f.name = "profile";
    const std::string a = "  login.example:9071:extra\r\n# note\r\n// also\r\nWorld One:3\r\n:5\r\nTwo:0\r\ncmd --x\r\n";
    const std::string b = "host:99999999999999999999\r\n";
    f.seeds.push_back({Bytes(a.begin(), a.end()), {}});
    f.seeds.push_back({Bytes(b.begin(), b.end()), {}});
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        std::vector<std::wstring> lines(1);
        std::wstring all;
        for (size_t i = 0; i < n; ++i) {
            const wchar_t c = static_cast<wchar_t>(p[i]);
            all += c;
            if (c == L'\n')
                lines.emplace_back();
            else if (c != L'\r')
                lines.back() += c;
        }
        std::wstring host = L"default";
        int port = kDefaultLoginPort;
        ParseLoginServer(lines[0], host, port);
        ParseLoginServer(all, host, port);
        std::vector<S_SERVER_LIST_ENTRY> list;
        ParseServerListLines(lines, list);
        (void)PickAuthCommandLine(lines).size();
        result.accepted = !list.empty();
    };
    return f;
}

std::vector<SFormat> AllFormats()
{
    return {IndexFormat(),    DescriptorFormat(), PackFormat(),     ContainerFormat(), TextTableFormat(),
            TextIndexFormat(), DataTableFormat(), MasterTableFormat(), TextureFormat(), TextureDeviceFormat(), CameraFormat(),
            UIImageFormat(),  UISkinFormat(),     UITextureFormat(), CursorFormat(),    ReplayFormat(),
            SceneFormat(),    CsvFormat(),        ProtocolFormat(),  VceFormat(),       FramingFormat(),       ProfileFormat()};
}

// ---- running cases -------------------------------------------------------------------------------

struct SOptions {
    std::string format = "all";
    uint64_t cases = 2000;
    uint64_t first = 0;
    double seconds = 0;        // per format; 0: no time budget
    bool single = false;
    uint64_t caseNumber = 0;
    bool dump = false;
    bool keepGoing = false;
    bool list = false;
};

// Feeds bytes to the format's reader; false with a description when the case failed.
bool RunBytes(const SFormat& f, const Bytes& bytes, uint32_t variant, std::string& problem, bool& accepted);

// Runs one case; false with a description when it failed.
bool RunCase(const SFormat& f, uint64_t caseNumber, bool dump, std::string& problem, bool& accepted)
{
    uint32_t variant = 0;
    std::string log;
    const Bytes bytes = MakeCase(f, caseNumber, variant, dump ? &log : nullptr);
    if (dump) {
        std::printf("%s case %llu: %s -> %zu bytes\n", f.name.c_str(), static_cast<unsigned long long>(caseNumber),
                    log.c_str(), bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i)
            std::printf("%02X%s", bytes[i], (i % 32 == 31 || i + 1 == bytes.size()) ? "\n" : " ");
        std::fflush(stdout);
    }
    g_currentCase.store(caseNumber);
    return RunBytes(f, bytes, variant, problem, accepted);
}

bool RunBytes(const SFormat& f, const Bytes& bytes, uint32_t variant, std::string& problem, bool& accepted)
{
    accepted = false;
    uint8_t* input = g_input.Place(bytes.data(), bytes.size());
    if (!input) {
        problem = "input too large for the guarded area";
        return false;
    }
    SCaseResult result;
    g_allocBound = f.allocBound;
    g_largestRequest = 0;
    g_copyWanted = f.copiesInput ? bytes.size() : 0;
    g_faultCode = 0;
    bool escaped = false;
    std::string escapedWhat;
    g_caseStartMs.store(GetTickCount64());
    if (__builtin_setjmp(g_jump) == 0) {
        g_inCase.store(1);
        g_armed.store(1);
        try {
            f.run(input, bytes.size(), variant, result);
        } catch (const std::exception& e) {
            escaped = true;
            escapedWhat = e.what();
        } catch (...) {
            escaped = true;
            escapedWhat = "unknown";
        }
        g_armed.store(0);
        g_inCase.store(0);
    }
    g_caseStartMs.store(0);
    g_copyWanted = 0;
    if (g_faultCode != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "crash: exception 0x%08lX at %p", static_cast<unsigned long>(g_faultCode),
                      g_faultAddress);
        problem = text;
        // The reader's state after a fault is unknown; its copy slot is free again.
        g_copyTaken = false;
        return false;
    }
    if (g_largestRequest > f.allocBound) {
        problem = "allocation of " + std::to_string(g_largestRequest) + " bytes (bound " +
                  std::to_string(f.allocBound) + ")";
        return false;
    }
    if (escaped) {
        problem = "uncaught exception: " + escapedWhat;
        return false;
    }
    if (!result.ok) {
        problem = result.problem;
        return false;
    }
    accepted = result.accepted;
    return true;
}

// Every seed, as the writers made it, must pass and be accepted: a seed that the reader refuses
// would leave its deeper paths untried.
bool CheckSeeds(const SFormat& f)
{
    bool good = true;
    for (size_t i = 0; i < f.seeds.size(); ++i) {
        Bytes bytes = f.seeds[i].bytes;
        CRandom r(1);
        if (f.encode)
            f.encode(bytes, r);
        std::string problem;
        bool accepted = false;
        if (!RunBytes(f, bytes, f.seeds[i].mode, problem, accepted) || !accepted) {
            std::printf("FAIL %s seed %zu: %s\n", f.name.c_str(), i, problem.empty() ? "refused" : problem.c_str());
            good = false;
        }
    }
    return good;
}

// Before any format runs: a read one byte past an input must be reported as a crash, and a
// request above the bound as an allocation failure, or the run would prove nothing.
bool SelfTest()
{
    SFormat overRead;
    overRead.name = "self-test";
    overRead.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        volatile uint8_t last = p[n];
        result.accepted = last != 0;
    };
    SFormat huge = overRead;
    huge.run = [](uint8_t*, size_t n, uint32_t, SCaseResult&) {
        std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[(2u << 20) + n]);
    };
    SFormat hugeHeap = overRead;
    hugeHeap.run = [](uint8_t*, size_t n, uint32_t, SCaseResult&) {
        // Kept in a volatile place so that the compiler cannot drop the pair.
        static void* volatile block;
        block = std::malloc((2u << 20) + n);
        std::free(block);
    };
    SFormat hugeProcessHeap = overRead;
    hugeProcessHeap.run = [](uint8_t*, size_t n, uint32_t, SCaseResult&) {
        void* a = HeapAlloc(GetProcessHeap(), 0, (2u << 20) + n);
        if (a)
            HeapFree(GetProcessHeap(), 0, a);
    };
    SFormat copied = overRead;
    copied.copiesInput = true;
    copied.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        const Bytes own(p, p + n);
        volatile uint8_t past = own.data()[n];
        result.accepted = past != 0;
    };
    const Bytes bytes = {1, 2, 3, 4, 5};
    std::string p1, p2, p3, p4, p5;
    bool accepted = false;
    const bool ok = !RunBytes(overRead, bytes, 0, p1, accepted) && p1.find("crash") == 0 &&
                    !RunBytes(huge, bytes, 0, p2, accepted) && p2.find("allocation") == 0 &&
                    !RunBytes(copied, bytes, 0, p3, accepted) && p3.find("crash") == 0 &&
                    !RunBytes(hugeHeap, bytes, 0, p4, accepted) && p4.find("allocation") == 0 &&
                    !RunBytes(hugeProcessHeap, bytes, 0, p5, accepted) && p5.find("allocation") == 0;
    if (!ok)
        std::printf("self-test failed: over-read \"%s\", allocation \"%s\", copy over-read \"%s\", C heap \"%s\", "
                    "process heap \"%s\"\n",
                    p1.c_str(), p2.c_str(), p3.c_str(), p4.c_str(), p5.c_str());
    return ok;
}

bool ParseOptions(int argc, char** argv, SOptions& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        const char* v = nullptr;
        if (a == "--format" && (v = value("--format")))
            o.format = v;
        else if (a == "--cases" && (v = value("--cases")))
            o.cases = std::strtoull(v, nullptr, 10);
        else if (a == "--first" && (v = value("--first")))
            o.first = std::strtoull(v, nullptr, 10);
        else if (a == "--seconds" && (v = value("--seconds")))
            o.seconds = std::atof(v);
        else if (a == "--case" && (v = value("--case"))) {
            o.single = true;
            o.caseNumber = std::strtoull(v, nullptr, 10);
        } else if (a == "--case-limit-ms" && (v = value("--case-limit-ms")))
            g_caseLimitMs = static_cast<DWORD>(std::strtoul(v, nullptr, 10));
        else if (a == "--dump")
            o.dump = true;
        else if (a == "--keep-going")
            o.keepGoing = true;
        else if (a == "--list")
            o.list = true;
        else {
            std::fprintf(stderr,
                         "usage: bench_RobustnessBench [--format NAME|all] [--cases N] [--first N] [--seconds S]\n"
                         "       [--case N] [--dump] [--keep-going] [--case-limit-ms MS] [--list]\n");
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Arguments in CALYXO_ROBUST_ARGS come after the command line's, so that a longer run or
    // one case can be asked of the test command's entry; a later option wins.
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i)
        words.push_back(argv[i]);
    if (const char* extra = std::getenv("CALYXO_ROBUST_ARGS")) {
        std::string word;
        for (const char* c = extra;; ++c) {
            if (*c == 0 || *c == ' ' || *c == '\t') {
                if (!word.empty())
                    words.push_back(word);
                word.clear();
                if (*c == 0)
                    break;
            } else {
                word += *c;
            }
        }
    }
    std::vector<char*> args;
    for (std::string& w : words)
        args.push_back(&w[0]);
    SOptions options;
    if (!ParseOptions(static_cast<int>(args.size()), args.data(), options))
        return 2;
    // Faults are reported by the handler, not by a dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    if (!CountHeaps()) {
        std::fprintf(stderr, "cannot count the C heap and the process heap\n");
        return 2;
    }
    if (!g_input.Create() || !g_copy.Create()) {
        std::fprintf(stderr, "cannot reserve the guarded areas\n");
        return 2;
    }
    const std::vector<SFormat> formats = AllFormats();
    if (options.list) {
        for (const SFormat& f : formats)
            std::printf("%s (%zu seeds)\n", f.name.c_str(), f.seeds.size());
        return 0;
    }
    AddVectoredExceptionHandler(1, OnException);
    CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));

    if (!SelfTest())
        return 2;

    int passed = 0;
    int failed = 0;
    int skipped = 0;
    int ran = 0;
    bool stop = false;
    std::vector<std::string> summary;
    for (const SFormat& f : formats) {
        if (stop)
            break;
        if (options.format != "all" && options.format != f.name)
            continue;
        ++ran;
        g_currentFormat = f.name;
        std::string reason;
        if (f.prepare && !f.prepare(reason)) {
            summary.push_back(f.name + ": skipped, " + reason);
            ++skipped;
            continue;
        }
        if (options.single) {
            std::string problem;
            bool accepted = false;
            const bool ok = RunCase(f, options.caseNumber, options.dump, problem, accepted);
            std::printf("%s case %llu: %s\n", f.name.c_str(), static_cast<unsigned long long>(options.caseNumber),
                        ok ? (accepted ? "ok (accepted)" : "ok (refused)") : problem.c_str());
            ok ? ++passed : ++failed;
            continue;
        }
        uint64_t done = 0;
        uint64_t failures = CheckSeeds(f) ? 0 : 1;
        uint64_t acceptedCases = 0;
        const double start = Seconds();
        for (uint64_t c = options.first; c < options.first + options.cases && (failures == 0 || options.keepGoing); ++c) {
            std::string problem;
            bool accepted = false;
            if (!RunCase(f, c, options.dump, problem, accepted)) {
                ++failures;
                std::printf("FAIL %s case %llu: %s; replay: --format %s --case %llu\n", f.name.c_str(),
                            static_cast<unsigned long long>(c), problem.c_str(), f.name.c_str(),
                            static_cast<unsigned long long>(c));
                std::fflush(stdout);
                if (!options.keepGoing) {
                    ++done;
                    stop = true;
                    break;
                }
            }
            ++done;
            acceptedCases += accepted ? 1 : 0;
            if (options.seconds > 0 && (done & 63) == 0 && Seconds() - start > options.seconds)
                break;
        }
        const double took = Seconds() - start;
        char line[200];
        std::snprintf(line, sizeof line, "%-12s %10llu cases %8.2f s %10.0f cases/s %5.1f%% accepted  %s",
                      f.name.c_str(), static_cast<unsigned long long>(done), took, took > 0 ? done / took : 0.0,
                      done ? 100.0 * acceptedCases / done : 0.0, failures ? "FAILED" : "passed");
        summary.push_back(line);
        failures ? ++failed : ++passed;
    }
    for (const std::string& s : summary)
        std::printf("%s\n", s.c_str());
    if (ran == 0) {
        std::fprintf(stderr, "no format named %s (--list shows them)\n", options.format.c_str());
        return 2;
    }
    if (skipped)
        std::printf("%d passed, %d failed (%d formats, %d skipped)\n", passed, failed, ran, skipped);
    else
        std::printf("%d passed, %d failed (%d formats)\n", passed, failed, ran);
    return failed ? 1 : 0;
}
