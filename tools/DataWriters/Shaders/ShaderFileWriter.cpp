/*
 * Turns one shader description into a single little-endian byte image. The body is appended
 * section by section behind a zeroed 176-byte gap, while a layout record collects the file offsets
 * of the sections. The header is built last from the description's counts and those offsets, then
 * copied into the gap. Tables that point at later data go out with zeros first and are patched
 * once that data has its place, so the order of the appends is the order of the file.
 */
#include "tools/DataWriters/Shaders/ShaderFileWriter.h"

namespace tools {

namespace {

void Put8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Shifting out the low byte first fixes the stored order whatever machine runs the tool:
// 0x11223344 becomes 44 33 22 11.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Align4(std::vector<uint8_t>& out)
{
    while (out.size() % 4)
        out.push_back(0);
}

// Gives the offset the next append will land at, so it must be read before a section is written,
// not after.
uint32_t Here(const std::vector<uint8_t>& out) { return static_cast<uint32_t>(out.size()); }

} // namespace

// The sum wraps modulo 2^32. "AB" gives 65 x 27 + 66 = 1821, and an empty name gives 0. The casts
// force each character to a signed byte on compilers where char is unsigned, so 0xFF counts as -1
// everywhere.
uint32_t ShaderFileNameHash(const std::string& name)
{
    uint32_t h = 0;
    for (char c : name)
        h = h * 27u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
    return h;
}

// Changes bytes in place and leaves the size alone, so offsets taken earlier stay valid. All four
// bytes from offset on must already exist.
void PatchShaderFileU32(std::vector<uint8_t>& file, uint32_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PatchShaderFileU16(std::vector<uint8_t>& file, uint32_t offset, uint16_t value)
{
    file[offset] = static_cast<uint8_t>(value);
    file[offset + 1] = static_cast<uint8_t>(value >> 8);
}

std::vector<uint8_t> WriteShaderFile(const S_SHADER_WRITER_DESC& d, S_SHADER_WRITER_LAYOUT* layoutOut)
{
    S_SHADER_WRITER_LAYOUT layout;
    // Room for the header, which can't be filled until the offsets and the total size are known.
    // Since the first section starts at 176 or later, offset 0 is free to mean an absent section.
    std::vector<uint8_t> out(176, 0);

    // Parameter-set tables, each entry's words in order.
    if (!d.lightingSets.empty()) {
        layout.aSetOffset[0] = Here(out);
        for (const auto& e : d.lightingSets)
            for (uint32_t w : e)
                Put32(out, w); // 12 words: flags, four light counts, main kind, fog mode, fog variant, shadow, two values, spare
    }
    if (!d.set1.empty()) {
        layout.aSetOffset[1] = Here(out);
        for (uint32_t v : d.set1)
            Put32(out, v); // one word
    }
    if (!d.skinningSets.empty()) {
        layout.aSetOffset[2] = Here(out);
        for (const auto& e : d.skinningSets)
            for (uint32_t w : e)
                Put32(out, w); // flags, weights, bones, influences
    }
    if (!d.materialSets.empty()) {
        layout.aSetOffset[3] = Here(out);
        for (const auto& e : d.materialSets) {
            Put32(out, e[0]); // +0 flags
            Put32(out, e[1]); // +4 source mask
        }
    }
    if (!d.stageSets.empty()) {
        layout.aSetOffset[4] = Here(out);
        for (const auto& e : d.stageSets) {
            Put32(out, e.nFlags);      // +0
            Put32(out, e.nStageCount); // +4
            // All eight pairs go out whatever nStageCount says, which gives each entry a fixed
            // size of 4 + 4 + 8 x 4 = 40 bytes.
            for (const auto& op : e.ops) {
                Put16(out, static_cast<uint16_t>(op[0])); // colour operation
                Put16(out, static_cast<uint16_t>(op[1])); // alpha operation
            }
        }
    }
    if (!d.set5.empty()) {
        layout.aSetOffset[5] = Here(out);
        for (const auto& e : d.set5) {
            // The casts keep the bit pattern of the signed values, so -1 is stored as 0xFF.
            Put8(out, static_cast<uint8_t>(e[0]));
            Put8(out, static_cast<uint8_t>(e[1]));
            Put8(out, static_cast<uint8_t>(e[2]));
            Put8(out, 0); // fourth byte not read
        }
    }
    // Sets are packed at exactly nConstSetSize bytes each: a shorter one is filled up with zeros,
    // a longer one is cut. Padding comes after the last set, not between sets, so three sets of 6
    // bytes take 18 bytes and then 2 of padding. With a set size of 0 the offset stays 0, though
    // the header still carries the set count.
    if (!d.constSets.empty() && d.nConstSetSize) {
        layout.nConstSetOffset = Here(out);
        for (const auto& c : d.constSets)
            for (uint32_t i = 0; i < d.nConstSetSize; ++i)
                Put8(out, i < c.size() ? c[i] : 0);
        Align4(out);
    }

    // Pass table; the sampler-table offsets are filled in once the tables are placed.
    if (!d.passes.empty())
        layout.nPassTableOffset = Here(out);
    // Kept apart from the layout field because the patch loop below needs the start of the table.
    // With no passes it merely marks the current end and isn't used for patching.
    const uint32_t passAt = Here(out);
    for (const auto& p : d.passes) {
        Put16(out, static_cast<uint16_t>(p.nVertexProgram)); // +0
        Put16(out, static_cast<uint16_t>(p.nPixelProgram));  // +2
        Put32(out, 0);                                       // +4 sampler table offset
    }
    for (const auto& t : d.samplerTables) {
        layout.samplerTableOffsets.push_back(Here(out));
        Put16(out, static_cast<uint16_t>(t.records.size())); // +0 count
        Put16(out, t.nExtraStages);                          // +2 extra stages
        for (const auto& r : t.records) {
            Put16(out, static_cast<uint16_t>(r.nSlotA));
            Put16(out, static_cast<uint16_t>(r.nSlotB));
            Put16(out, static_cast<uint16_t>(r.nRelativeStage));
            Put16(out, static_cast<uint16_t>(r.nCoordSlot));
        }
    }
    // The sampler tables lie behind the passes, so their offsets are known only now. Each pass
    // takes 8 bytes with the offset in its second word: for pass 2 that is passAt + 16 + 4.
    // Several passes may share a table, and an index past the last table stores 0.
    for (size_t i = 0; i < d.passes.size(); ++i) {
        const uint32_t t = d.passes[i].nSamplerTable;
        PatchShaderFileU32(out, passAt + static_cast<uint32_t>(8 * i) + 4,
                           t < layout.samplerTableOffsets.size() ? layout.samplerTableOffsets[t] : 0);
    }

    // Program tables, then the code of every program.
    if (!d.vertexPrograms.empty()) {
        layout.nVertexTableOffset = Here(out);
        // Both program tables are reserved before any code is appended, which keeps them next to
        // each other. An entry is 8 bytes, of which the loops below fill the first four; the rest
        // stays 0.
        out.resize(out.size() + 8 * d.vertexPrograms.size(), 0);
    }
    if (!d.pixelPrograms.empty()) {
        layout.nPixelTableOffset = Here(out);
        out.resize(out.size() + 8 * d.pixelPrograms.size(), 0);
    }
    for (size_t i = 0; i < d.vertexPrograms.size(); ++i) {
        // The patch doesn't change the size, so the offset stored is exactly where the first token
        // goes. A program without tokens gets the same offset as whatever follows it.
        layout.vertexCodeOffsets.push_back(Here(out));
        PatchShaderFileU32(out, layout.nVertexTableOffset + static_cast<uint32_t>(8 * i), Here(out)); // code offset
        for (uint32_t t : d.vertexPrograms[i])
            Put32(out, t);
    }
    for (size_t i = 0; i < d.pixelPrograms.size(); ++i) {
        layout.pixelCodeOffsets.push_back(Here(out));
        PatchShaderFileU32(out, layout.nPixelTableOffset + static_cast<uint32_t>(8 * i), Here(out));
        for (uint32_t t : d.pixelPrograms[i])
            Put32(out, t);
    }

    // Accessory offsets count from the offset table itself.
    if (!d.accessories.empty()) {
        layout.nAccessoryTableOffset = Here(out);
        // With two accessories the table takes 8 bytes, so the first entry's stored offset is 8.
        // The layout keeps plain file offsets instead.
        out.resize(out.size() + 4 * d.accessories.size(), 0);
        for (size_t i = 0; i < d.accessories.size(); ++i) {
            const auto& a = d.accessories[i];
            layout.accessoryOffsets.push_back(Here(out));
            PatchShaderFileU32(out, layout.nAccessoryTableOffset + static_cast<uint32_t>(4 * i),
                               Here(out) - layout.nAccessoryTableOffset);
            Put32(out, ShaderFileNameHash(a.name));                  // +0 name hash
            Put8(out, a.nFlags);                                     // +4 flags
            Put8(out, 0);                                            // +5 .. +7 not read
            Put8(out, 0);
            Put8(out, 0);
            Put32(out, static_cast<uint32_t>(a.records.size() / 8)); // +8 k
            // Only whole 8-byte records are written, matching the count before them: 20 bytes give
            // k = 2 and 16 bytes, and the last 4 are dropped.
            for (size_t b = 0; b < (a.records.size() / 8) * 8; ++b)
                Put8(out, a.records[b]);                             // +12 k x 8 bytes
            for (char c : a.name)
                Put8(out, static_cast<uint8_t>(c));
            Put8(out, 0);                                            // name terminator
            // The name has any length, so the entry is padded for the next one: k = 1 with a
            // four-letter name takes 12 + 8 + 5 = 25 bytes, padded to 28.
            Align4(out);
        }
    }
    layout.nTotalSize = Here(out);

    // Header.
    std::vector<uint8_t> h;
    // The fields are appended in sequence, so each one's position depends on the sizes before it.
    // Adding or widening a field shifts all later ones unless the padding absorbs it.
    h.reserve(176);
    h.insert(h.end(), {'L', 'H', 'S', 'K'});                       // +0 magic
    h.insert(h.end(), d.version.begin(), d.version.end());          // +4 version
    Put32(h, layout.nTotalSize);                                    // +8 total size
    h.resize(52, 0);                                                // +12 not read
    Put32(h, d.nVertexProfile);                                     // +52
    Put32(h, d.nPixelProfile);                                      // +56
    // Taken from the description as given, not worked out from the pass list; the caller keeps the
    // two in step.
    Put32(h, d.nPassCount);                                         // +60 P
    Put32(h, static_cast<uint32_t>(d.nRowMask));                    // +64 control-row mask
    Put32(h, static_cast<uint32_t>(d.nRowMask >> 32));
    Put32(h, static_cast<uint32_t>(d.lightingSets.size()));         // +72 N0
    Put32(h, static_cast<uint32_t>(d.set1.size()));                 // +76 N1
    Put32(h, static_cast<uint32_t>(d.skinningSets.size()));         // +80 N2
    Put32(h, static_cast<uint32_t>(d.materialSets.size()));         // +84 N3
    Put32(h, static_cast<uint32_t>(d.stageSets.size()));            // +88 N4
    Put32(h, static_cast<uint32_t>(d.set5.size()));                 // +92 N5
    Put32(h, static_cast<uint32_t>(d.constSets.size()));            // +96 NC
    Put32(h, d.nConstSetSize);                                      // +100 S
    Put32(h, static_cast<uint32_t>(d.vertexPrograms.size()));       // +104
    Put32(h, static_cast<uint32_t>(d.pixelPrograms.size()));        // +108
    Put32(h, static_cast<uint32_t>(d.accessories.size()));          // +112
    Put16(h, d.nExtraStages);                                       // +116
    Put16(h, 0);                                                    // +118
    for (uint32_t o : layout.aSetOffset)
        Put32(h, o);                                                // +120 .. +140
    Put32(h, layout.nConstSetOffset);                               // +144
    Put32(h, layout.nPassTableOffset);                              // +148
    Put32(h, layout.nVertexTableOffset);                            // +152
    Put32(h, layout.nPixelTableOffset);                             // +156
    Put32(h, layout.nAccessoryTableOffset);                         // +160
    h.resize(176, 0);                                               // +164 not read
    std::copy(h.begin(), h.end(), out.begin());

    if (layoutOut)
        *layoutOut = layout;
    return out;
}

} // namespace tools
