// bench_RobustnessBench: feeds every reader of outside bytes with mutated copies of valid images
// made by the data writers, and fails a case on a crash, a hang, an uncaught exception, an
// allocation above the format's bound, a pool block kept or written around, or a device texture
// larger than the file can back.
//
//   bench_RobustnessBench [--format NAME|all] [--cases N] [--first N] [--seconds S]
//                         [--case N] [--dump] [--keep-going] [--seeds-only] [--case-limit-ms MS]
//                         [--list] [--planted] [--skip NAME[,NAME...]]
//
// Every case is made from a fixed seed, the format's name and the case number alone, so a case is
// replayed with --format NAME --case N (add --dump to see its mutations and bytes). Arguments
// may also come from the environment variable CALYXO_ROBUST_ARGS. Each input is copied so that
// it ends right before a no-access page: a one-byte over-read faults. Readers that copy the
// input into a vector of their own get that copy placed the same way, and the pools the runner
// hands to readers end every block at a no-access page (Robustness/GuardedPool.cpp). A fault is
// caught by a vectored exception handler and reported with its case.
//
// Before its cases, a format runs its writer seeds (each must be accepted) and its recorded
// inputs (Robustness/Cases: inputs that once broke a reader; each must be refused cleanly);
// --seeds-only runs just those.
//
// A format that cannot set itself up (no display for the device, no sound device) is skipped:
// it is named in the summary and makes the exit code 1, since a check that did not run must not
// pass. Formats named with --skip are skipped as asked and leave the exit code alone.
//
// With --keep-going the run goes on after a failure in a fresh process: this process starts a
// worker (itself with --worker), relays its report, and when the worker stops at a failing case
// (a fault leaves the reader's pools in an unknown state) or is ended by the hang watchdog, starts
// the next worker from the case after it. One fault thus gives one report. The harness is in
// Robustness/RobustnessHarness.cpp, the formats in Robustness/*Formats.cpp.
#include "Robustness/GuardedPool.h"
#include "Robustness/PlantedFormats.h"
#include "Robustness/RecordedInputs.h"
#include "Robustness/RobustnessFormats.h"
#include "Robustness/RobustnessHarness.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace robust;

namespace {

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
    bool seedsOnly = false;
    bool planted = false;
    std::vector<std::string> skip;  // formats the caller asked to skip
    uint32_t caseLimitMs = 0;  // 0: the harness's default
    // A worker started by a run with --keep-going: where to begin, and the time already spent
    // on that format.
    bool worker = false;
    std::string fromFormat;
    uint64_t fromPosition = 0;
    double spent = 0;
};

// What a format's run came to.
struct STally {
    uint64_t done = 0;        // cases (seeds and recorded inputs are not counted)
    uint64_t failures = 0;
    uint64_t accepted = 0;
    double seconds = 0;
};

// The worker's place, for the hang watchdog's last words.
struct SWorkerPlace {
    std::string format;
    uint64_t position = 0;
    STally tally;
    double start = 0;
    double spent = 0;
};
SWorkerPlace g_place;

// The lines a worker gives its starter (never shown to the user), fields apart by tabs (format
// names hold blanks): "@@order NAME...", "@@at NAME", "@@skip NAME REASON", "@@format NAME D F A S",
// "@@stop NAME POSITION D F A S", "@@end".
void PrintStop(const STally& t, uint64_t extraFailures)
{
    std::printf("@@stop\t%s\t%llu\t%llu\t%llu\t%llu\t%.3f\n", g_place.format.c_str(),
                static_cast<unsigned long long>(g_place.position), static_cast<unsigned long long>(t.done),
                static_cast<unsigned long long>(t.failures + extraFailures), static_cast<unsigned long long>(t.accepted),
                Seconds() - g_place.start);
    std::fflush(stdout);
}

