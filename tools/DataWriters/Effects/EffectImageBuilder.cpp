/*
 * Grows a byte vector while keeping two side lists: labels with their offsets, and fixups for
 * fields that refer to them. A reference is emitted as a zero word, so its label may be set before
 * or after it. Finish resolves the fixups on a copy, leaving the builder itself unchanged.
 */
#include "tools/DataWriters/Effects/EffectImageBuilder.h"

#include <algorithm>
#include <cstring>

namespace tools {

void CEffectImageBuilder::Label(const std::string& name)
{
    m_Labels.emplace_back(name, m_Bytes.size());
}

// Stores the low byte first on any host: 0x2C becomes 2C 00 00 00.
void CEffectImageBuilder::U32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void CEffectImageBuilder::F32(float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
}

void CEffectImageBuilder::Floats(const float* v, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        F32(v[i]);
}

void CEffectImageBuilder::Bytes(const void* p, size_t n)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    m_Bytes.insert(m_Bytes.end(), b, b + n);
}

void CEffectImageBuilder::FileOffsetTo(const std::string& label)
{
    m_Fixups.push_back({m_Bytes.size(), label, false});
    U32(0);
}

void CEffectImageBuilder::RelativeOffsetTo(const std::string& label)
{
    m_Fixups.push_back({m_Bytes.size(), label, true});
    U32(0);
}

// The word must already exist in full; at() throws std::out_of_range past the end instead of
// growing the image.
void CEffectImageBuilder::PatchU32(size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_Bytes.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

bool CEffectImageBuilder::FindLabel(const std::string& name, size_t* at) const
{
    for (const auto& l : m_Labels)
        if (l.first == name) {
            *at = l.second;
            return true;
        }
    return false;
}

std::vector<uint8_t> CEffectImageBuilder::Finish() const
{
    std::vector<uint8_t> out = m_Bytes;
    for (const SFixup& f : m_Fixups) {
        // When a name was set twice, the first label wins, as in FindLabel.
        const auto it = std::find_if(m_Labels.begin(), m_Labels.end(),
                                     [&](const std::pair<std::string, size_t>& l) { return l.first == f.label; });
        if (it == m_Labels.end())
            return {};
        // A label at 100 seen from a field at 120 gives -20, stored as 0xFFFFFFEC; the plain file
        // offset would be 100.
        const uint32_t v = f.relative ? static_cast<uint32_t>(int64_t(it->second) - int64_t(f.at))
                                      : static_cast<uint32_t>(it->second);
        for (int i = 0; i < 4; ++i)
            out[f.at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    return out;
}

} // namespace tools
