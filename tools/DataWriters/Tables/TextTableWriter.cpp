#include "tools/DataWriters/Tables/TextTableWriter.h"

#include "Client/Data/Formats/UITableScrambler.h"
#include "Client/Data/Formats/UITextTable.h" // the program's four table stamps

#include <cstring>

namespace tools {

namespace {

// Header flag bit 0: the three arrays are scrambled, each as a run of its own.
constexpr uint32_t kFlagScrambled = 0x1;
// Version from which a 16-byte stamp follows the 32-byte header; 0xFFFF has none.
constexpr uint32_t kStampedVersion = 0x10000;
constexpr uint32_t kUnstampedVersion = 0xFFFF;

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

} // namespace

std::vector<uint8_t> WriteTextTable(const TextTableSpec& spec)
{
    std::vector<uint8_t> data;
    std::vector<uint32_t> offsets;
    for (const std::u16string& s : spec.strings) {
        offsets.push_back(static_cast<uint32_t>(data.size()));
        for (char16_t c : s)
            PutU16(data, static_cast<uint16_t>(c));
        PutU16(data, 0);
    }
    std::vector<uint8_t> out;
    PutU32(out, 0);                                                   // +0 unused
    PutU32(out, static_cast<uint32_t>(spec.entries.size()));          // +4 N index entries
    PutU32(out, static_cast<uint32_t>(spec.strings.size()));          // +8 M strings
    PutU32(out, static_cast<uint32_t>(data.size()));                  // +12 S string bytes
    PutU32(out, spec.scrambled ? kFlagScrambled : 0);                 // +16 flags
    PutU32(out, 0);                                                   // +20 unused
    PutU32(out, spec.stamped ? kStampedVersion : kUnstampedVersion);  // +24 version
    PutU32(out, 0);                                                   // +28 unused
    if (spec.stamped) {
        for (uint32_t w : spec.stamp)                                 // +32 four stamp words
            PutU32(out, w);
    }
    // Then (from 32 or 48) N entries {u16 string number, u16 parameter}, M u32 offsets into the
    // string data, and the string data itself.
    const size_t entriesAt = out.size();
    for (const TextTableEntry& e : spec.entries) {
        PutU16(out, e.stringNumber);
        PutU16(out, e.param);
    }
    const size_t offsetsAt = out.size();
    for (uint32_t o : offsets)
        PutU32(out, o);
    const size_t dataAt = out.size();
    out.insert(out.end(), data.begin(), data.end());
    if (spec.scrambled) {
        ScrambleUITable(out.data() + entriesAt, offsetsAt - entriesAt);
        ScrambleUITable(out.data() + offsetsAt, dataAt - offsetsAt);
        ScrambleUITable(out.data() + dataAt, data.size());
    }
    return out;
}

TextTableSpec MakeTextTableSpec(int table, const std::vector<std::u16string>& texts)
{
    TextTableSpec spec;
    spec.strings = texts;
    for (size_t i = 0; i < texts.size(); ++i)
        spec.entries.push_back(TextTableEntry{static_cast<uint16_t>(i), 0});
    if (table >= 1 && table <= 4)
        std::memcpy(spec.stamp, texttable::kStamps[table - 1], sizeof(spec.stamp));
    return spec;
}

std::vector<uint8_t> WriteTextIndex(const std::vector<TextIndexRecord>& records)
{
    std::vector<uint8_t> out;
    // 12-byte records: +0 int32 message id, +4 int32 text number, +8 int32 kind.
    for (const TextIndexRecord& r : records) {
        PutU32(out, static_cast<uint32_t>(r.messageId));
        PutU32(out, static_cast<uint32_t>(r.textNumber));
        PutU32(out, static_cast<uint32_t>(r.kind));
    }
    PutU32(out, 0xFFFFFFFFu);
    PutU32(out, 0);
    PutU32(out, 0);
    return out;
}

} // namespace tools