void OnWorkerHang() { PrintStop(g_place.tally, 1); }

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
    SetCurrentCase(caseNumber);
    return RunBytes(f, bytes, variant, problem, accepted);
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
    static CGuardedPool pool(1u << 20);
    SFormat pooled = overRead;
    pooled.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        auto* own = static_cast<uint8_t*>(pool.Alloc(uint32_t(n)));
        std::memcpy(own, p, n);
        volatile uint8_t past = own[n];
        result.accepted = past != 0;
        pool.Free(own);
    };
    SFormat pooledHuge = overRead;
    pooledHuge.allocBound = 4096;
    pooledHuge.run = [](uint8_t*, size_t n, uint32_t, SCaseResult&) { pool.Free(pool.Alloc(uint32_t(8192 + n))); };
    const Bytes bytes = {1, 2, 3, 4, 5};
    std::string p1, p2, p3, p4, p5, p6, p7;
    bool accepted = false;
    const bool ok = !RunBytes(overRead, bytes, 0, p1, accepted) && p1.find("crash") == 0 &&
                    !RunBytes(huge, bytes, 0, p2, accepted) && p2.find("allocation") == 0 &&
                    !RunBytes(copied, bytes, 0, p3, accepted) && p3.find("crash") == 0 &&
                    !RunBytes(hugeHeap, bytes, 0, p4, accepted) && p4.find("allocation") == 0 &&
                    !RunBytes(hugeProcessHeap, bytes, 0, p5, accepted) && p5.find("allocation") == 0 &&
                    !RunBytes(pooled, bytes, 0, p6, accepted) && p6.find("past the end of a pool block") != std::string::npos &&
                    !RunBytes(pooledHuge, bytes, 0, p7, accepted) && p7.find("pool allocation") == 0;
    if (!ok)
        std::printf("self-test failed: over-read \"%s\", allocation \"%s\", copy over-read \"%s\", C heap \"%s\", "
                    "process heap \"%s\", pool over-read \"%s\", pool allocation \"%s\"\n",
                    p1.c_str(), p2.c_str(), p3.c_str(), p4.c_str(), p5.c_str(), p6.c_str(), p7.c_str());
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
            o.caseLimitMs = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
        else if (a == "--dump")
            o.dump = true;
        else if (a == "--keep-going")
            o.keepGoing = true;
        else if (a == "--seeds-only")
            o.seedsOnly = true;
        else if (a == "--list")
            o.list = true;
        else if (a == "--planted")
            o.planted = true;
        else if (a == "--skip" && (v = value("--skip"))) {
            // Comma-separated: some format names hold blanks.
            std::string name;
            for (const char* c = v;; ++c) {
                if (*c == ',' || *c == 0) {
                    if (!name.empty())
                        o.skip.push_back(name);
                    name.clear();
                    if (*c == 0)
                        break;
                } else {
                    name += *c;
                }
            }
        }
        else if (a == "--worker")
            o.worker = true;
        else if (a == "--from-format" && (v = value("--from-format")))
            o.fromFormat = v;
        else if (a == "--from-position" && (v = value("--from-position")))
            o.fromPosition = std::strtoull(v, nullptr, 10);
        else if (a == "--spent" && (v = value("--spent")))
            o.spent = std::atof(v);
        else {
            std::fprintf(stderr,
                         "usage: bench_RobustnessBench [--format NAME|all] [--cases N] [--first N] [--seconds S]\n"
                         "       [--case N] [--dump] [--keep-going] [--seeds-only] [--case-limit-ms MS] [--list]\n"
                         "       [--planted] [--skip NAME[,NAME...]]\n");
            return false;
        }
    }
    return true;
}

std::string SummaryLine(const std::string& name, const STally& t)
{
    char line[200];
    std::snprintf(line, sizeof line, "%-12s %10llu cases %8.2f s %10.0f cases/s %5.1f%% accepted  %s", name.c_str(),
                  static_cast<unsigned long long>(t.done), t.seconds, t.seconds > 0 ? t.done / t.seconds : 0.0,
                  t.done ? 100.0 * t.accepted / t.done : 0.0, t.failures ? "FAILED" : "passed");
    return line;
}

// ---- one format in this process ------------------------------------------------------------------

