#pragma once
// A byte image built front to back whose records refer to each other by label: a field can
// hold a label's file offset (unsigned, from the image start) or its signed offset relative to
// the field itself, resolved when the image is finished. Effect files and the particle-system
// images inside them are built on it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class CEffectImageBuilder {
public:
    size_t Size() const { return m_Bytes.size(); }
    // Names the current end of the image.
    void Label(const std::string& name);
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v);
    void Floats(const float* v, size_t n);
    void Bytes(const void* p, size_t n);
    void Bytes(const std::vector<uint8_t>& b) { Bytes(b.data(), b.size()); }
    // A 32-bit field holding the label's offset from the image start.
    void FileOffsetTo(const std::string& label);
    // A 32-bit field holding (label position - field position), signed.
    void RelativeOffsetTo(const std::string& label);
    // Overwrites the 32-bit word at an offset already written.
    void PatchU32(size_t at, uint32_t v);
    // The offset a label names; false when there is no such label.
    bool FindLabel(const std::string& name, size_t* at) const;
    // The image with every reference resolved; empty when a label is missing.
    std::vector<uint8_t> Finish() const;

private:
    struct SFixup {
        size_t at;
        std::string label;
        bool relative;
    };
    std::vector<uint8_t> m_Bytes;
    std::vector<std::pair<std::string, size_t>> m_Labels;
    std::vector<SFixup> m_Fixups;
};

} // namespace tools
