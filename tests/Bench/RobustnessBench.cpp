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
// cannot be taken back). The harness is in Robustness/RobustnessHarness.cpp, the formats in
// Robustness/*Formats.cpp.
#include "Robustness/RobustnessFormats.h"
#include "Robustness/RobustnessHarness.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
};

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
            SetCaseLimitMs(static_cast<uint32_t>(std::strtoul(v, nullptr, 10)));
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
    std::string error;
    if (!StartHarness(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const std::vector<SFormat> formats = AllFormats();
    if (options.list) {
        for (const SFormat& f : formats)
            std::printf("%s (%zu seeds)\n", f.name.c_str(), f.seeds.size());
        return 0;
    }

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
        SetCurrentFormat(f.name);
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