// Runs f from position from: its writer seeds, its recorded inputs, then its cases. Returns false
// when it stopped at a failure (position in g_place) that leaves the run to a fresh process or
// ends it.
bool RunFormat(const SFormat& f, const SOptions& o, uint64_t from, STally& t)
{
    const uint64_t seeds = f.seeds.size();
    const uint64_t recorded = f.recorded.size();
    const uint64_t end = seeds + recorded + (o.seedsOnly ? 0 : o.cases);
    g_place.format = f.name;
    g_place.start = Seconds();
    bool finished = true;
    for (uint64_t p = from; p < end; ++p) {
        g_place.position = p;
        std::string problem;
        bool accepted = false;
        bool ok = true;
        std::string what;
        if (p < seeds) {
            // Every seed, as the writers made it, must pass and be accepted: a seed that the reader
            // refuses would leave its deeper paths untried.
            Bytes bytes = f.seeds[p].bytes;
            CRandom r(1);
            if (f.encode)
                f.encode(bytes, r);
            what = "seed " + std::to_string(p);
            SetCurrentItem(what, "");
            const bool ran = RunBytes(f, bytes, f.seeds[p].mode, problem, accepted);
            ok = ran && accepted;
            if (ran && !accepted)
                problem = "refused";
        } else if (p < seeds + recorded) {
            const SRecordedInput& input = f.recorded[p - seeds];
            what = "recorded input " + input.name;
            SetCurrentItem(what, "; replay: --format " + f.name + " --seeds-only");
            ok = RunBytes(f, input.bytes, input.variant, problem, accepted);
            if (ok && accepted && !input.valid) {
                ok = false;
                problem = "accepted (it must be refused)";
            }
            if (ok && o.seedsOnly)
                std::printf("ok %s %s: %s\n", f.name.c_str(), what.c_str(), accepted ? "accepted" : "refused");
        } else {
            const uint64_t c = o.first + (p - seeds - recorded);
            ok = RunCase(f, c, o.dump, problem, accepted);
            if (!ok)
                what = "case " + std::to_string(c);
            ++t.done;
            t.accepted += accepted ? 1 : 0;
        }
        if (!ok) {
            ++t.failures;
            const std::string replay = p < seeds ? "" : p < seeds + recorded
                                                    ? "; replay: --format " + f.name + " --seeds-only"
                                                    : "; replay: --format " + f.name + " --case " + what.substr(5);
            std::printf("FAIL %s %s: %s%s\n", f.name.c_str(), what.c_str(), problem.c_str(), replay.c_str());
            std::fflush(stdout);
            finished = false;
            break;
        }
        if (o.seconds > 0 && p >= seeds + recorded && (t.done & 63) == 0 &&
            Seconds() - g_place.start + g_place.spent > o.seconds)
            break;
        g_place.tally = t;
    }
    t.seconds = Seconds() - g_place.start;
    g_place.tally = t;
    return finished;
}

// The formats this run takes, in order.
std::vector<SFormat> SelectedFormats(const SOptions& o, std::string& error)
{
    std::vector<SFormat> all = o.planted ? PlantedFormats() : AllFormats();
#ifdef CALYXO_ROBUST_CASES_DIR
    if (!o.planted && !AddRecordedInputs(all, CALYXO_ROBUST_CASES_DIR, error))
        return {};
#endif
    for (const std::string& name : o.skip)
        if (std::none_of(all.begin(), all.end(), [&](const SFormat& f) { return f.name == name; })) {
            error = "--skip: no format named " + name + " (--list shows them)";
            return {};
        }
    std::vector<SFormat> chosen;
    for (SFormat& f : all)
        if (o.format == "all" || o.format == f.name)
            chosen.push_back(std::move(f));
    if (chosen.empty())
        error = "no format named " + o.format + " (--list shows them)";
    return chosen;
}

bool AskedToSkip(const SOptions& o, const std::string& name)
{
    return std::find(o.skip.begin(), o.skip.end(), name) != o.skip.end();
}

// The last lines of a run that skipped formats: how many, and those that were not asked for by
// name, which fail the run.
bool ReportSkips(const SOptions& o, const std::vector<std::string>& skipped)
{
    std::string unasked;
    for (const std::string& name : skipped)
        if (!AskedToSkip(o, name))
            unasked += (unasked.empty() ? "" : ", ") + name;
    if (!unasked.empty())
        std::printf("FAIL skipped without --skip: %s\n", unasked.c_str());
    return unasked.empty();
}

