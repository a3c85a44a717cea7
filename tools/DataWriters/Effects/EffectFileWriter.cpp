/*
 * Turns plain effect descriptions into the bytes of an XF1G file by filling one
 * CEffectImageBuilder front to back. The container table goes out as label references before any
 * container is written; each container then names its own start, and the builder's Finish fills in
 * the offsets. The total size is patched in last, once everything has been appended.
 */
#include "tools/DataWriters/Effects/EffectFileWriter.h"

#include "tools/DataWriters/Effects/EffectImageBuilder.h"

namespace tools {

// The size word counts itself: a 3-byte payload gives the word 7 and 7 bytes in all, an empty one
// the word 4.
std::vector<uint8_t> OpaqueParticleImage(const std::vector<uint8_t>& payload)
{
    CEffectImageBuilder b;
    b.U32(static_cast<uint32_t>(4 + payload.size()));
    b.Bytes(payload);
    return b.Finish();
}

std::vector<uint8_t> WriteXf1gFile(const S_XF1G_FILE& file)
{
    CEffectImageBuilder b;
    b.Bytes("XF1G", 4);                                    // 0  magic
    std::string version = file.version;
    // Keeps the field at four bytes: "41" becomes "4100", and a longer string is cut.
    version.resize(4, '0');
    b.Bytes(version.data(), 4);                            // 4  version
    b.U32(0);                                              // 8  size, patched at the end
    b.U32(static_cast<uint32_t>(file.containers.size())); // 12 container count
    // These label names must match those set in the next loop, or Finish returns an empty image.
    // With two containers the table ends at 24, so the first offset is 24.
    for (size_t c = 0; c < file.containers.size(); ++c)   // 16 container table
        b.FileOffsetTo("container" + std::to_string(c));
    for (size_t c = 0; c < file.containers.size(); ++c) {
        const S_XF1G_CONTAINER& con = file.containers[c];
        b.Label("container" + std::to_string(c));
        b.Floats(con.afMatrix, 16);                           // +0  local matrix
        b.F32(con.fTime);                                     // +64 time
        b.F32(con.fStartDelay);                               // +68 start delay
        b.F32(con.fDuration);                                 // +72 duration
        b.U32(con.nFlags);                                    // +76 flags
        b.U32(static_cast<uint32_t>(con.elements.size()));   // +80 element count
        for (const S_XF1G_ELEMENT& e : con.elements) {        // +84 entries
            b.U32(e.nKind);
            b.Floats(e.afMatrix, 16);                         // record +0  local matrix
            b.F32(e.fTime);                                   // record +64 time
            b.F32(e.fStartDelay);                             // record +68 start delay
            b.F32(e.fDuration);                               // record +72 duration
            b.U32(e.nFlags);                                  // record +76 flags
            // Copied without padding or a length, so the body's size alone decides where the next
            // entry starts.
            b.Bytes(e.body);                                  // record +80 the kind's bytes
        }
    }
    b.PatchU32(8, static_cast<uint32_t>(b.Size()));
    return b.Finish();
}

} // namespace tools
