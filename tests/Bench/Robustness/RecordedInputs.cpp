#include "RecordedInputs.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace robust {

namespace {

bool ReadWhole(const std::string& path, Bytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bytes.clear();
    uint8_t buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// "<format>-<case>" into its parts; false when it is not of that form.
bool SplitCase(const std::string& stem, std::string& format, uint64_t& caseNumber)
{
    const size_t dash = stem.rfind('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == stem.size())
        return false;
    for (size_t i = dash + 1; i < stem.size(); ++i)
        if (stem[i] < '0' || stem[i] > '9')
            return false;
    format = stem.substr(0, dash);
    caseNumber = std::strtoull(stem.c_str() + dash + 1, nullptr, 10);
    return true;
}

} // namespace

bool AddRecordedInputs(std::vector<SFormat>& formats, const std::string& folder, std::string& error)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "/*.bin").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        // A folder without inputs is no error; a missing folder is (the run would lose them).
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return true;
        error = "cannot list the recorded inputs in " + folder;
        return false;
    }
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    // The order of a folder listing is the file system's; the runner's is the names'.
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        const std::string stem = name.substr(0, name.size() - 4);
        std::string format;
        uint64_t caseNumber = 0;
        bool isCase = false;
        bool valid = false;
        if (StartsWith(stem, "exit-")) {
            uint64_t number = 0;
            valid = SplitCase(stem.substr(5), format, number);
        } else if (StartsWith(stem, "runner-")) {
            isCase = SplitCase(stem.substr(7), format, caseNumber);
        } else if (StartsWith(stem, "handled-")) {
            // A well-formed record whose handling broke: it may be accepted, with its case's variant.
            isCase = SplitCase(stem.substr(8), format, caseNumber);
            valid = isCase;
        } else if (StartsWith(stem, "program-")) {
            isCase = SplitCase(stem, format, caseNumber);
        } else if (StartsWith(stem, "found-")) {
            // An input found another way (a fault's own bytes), to the format named.
            SplitCase(stem.substr(6), format, caseNumber);
        } else if (StartsWith(stem, "crash-effect-") || StartsWith(stem, "repro-effect-") ||
                   StartsWith(stem, "slow-effect-")) {
            format = "sampleeffect";
        }
        const auto f = std::find_if(formats.begin(), formats.end(),
                                    [&](const SFormat& x) { return x.name == format; });
        if (format.empty() || f == formats.end()) {
            error = "recorded input " + name + " names no format";
            return false;
        }
        SRecordedInput input;
        input.name = name;
        // Whole effect files run as they were found: 30 updates of 1/30 s (the format's mode 1).
        input.variant = isCase || valid || StartsWith(stem, "found-") ? 0 : 1;
        input.valid = valid;
        if (!ReadWhole(folder + "/" + name, input.bytes)) {
            error = "cannot read " + folder + "/" + name;
            return false;
        }
        // A runner case gets the variant its reader had in that case; the runner's cases are
        // fixed, so the case made again gives the file's bytes.
        if (isCase && !f->seeds.empty()) {
            const Bytes again = MakeCase(*f, caseNumber, input.variant, nullptr);
            if (again != input.bytes)
                std::printf("note: %s differs from %s case %llu as the runner makes it now\n", name.c_str(),
                            format.c_str(), static_cast<unsigned long long>(caseNumber));
        }
        f->recorded.push_back(std::move(input));
    }
    return true;
}

} // namespace robust
