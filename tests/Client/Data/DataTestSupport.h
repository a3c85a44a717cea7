/*
 * Gives tests a private folder that lives as long as its CTempFolder object, a way to put bytes
 * into files there, and repeatable filler data to compare against.
 */
#pragma once
// Helpers shared by the data-file tests: a temporary program folder and file writes.
#include "tools/DataWriters/DataFileWriters.h"

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace datatest {

// A fresh, empty folder under the temp folder, removed again at the end of the test.
class CTempFolder {
public:
    CTempFolder()
    {
        wchar_t base[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, base);
        static int s_counter = 0;
        // The process id keeps test programs running side by side apart, and the counter keeps
        // folders within one process apart, as in calyxo_data_4120_1. A leftover folder of the
        // same name is deleted below before use.
        m_Path = std::filesystem::path(base)
                 / (L"calyxo_data_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++s_counter));
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
        std::filesystem::create_directories(m_Path, ec);
    }
    ~CTempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    // A copy would own the same folder, and whichever object died first would delete it under the
    // other.
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    std::wstring Wide() const { return m_Path.wstring(); }
    std::string Narrow() const { return m_Path.string(); }
    std::wstring File(const std::wstring& relative) const { return (m_Path / relative).wstring(); }

private:
    std::filesystem::path m_Path;
};

inline void WriteFile(const std::filesystem::path& path, const tools::Bytes& bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline tools::Bytes Pattern(std::size_t size, std::uint32_t seed)
{
    tools::Bytes bytes(size);
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < size; ++i) {
        // The top byte is taken because the low bits of such a generator repeat quickly; bit 0
        // merely alternates. Equal size and seed give equal bytes.
        x = x * 1664525u + 1013904223u;
        bytes[i] = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}

} // namespace datatest