// Runs in this process: without --keep-going, or as a worker of a run with it.
int RunHere(const SOptions& o)
{
    std::string error;
    if (!StartHarness(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const std::vector<SFormat> formats = SelectedFormats(o, error);
    if (formats.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (o.list) {
        for (const SFormat& f : formats)
            std::printf("%s (%zu seeds, %zu recorded inputs)\n", f.name.c_str(), f.seeds.size(), f.recorded.size());
        return 0;
    }
    if (!SelfTest())
        return 2;
    if (o.worker) {
        std::string order = "@@order";
        for (const SFormat& f : formats)
            order += "\t" + f.name;
        std::printf("%s\n", order.c_str());
        SetHangReport(OnWorkerHang);
    }

    int passed = 0;
    int failed = 0;
    std::vector<std::string> skipped;
    std::vector<std::string> summary;
    bool started = o.fromFormat.empty();
    for (const SFormat& f : formats) {
        if (!started && f.name != o.fromFormat)
            continue;
        const bool resumed = !started;
        started = true;
        SetCurrentFormat(f.name);
        if (o.worker) {
            std::printf("@@at\t%s\n", f.name.c_str());
            std::fflush(stdout);
        }
        std::string reason;
        if (AskedToSkip(o, f.name))
            reason = "as asked";
        if (!reason.empty() || (f.prepare && !f.prepare(reason))) {
            if (o.worker)
                std::printf("@@skip\t%s\t%s\n", f.name.c_str(), reason.c_str());
            summary.push_back(f.name + ": skipped, " + reason);
            skipped.push_back(f.name);
            continue;
        }
        if (o.single) {
            std::string problem;
            bool accepted = false;
            const bool ok = RunCase(f, o.caseNumber, o.dump, problem, accepted);
            std::printf("%s case %llu: %s\n", f.name.c_str(), static_cast<unsigned long long>(o.caseNumber),
                        ok ? (accepted ? "ok (accepted)" : "ok (refused)") : problem.c_str());
            ok ? ++passed : ++failed;
            if (f.finish)
                f.finish();
            continue;
        }
        STally t;
        g_place.tally = t;
        g_place.spent = resumed ? o.spent : 0;
        const bool finished = RunFormat(f, o, resumed ? o.fromPosition : 0, t);
        if (o.worker) {
            if (!finished) {
                // The reader's state after a failure is unknown: the starter goes on in a fresh
                // process. Nothing of this one is cleaned up.
                PrintStop(t, 0);
                TerminateProcess(GetCurrentProcess(), 4);
            }
            std::printf("@@format\t%s\t%llu\t%llu\t%llu\t%.3f\n", f.name.c_str(), static_cast<unsigned long long>(t.done),
                        static_cast<unsigned long long>(t.failures), static_cast<unsigned long long>(t.accepted),
                        t.seconds);
            std::fflush(stdout);
            continue;
        }
        // This process ends through its statics' destructors (a worker ends without them).
        if (f.finish)
            f.finish();
        summary.push_back(SummaryLine(f.name, t));
        t.failures ? ++failed : ++passed;
        if (!finished)
            break;
    }
    if (o.worker) {
        std::printf("@@end\n");
        std::fflush(stdout);
        // The report is complete. The game singletons the formats fed keep whatever the mutated
        // inputs left in them, and their teardown at exit is not part of any case: the worker
        // ends here without running it, so that a teardown fault cannot hold up its starter.
        std::_Exit(0);
    }
    for (const std::string& s : summary)
        std::printf("%s\n", s.c_str());
    if (!skipped.empty())
        std::printf("%d passed, %d failed (%zu formats, %zu skipped)\n", passed, failed, formats.size(), skipped.size());
    else
        std::printf("%d passed, %d failed (%zu formats)\n", passed, failed, formats.size());
    const bool skipsAsked = ReportSkips(o, skipped);
    return failed || !skipsAsked ? 1 : 0;
}

// ---- the run with --keep-going: workers in fresh processes -------------------------------------

// Starts this program with the arguments and hands each line of its output to onLine. False
// when it cannot be started.
template <class F>
bool RunWorker(const std::string& arguments, F onLine, DWORD& exitCode)
{
    char self[MAX_PATH];
    if (!GetModuleFileNameA(nullptr, self, MAX_PATH))
        return false;
    std::string command = std::string("\"") + self + "\" " + arguments;
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0))
        return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE errorOut = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &errorOut, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = writeEnd;
    si.hStdError = errorOut ? errorOut : writeEnd;
    PROCESS_INFORMATION pi = {};
    // A start can fail for a moment while many processes start at once: try a few times.
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0)
            Sleep(500);
        started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
        if (!started)
            std::fprintf(stderr, "starting a worker failed (error %lu)\n", GetLastError());
    }
    CloseHandle(writeEnd);
    if (errorOut)
        CloseHandle(errorOut);
    if (!started) {
        CloseHandle(readEnd);
        return false;
    }
    std::string pending;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        pending.append(buffer, got);
        size_t at;
        while ((at = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, at);
            pending.erase(0, at + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            onLine(line);
        }
    }
    if (!pending.empty())
        onLine(pending);
    CloseHandle(readEnd);
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &exitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return true;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

