#pragma once
// Loose-file map: file id -> path of a loose file, filled from descriptor files ("*.dat").
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

class CLooseFileMap {
public:
    // Enumerates folder\*.extension (every file when extension is empty or null) and adds each
    // descriptor; the first failing one ends the scan. True when every descriptor was read.
    bool ScanFolder(const wchar_t* folder, const wchar_t* extension, bool compact, bool clear, int* error);
    // 2 when the file cannot be opened, else AddDescriptor's code.
    int AddDescriptorFile(const wchar_t* path, bool compact);
    // Parses one descriptor (the whole file's bytes); returns a code 0..6.
    int AddDescriptor(const std::uint8_t* bytes, std::size_t size, bool compact);

    void Clear() { m_Paths.clear(); }
    // The path relative to the program folder ('/' between the two names), or null.
    const std::string* Find(std::uint32_t id) const;
    std::size_t GetCount() const { return m_Paths.size(); }
    const std::unordered_map<std::uint32_t, std::string>& GetPaths() const { return m_Paths; }

private:
    std::unordered_map<std::uint32_t, std::string> m_Paths;
};
