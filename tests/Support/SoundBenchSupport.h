// Pieces shared by the sound bench programs: the sample sounds written to a temporary data
// folder, and plain vorbisfile callbacks over unscrambled Ogg bytes in memory for comparison.
#pragma once

#include "tools/DataBuilder/Sound/SampleSounds.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <vorbis/vorbisfile.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Writes the sample sounds into a fresh folder under the temporary folder, named from prefix and
// the process id. Prints the writer's error and returns false when it fails.
inline bool WriteSampleSoundFolder(const std::wstring& prefix, std::filesystem::path& root)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    root = std::filesystem::path(temp) / (prefix + std::to_wstring(GetCurrentProcessId()));
    tools::CDataFolderWriter writer(root.string());
    tools::AddSampleSounds(writer);
    std::string error;
    if (!writer.Finish(error)) {
        std::fprintf(stderr, "sample data: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Plain vorbisfile over unscrambled Ogg bytes in memory.
struct PlainMemory {
    const std::vector<uint8_t>* bytes;
    size_t pos;
};

inline size_t PlainRead(void* dst, size_t size, size_t count, void* src)
{
    auto* m = static_cast<PlainMemory*>(src);
    size_t n = size * count;
    const size_t left = m->bytes->size() - m->pos;
    if (n > left)
        n = left;
    std::memcpy(dst, m->bytes->data() + m->pos, n);
    m->pos += n;
    return size ? n / size : 0;
}

inline int PlainSeek(void* src, ogg_int64_t offset, int whence)
{
    auto* m = static_cast<PlainMemory*>(src);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(m->pos) : ogg_int64_t(m->bytes->size());
    const ogg_int64_t p = base + offset;
    if (p < 0 || p > ogg_int64_t(m->bytes->size()))
        return -1;
    m->pos = size_t(p);
    return 0;
}

inline long PlainTell(void* src)
{
    return long(static_cast<PlainMemory*>(src)->pos);
}

inline int PlainClose(void*)
{
    return 0;
}

} // namespace testing_support
