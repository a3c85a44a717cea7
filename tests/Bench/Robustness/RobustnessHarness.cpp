/*
 * Runs a reader on one input at a time and turns crashes, hangs, over-large allocations and
 * escaped exceptions into a reported problem. StartHarness comes first: it redirects the heap
 * imports, reserves the guarded areas, installs the exception handler and starts the watchdog
 * thread. RunBytes then places the input against a no-access page, arms the accounting, calls the
 * format's run function and judges what was recorded. The parts talk through file-level globals,
 * so only one case can run at a time. A fault comes back to RunBytes by a long jump, while a hang
 * ends the process.
 */
#include "RobustnessHarness.h"

#include "GuardedPool.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace robust {

namespace {

// ---- allocation accounting --------------------------------------------------------------------
// While a case runs, every operator new, malloc and heap allocation is measured against the
// format's bound, and one above it is refused. A request of exactly the size of the reader's own
// copy of the input is placed before a no-access page too (see CountedAlloc).

std::atomic<int> g_armed{0};
size_t g_allocBound = 0;
// Refused requests count here too, so RunBytes sees one even when the reader coped with the null.
size_t g_largestRequest = 0;
size_t g_copyWanted = 0;       // size of the reader's input copy; 0: none expected

// ---- memory that ends at a no-access page ------------------------------------------------------

class CGuardedArea {
public:
    static constexpr size_t kCapacity = 1u << 22; // a 450 KB seed with two splices fits

    // The page right behind the usable bytes faults on any access, so an overrun is caught at the
    // instruction that makes it, not by later damage.
    bool Create()
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        m_nPage = info.dwPageSize;
        m_pBase = static_cast<uint8_t*>(VirtualAlloc(nullptr, kCapacity, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (!m_pBase)
            return false;
        // The fence: a second region right behind the first when the address is free, else
        // the last page of the first region.
        m_pFence = static_cast<uint8_t*>(
            VirtualAlloc(m_pBase + kCapacity, m_nPage, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
        if (m_pFence) {
            m_nUsable = kCapacity;
        } else {
            DWORD old = 0;
            // The fallback gives up one page: with 4096-byte pages, 4190208 of the 4194304 bytes
            // stay usable.
            m_nUsable = kCapacity - m_nPage;
            m_pFence = m_pBase + m_nUsable;
            if (!VirtualProtect(m_pFence, m_nPage, PAGE_NOACCESS, &old))
                return false;
        }
        return true;
    }

    // Copies the bytes so that their last byte is the last readable one; null when too big.
    uint8_t* Place(const uint8_t* data, size_t size)
    {
        if (size > m_nUsable)
            return nullptr;
        // The end is fixed and the start moves: 48 bytes begin 48 before the fence. The alignment
        // of the start therefore follows the size, and a size of 0 gives the fence address itself,
        // where the first read faults.
        uint8_t* at = m_pBase + m_nUsable - size;
        if (size)
            std::memcpy(at, data, size);
        return at;
    }
    // A block of size bytes ending at the fence (for the reader's own copy).
    uint8_t* Reserve(size_t size) { return size <= m_nUsable ? m_pBase + m_nUsable - size : nullptr; }
    // Before Create both ends are null and this is false for every pointer, so CountedFree also
    // works for blocks released before StartHarness.
    bool Holds(const void* p) const
    {
        return p >= m_pBase && p < m_pBase + m_nUsable;
    }
    bool IsFence(const void* p) const { return p >= m_pFence && p < m_pFence + m_nPage; }
    size_t Usable() const { return m_nUsable; }

private:
    uint8_t* m_pBase = nullptr;
    uint8_t* m_pFence = nullptr;
    size_t m_nUsable = 0;
    size_t m_nPage = 4096;
};

CGuardedArea g_input;
CGuardedArea g_copy;
// Blocks in g_copy all end at the same fence and would overlap, so just one may be out at a time.
bool g_copyTaken = false;

// Serves every replaced operator new. With a 48-byte input and copiesInput set, the first 48-byte
// request of the case gets the guarded block; another one made while that is held goes to malloc.
void* CountedAlloc(size_t size)
{
    if (g_armed.load(std::memory_order_relaxed)) {
        if (size > g_largestRequest)
            g_largestRequest = size;
        if (size > g_allocBound)
            return nullptr; // refused: the case fails on the request, not on the machine's memory
        // An empty input sets g_copyWanted to 0, which keeps zero-size requests away from the
        // fence address, where Holds would not know them again.
        if (g_copyWanted != 0 && size == g_copyWanted && !g_copyTaken) {
            g_copyTaken = true;
            return g_copy.Reserve(size);
        }
    }
    // malloc(0) may return null, which operator new would take for a failure, so at least one byte
    // is asked for.
    return std::malloc(size ? size : 1);
}

void CountedFree(void* p)
{
    if (!p)
        return;
    // A guarded block never came from malloc, so giving it back only clears the flag. This does
    // not depend on a case running, because a copy may be released after its case has ended.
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
    // Requests outside a case pass without being recorded, so the runner's own allocations do not
    // count against a format.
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
    // Dividing avoids the overflow the product could have: SIZE_MAX / 4 + 1 items of 4 bytes would
    // wrap to 0 and pass as a tiny request.
    if (size != 0 && count > SIZE_MAX / size) {
        Admit(SIZE_MAX); // recorded as a request above any bound
        return nullptr;
    }
    return Admit(count * size) ? g_realCalloc(count, size) : nullptr;
}
// A refusal looks like an ordinary realloc failure: null is returned and the old block stays valid
// and owned by the caller.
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
    // A null name means the main executable, so just its import table is changed; heap calls that
    // other modules make through their own tables are not measured.
    uint8_t* base = reinterpret_cast<uint8_t*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0)
        return false;
    bool found = false;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
        // The loader overwrites FirstThunk with addresses, so the names are read from
        // OriginalFirstThunk when there is one. Both arrays run in step, entry for entry.
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
            base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0)
                continue;
            // The import table may sit in read-only memory, so the slot is opened for the write
            // and then given its old protection back.
            DWORD old = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old))
                continue;
            // Saved before the slot is changed, because the hook calls through this pointer.
            // Several descriptors can import the same name: each slot is redirected, but the first
            // target found is kept.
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
    // The call stands before "&& ok" so that a redirect is still tried after an earlier one
    // failed.
    ok = RedirectImport("calloc", reinterpret_cast<void*>(&CountedCalloc), reinterpret_cast<void**>(&g_realCalloc)) && ok;
    ok = RedirectImport("realloc", reinterpret_cast<void*>(&CountedRealloc), reinterpret_cast<void**>(&g_realRealloc)) && ok;
    ok = RedirectImport("HeapAlloc", reinterpret_cast<void*>(&CountedHeapAlloc),
                        reinterpret_cast<void**>(&g_realHeapAlloc)) && ok;
    // HeapReAlloc is optional: a program that does not import it still passes.
    RedirectImport("HeapReAlloc", reinterpret_cast<void*>(&CountedHeapReAlloc),
                   reinterpret_cast<void**>(&g_realHeapReAlloc));
    return ok;
}

} // namespace

} // namespace robust