int RunWithWorkers(const SOptions& o)
{
    // The worker gets its arguments from here alone.
    SetEnvironmentVariableA("CALYXO_ROBUST_ARGS", nullptr);
    char base[400];
    std::snprintf(base, sizeof base, "--worker --keep-going --format \"%s\" --cases %llu --first %llu --seconds %.3f%s%s%s",
                  o.format.c_str(), static_cast<unsigned long long>(o.cases), static_cast<unsigned long long>(o.first),
                  o.seconds, o.dump ? " --dump" : "", o.seedsOnly ? " --seeds-only" : "", o.planted ? " --planted" : "");
    std::string fixed = base;
    if (o.caseLimitMs)
        fixed += " --case-limit-ms " + std::to_string(o.caseLimitMs);
    for (const std::string& name : o.skip)
        fixed += " --skip \"" + name + "\"";

    std::vector<std::string> order;
    std::map<std::string, STally> tallies;
    std::map<std::string, std::string> skips;
    std::vector<std::string> failLines;   // with --planted: every FAIL and HANG line
    std::string resumeFormat;
    uint64_t resumePosition = 0;
    double resumeSpent = 0;
    int workers = 0;
    for (;;) {
        std::string arguments = fixed;
        if (!resumeFormat.empty()) {
            char more[200];
            std::snprintf(more, sizeof more, " --from-format \"%s\" --from-position %llu --spent %.3f",
                          resumeFormat.c_str(), static_cast<unsigned long long>(resumePosition), resumeSpent);
            arguments += more;
        }
        std::string current;
        bool stopped = false;
        bool ended = false;
        DWORD code = 0;
        ++workers;
        const bool ran = RunWorker(arguments, [&](const std::string& line) {
            if (line.compare(0, 2, "@@") != 0) {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
                if (o.planted && (line.compare(0, 5, "FAIL ") == 0 || line.compare(0, 5, "HANG ") == 0))
                    failLines.push_back(line);
                return;
            }
            const std::vector<std::string> w = Fields(line);
            if (w[0] == "@@order" && order.empty()) {
                order.assign(w.begin() + 1, w.end());
            } else if (w[0] == "@@at" && w.size() >= 2) {
                current = w[1];
            } else if (w[0] == "@@skip" && w.size() >= 3) {
                skips[w[1]] = w[2];
            } else if ((w[0] == "@@format" && w.size() >= 6) || (w[0] == "@@stop" && w.size() >= 7)) {
                const size_t k = w[0] == "@@stop" ? 3 : 2;
                STally& t = tallies[w[1]];
                t.done += std::strtoull(w[k].c_str(), nullptr, 10);
                t.failures += std::strtoull(w[k + 1].c_str(), nullptr, 10);
                t.accepted += std::strtoull(w[k + 2].c_str(), nullptr, 10);
                const double seconds = std::atof(w[k + 3].c_str());
                t.seconds += seconds;
                if (w[0] == "@@stop") {
                    stopped = true;
                    resumeSpent = (resumeFormat == w[1] ? resumeSpent : 0) + seconds;
                    resumeFormat = w[1];
                    resumePosition = std::strtoull(w[2].c_str(), nullptr, 10) + 1;
                }
            } else if (w[0] == "@@end") {
                ended = true;
            }
        }, code);
        if (!ran) {
            std::fprintf(stderr, "cannot start a worker process\n");
            return 2;
        }
        if (stopped)
            continue;
        if (ended)
            break;
        if (code == 2 && current.empty()) {
            // The worker could not set itself up (its message went to the standard error).
            return 2;
        }
        // Ended outside any case (in a format's set-up, or between cases): counted against the
        // format it was in, and the run goes on with the next one.
        std::printf("FAIL %s: the worker process ended with code 0x%08lX outside a case\n",
                    current.empty() ? "?" : current.c_str(), static_cast<unsigned long>(code));
        std::fflush(stdout);
        if (current.empty())
            return 2;
        ++tallies[current].failures;
        size_t at = 0;
        while (at < order.size() && order[at] != current)
            ++at;
        if (at + 1 >= order.size())
            break;
        resumeFormat = order[at + 1];
        resumePosition = 0;
        resumeSpent = 0;
    }

    int passed = 0;
    int failed = 0;
    std::vector<std::string> skipped;
    for (const std::string& name : order) {
        if (skips.count(name)) {
            std::printf("%s: skipped, %s\n", name.c_str(), skips[name].c_str());
            skipped.push_back(name);
            continue;
        }
        const STally& t = tallies[name];
        std::printf("%s\n", SummaryLine(name, t).c_str());
        t.failures ? ++failed : ++passed;
    }
    std::printf("%d passed, %d failed (%zu formats%s%s; %d processes)\n", passed, failed, order.size(),
                skipped.empty() ? "" : ", skipped: ", skipped.empty() ? "" : std::to_string(skipped.size()).c_str(),
                workers);
    const bool skipsAsked = ReportSkips(o, skipped);

    if (!o.planted)
        return failed || !skipsAsked ? 1 : 0;

    // The planted readers fault on known cases: each must be reported once, with its kind, and
    // nothing else may fail (a fault left behind would fail the cases after it).
    size_t expected = 0;
    bool good = true;
    for (const std::string& name : order)
        for (uint64_t c = o.first; c < o.first + o.cases && !o.seedsOnly; ++c) {
            if (!PlantedFaultAt(c))
                continue;
            ++expected;
            const std::string head = "FAIL " + name + " case " + std::to_string(c) + ": ";
            int found = 0;
            for (const std::string& r : failLines)
                if (r.compare(0, head.size(), head) == 0) {
                    ++found;
                    for (const std::string& part : PlantedReport(name))
                        if (r.find(part) == std::string::npos) {
                            std::printf("planted: the report of %s case %llu does not say \"%s\"\n", name.c_str(),
                                        static_cast<unsigned long long>(c), part.c_str());
                            good = false;
                        }
                }
            if (found != 1) {
                std::printf("planted: %s case %llu reported %d times\n", name.c_str(),
                            static_cast<unsigned long long>(c), found);
                good = false;
            }
        }
    if (failLines.size() != expected) {
        std::printf("planted: %zu failures reported, %zu planted\n", failLines.size(), expected);
        good = false;
    }
    std::printf("planted: %s\n", good ? "every planted fault reported once, nothing else failed" : "FAILED");
    return good && expected > 0 && skipsAsked ? 0 : 1;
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
    if (options.caseLimitMs)
        SetCaseLimitMs(options.caseLimitMs);
    // Faults are reported by the handler, not by a dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // The planted faults are there to be reported once each and the run to go on.
    if (options.planted)
        options.keepGoing = true;
    if (options.keepGoing && !options.worker && !options.single && !options.list)
        return RunWithWorkers(options);
    return RunHere(options);
}