using namespace robust;

// All forms of new and delete go through the same pair of functions, so a guarded block is
// recognised whichever delete releases it. A refused request throws here, while the nothrow forms
// hand back the null.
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

namespace robust {

namespace {

// ---- crash and hang capture ---------------------------------------------------------------------

void* g_jump[5];
// Set only around the run function; the exception handler and the watchdog do nothing while it is
// 0.
std::atomic<int> g_inCase{0};
DWORD g_faultCode = 0;
void* g_faultAddress = nullptr;
ULONG_PTR g_faultAccess = 0;   // access violations: 0 read, 1 write, 8 execute
void* g_faultData = nullptr;   // and the address touched
// 0 between cases, which the watchdog takes as nothing to time.
std::atomic<uint64_t> g_caseStartMs{0};
DWORD g_caseLimitMs = 10000;
std::string g_currentFormat;
std::atomic<uint64_t> g_currentCase{0};
// What a hang report names: "case N" and how to replay it, or a seed or recorded input.
char g_szCurrentItem[160] = "case 0";
char g_szReplay[160] = "";
void (*g_pfnOnHang)() = nullptr;

// Where a faulting access went, when the runner knows the place.
std::string DescribeFault()
{
    char text[160];
    std::snprintf(text, sizeof text, "crash: exception 0x%08lX at %p", static_cast<unsigned long>(g_faultCode),
                  g_faultAddress);
    std::string problem = text;
    // Other exceptions carry no data address, and an access at address 0 belongs to no guarded
    // place, so the text ends here.
    if (g_faultCode != EXCEPTION_ACCESS_VIOLATION || !g_faultData)
        return problem;
    const char* what = g_faultAccess == 1 ? "writing" : g_faultAccess == 8 ? "executing" : "reading";
    std::snprintf(text, sizeof text, ", %s %p", what, g_faultData);
    problem += text;
    if (g_input.IsFence(g_faultData))
        problem += ", past the end of the input";
    else if (g_copy.IsFence(g_faultData))
        problem += ", past the end of the reader's copy of the input";
    else
        for (int i = 0; i < CGuardedPool::PoolCount(); ++i)
            if (const char* where = CGuardedPool::PoolAt(i)->Describe(g_faultData)) {
                problem += std::string(", ") + where;
                break;
            }
    return problem;
}

// Codes not listed, such as breakpoints, are left to the normal search for a handler.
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
    // The jump skips the lines in RunBytes that disarm the case, so it is done here; a later fault
    // is then not taken for this case's.
    g_inCase.store(0);
    g_armed.store(0);
    g_faultCode = info->ExceptionRecord->ExceptionCode;
    g_faultAddress = info->ExceptionRecord->ExceptionAddress;
    g_faultData = nullptr;
    if (g_faultCode == EXCEPTION_ACCESS_VIOLATION && info->ExceptionRecord->NumberParameters >= 2) {
        g_faultAccess = info->ExceptionRecord->ExceptionInformation[0];
        g_faultData = reinterpret_cast<void*>(info->ExceptionRecord->ExceptionInformation[1]);
    }
    // Nothing is unwound: destructors in the reader do not run, so whatever it held stays held.
    __builtin_longjmp(g_jump, 1);
}

DWORD WINAPI Watchdog(void*)
{
    for (;;) {
        // With this polling step a hang is noticed up to about 100 ms after the limit.
        Sleep(100);
        const uint64_t start = g_caseStartMs.load();
        if (g_inCase.load() && start != 0 && GetTickCount64() - start > g_caseLimitMs) {
            // A running reader cannot be taken back: report and end the run.
            std::printf("HANG %s %s (over %lu ms)%s\n", g_currentFormat.c_str(), g_szCurrentItem,
                        static_cast<unsigned long>(g_caseLimitMs), g_szReplay);
            if (g_pfnOnHang)
                g_pfnOnHang();
            std::fflush(stdout);
            // TerminateProcess does not flush the C streams, hence the fflush before it. The
            // process ends with exit code 3, and no static destructors run.
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
}

} // namespace

bool StartHarness(std::string& error)
{
    if (!CountHeaps()) {
        error = "cannot count the C heap and the process heap";
        return false;
    }
    if (!g_input.Create() || !g_copy.Create()) {
        error = "cannot reserve the guarded areas";
        return false;
    }
    // The 1 puts the handler at the front of the list, and vectored handlers run before
    // frame-based ones, so a reader's own handler cannot hide a fault.
    AddVectoredExceptionHandler(1, OnException);
    HANDLE watchdog = CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);
    if (!watchdog) {
        error = "cannot start the hang watchdog";
        return false;
    }
    // Closing the handle does not stop the thread, which runs until the process ends.
    CloseHandle(watchdog);
    return true;
}

void SetCaseLimitMs(uint32_t ms) { g_caseLimitMs = ms; }
void SetCurrentFormat(const std::string& name) { g_currentFormat = name; }
// The replay text takes in the format's name, so SetCurrentFormat must be called first.
void SetCurrentCase(uint64_t caseNumber)
{
    g_currentCase.store(caseNumber);
    std::snprintf(g_szCurrentItem, sizeof g_szCurrentItem, "case %llu", static_cast<unsigned long long>(caseNumber));
    std::snprintf(g_szReplay, sizeof g_szReplay, "; replay: --format %s --case %llu", g_currentFormat.c_str(),
                  static_cast<unsigned long long>(caseNumber));
}
// Names a seed or recorded input instead of a case; CurrentCase() keeps its last number. Text over
// 159 characters is cut.
void SetCurrentItem(const std::string& item, const std::string& replay)
{
    std::snprintf(g_szCurrentItem, sizeof g_szCurrentItem, "%s", item.c_str());
    std::snprintf(g_szReplay, sizeof g_szReplay, "%s", replay.c_str());
}
uint64_t CurrentCase() { return g_currentCase.load(); }
void SetHangReport(void (*report)()) { g_pfnOnHang = report; }

// Counts from an arbitrary start, so only the difference between two calls has a meaning.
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

// Returns false with the problem when the case fails, and accepted can be true only when the case
// passes.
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
    // Must match the size the reader will request for its copy, as CountedAlloc knows that copy by
    // its size alone.
    g_copyWanted = f.copiesInput ? bytes.size() : 0;
    g_faultCode = 0;
    for (int i = 0; i < CGuardedPool::PoolCount(); ++i)
        CGuardedPool::PoolAt(i)->StartCase(f.allocBound);
    bool escaped = false;
    std::string escapedWhat;
    // Stored before g_inCase is set, so the watchdog cannot measure this case from an older start.
    g_caseStartMs.store(GetTickCount64());
    // Gives 0 on the direct call. After a fault, control returns here with a nonzero value and
    // skips the block.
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
    std::string poolProblem;
    // Every pool is ended, even after a fault, but just the first problem is kept.
    for (int i = 0; i < CGuardedPool::PoolCount(); ++i) {
        std::string p;
        if (!CGuardedPool::PoolAt(i)->EndCase(p) && poolProblem.empty())
            poolProblem = p;
    }
    // Causes are checked before their effects: a refused allocation often ends in an escaped
    // bad_alloc, and is then reported as the allocation.
    if (g_faultCode != 0) {
        problem = DescribeFault();
        // The reader's state after a fault is unknown; its copy slot is free again.
        g_copyTaken = false;
        return false;
    }
    // Fails the case even if the reader handled the refusal. With a bound of 1048576, a request
    // for 2097152 bytes gives "allocation of 2097152 bytes (bound 1048576)".
    if (g_largestRequest > f.allocBound) {
        problem = "allocation of " + std::to_string(g_largestRequest) + " bytes (bound " +
                  std::to_string(f.allocBound) + ")";
        return false;
    }
    if (!poolProblem.empty()) {
        problem = poolProblem;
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

} // namespace robust
