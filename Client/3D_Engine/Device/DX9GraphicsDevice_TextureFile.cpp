// Textures read from "GT1G" files: header, level reduction, creation and level upload.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"

#include "Client/3D_Engine/Device/DX9GraphicsDeviceLocal.h"
#include "Client/Data/Files/InputStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qel2 {

namespace {

// More textures than this in one file is taken as a damaged count.
constexpr uint32_t kMaxTexturesPerFile = 4096;
// The extra block is read into the device pool; a larger one is refused.
constexpr uint32_t kMaxExtraBlock = 4u * 1048576u;
// No level of a loadable texture comes near this.
constexpr uint64_t kMaxLevelBytes = 0x40000000u;

// Builds the value byte by byte, low byte first, so neither the alignment of p nor the machine's
// byte order matters: 00 01 00 00 gives 256.
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// A short read counts as failure. Zero bytes succeed without touching the stream, which covers an
// empty extra block and levels whose stored size rounds down to 0.
bool ReadExact(IInputStream* s, void* dest, uint32_t n)
{
    return n == 0 || s->Read(dest, 0, n) == n;
}

bool SkipExact(IInputStream* s, uint64_t n)
{
    // The total is 64-bit but one step must fit the 32-bit count, so long skips go in pieces of at
    // most 0x10000000 bytes.
    while (n > 0) {
        const uint32_t step = static_cast<uint32_t>(std::min<uint64_t>(n, 0x10000000u));
        if (s->Skip(step) != step)
            return false;
        n -= step;
    }
    return true;
}

// Sizes are 64-bit because they are computed from file fields before being compared with
// kMaxLevelBytes: 32768 x 32768 at 4 bytes each is 4294967296, which would wrap to 0 in 32 bits.
struct S_LEVEL_LAYOUT {
    uint64_t nImageBytes; // one 2D image or cube face; for volumes the whole level
    uint64_t nRowBytes;   // file row length
    uint32_t nRows;
    uint64_t nSliceBytes; // volumes
    uint32_t nSlices;
};

// Level sizes as the file stores them.
S_LEVEL_LAYOUT LevelLayout(int type, uint32_t bits, bool compressed, uint32_t w, uint32_t h, uint32_t d)
{
    S_LEVEL_LAYOUT l = {};
    if (type == TEXTURE_VOLUME) {
        // Volume slices carry one byte per texel, a quarter of that when block-compressed.
        l.nSliceBytes = compressed ? (static_cast<uint64_t>(w) * h) / 4 : static_cast<uint64_t>(w) * h;
        l.nRowBytes = w;
        l.nRows = compressed ? std::max<uint32_t>(h / 4, 1) : h;
        l.nSlices = d;
        l.nImageBytes = l.nSliceBytes * d;
        return l;
    }
    if (compressed) {
        // One row of blocks spans four pixel rows, hence bits / 2 instead of bits / 8. At 4 bits
        // per pixel a 256 x 256 level has 64 rows of 512 bytes, 32768 in all, while a 1 x 1 level
        // comes to 2 / 4 = 0 bytes.
        l.nRowBytes = static_cast<uint64_t>(w) * (bits / 2);
        l.nImageBytes = (l.nRowBytes * h) / 4;
        l.nRows = h / 4;
    } else {
        l.nRowBytes = static_cast<uint64_t>(w) * (bits / 8);
        l.nImageBytes = l.nRowBytes * h;
        l.nRows = h;
    }
    return l;
}

// Size of an extent at the given level, never below 1: an 8 x 2 texture is 1 x 1 at level 3.
uint32_t Half(uint32_t v, uint32_t level)
{
    return std::max<uint32_t>(v >> level, 1);
}

// Reads one image (2D level or cube face) into locked memory.
bool ReadImage(IInputStream* s, const S_LEVEL_LAYOUT& l, bool compressed, uint8_t* bits, uint32_t pitch,
               uint32_t lockedRows)
{
    // This bound also makes the later casts of the size to 32 bits lossless.
    if (l.nImageBytes > kMaxLevelBytes)
        return false;
    // With no padding between rows the whole image can be read in one go.
    if (pitch == l.nRowBytes)
        return ReadExact(s, bits, static_cast<uint32_t>(l.nImageBytes));
    if (!compressed) {
        // A file row longer than the pitch would run into the next row and, on the last one, past
        // the locked memory.
        if (l.nRowBytes > pitch)
            return false;
        for (uint32_t r = 0; r < l.nRows; ++r)
            if (!ReadExact(s, bits + static_cast<size_t>(r) * pitch, static_cast<uint32_t>(l.nRowBytes)))
                return false;
        return true;
    }
    // A block-compressed level narrower than one block: consume its bytes, keep what fits.
    std::vector<uint8_t> tmp(static_cast<size_t>(l.nImageBytes));
    // All the level's bytes are taken from the stream even if some are not kept, so the next level
    // starts at the right place.
    if (!ReadExact(s, tmp.data(), static_cast<uint32_t>(tmp.size())))
        return false;
    // At most this many rows of pitch bytes are written, which keeps the copy inside the locked
    // level. The last piece may be shorter than the pitch.
    const size_t rows = std::max<uint32_t>(lockedRows, 1);
    size_t src = 0;
    for (size_t r = 0; r < rows && src < tmp.size(); ++r) {
        const size_t n = std::min<size_t>(pitch, tmp.size() - src);
        std::memcpy(bits + r * pitch, tmp.data() + src, n);
        src += n;
    }
    return true;
}

} // namespace

// Leaves the stream just behind the header, at the offset table. On false the stream may already
// have moved and the header may be partly filled.
bool CDX9GraphicsDevice::ReadTextureFileHeader(IInputStream* stream, S_TEXTURE_FILE_HEADER* header)
{
    if (!stream || !header)
        return false;
    uint8_t b[28];
    if (!ReadExact(stream, b, 20))
        return false;
    if (std::memcmp(b, "GT1G", 4) != 0)
        return false;
    uint32_t version;
    if (std::memcmp(b + 4, "0200", 4) == 0)
        version = 200;
    else if (std::memcmp(b + 4, "0300", 4) == 0)
        version = 300;
    else if (std::memcmp(b + 4, "0400", 4) == 0)
        version = 400;
    else if (std::memcmp(b + 4, "0500", 4) == 0)
        version = 500;
    else
        return false;
    // Counts the bytes consumed so far, so that only the rest of the stated header size is
    // skipped. A stated size no larger than this skips nothing.
    uint32_t read = 20;
    header->nVersion = version;
    header->nHeaderSize = ReadU32(b + 12);
    header->nTextureCount = ReadU32(b + 16);
    header->nExtraSize = 0;
    if (version == 500) {
        if (!ReadExact(stream, b + 20, 8))
            return false;
        read = 28;
        header->nExtraSize = ReadU32(b + 24);
    }
    if (header->nHeaderSize > read && !SkipExact(stream, header->nHeaderSize - read))
        return false;
    return true;
}

// Lowers the level count and size exponents packed in word0 and returns how many top levels went.
// With exponents 10 and 9, 10 levels, a drop of 1 and a limit of 8, the loop leaves 9, 8 and 9
// levels; one more step gives 8, 7 and 8 levels, and the result is 2. The level count must not be
// 0, which PlanTextureFromFile checks first.
uint32_t CDX9GraphicsDevice::ReduceTextureLevels(uint32_t* word0, uint32_t levelDrop, uint32_t maxSizeExponent)
{
    uint32_t w = *word0;
    uint32_t levels = (w >> 4) & 0xF;
    uint32_t ew = (w >> 16) & 0xF, eh = (w >> 20) & 0xF, ed = (w >> 24) & 0xF;
    uint32_t i = 0;
    // At least one level is kept however large levelDrop is.
    while (i < levelDrop && levels >= 2) {
        if (ew)
            --ew;
        if (eh)
            --eh;
        if (ed)
            --ed;
        --levels;
        ++i;
    }
    uint32_t result = i;
    const uint32_t m = std::max(ew, eh);
    if (m > maxSizeExponent) {
        uint32_t c = m - maxSizeExponent;
        if (levels > c) {
            levels -= c;
        } else {
            // When the levels run out the size can stay above the limit: exponent 12 with a limit
            // of 10 and 2 levels drops one level and ends at 11.
            c = levels - 1;
            levels = 1;
        }
        // Clamped at 0 one by one, so a long thin texture keeps a short side of 1 while the long
        // side shrinks.
        ew = ew > c ? ew - c : 0;
        eh = eh > c ? eh - c : 0;
        ed = ed > c ? ed - c : 0;
        result += c;
    }
    w &= ~((0xFu << 4) | (0xFu << 16) | (0xFu << 20) | (0xFu << 24));
    w |= (levels << 4) | (ew << 16) | (eh << 20) | (ed << 24);
    *word0 = w;
    return result;
}

// Works out everything from the descriptor word without touching stream or device, and fills the
// plan only if all checks pass.
bool CDX9GraphicsDevice::PlanTextureFromFile(uint32_t word0, uint32_t levelDrop, uint32_t maxSizeExponent,
                                             const S_TEXTURE_SIZE_LIMITS& limits, uint64_t bytesLeft,
                                             S_TEXTURE_FILE_PLAN* plan)
{
    if (!plan)
        return false;
    const int type = static_cast<int>(word0 & 0xF);
    const uint32_t fileLevels = (word0 >> 4) & 0xF;
    const int fmt = static_cast<int>((word0 >> 8) & 0xFF);
    const uint32_t bits = FormatBitsPerPixel(fmt);
    // A zero level count has to be caught here, before levels - 1 is computed in
    // ReduceTextureLevels.
    if (type > TEXTURE_VOLUME || fileLevels == 0 || bits == 0 || IsDepthFormat(fmt))
        return false;
    const bool compressed = IsBlockCompressedFormat(fmt);

    // Every stored level, dropped or not, is in the file: all of it must be there before a
    // texture of the header's size is asked of the device.
    const uint32_t fw = 1u << ((word0 >> 16) & 0xF), fh = 1u << ((word0 >> 20) & 0xF), fd = 1u << ((word0 >> 24) & 0xF);
    const uint64_t faces = type == TEXTURE_CUBE ? 6 : 1;
    uint64_t fileBytes = 0;
    for (uint32_t j = 0; j < fileLevels; ++j) {
        const uint32_t lw = Half(fw, j);
        const S_LEVEL_LAYOUT l = LevelLayout(type, bits, compressed, lw, type == TEXTURE_CUBE ? lw : Half(fh, j),
                                             Half(fd, j));
        // Checked per level before adding; with at most 15 levels of 6 faces the 64-bit sum cannot
        // overflow.
        if (l.nImageBytes > kMaxLevelBytes)
            return false;
        fileBytes += l.nImageBytes * faces;
    }
    if (fileBytes > bytesLeft)
        return false;

    uint32_t reduced = word0;
    // The device limits below are tested on the reduced size, so a texture too large as stored can
    // still load after dropping levels.
    const uint32_t removed = ReduceTextureLevels(&reduced, levelDrop, maxSizeExponent);
    const uint32_t w = 1u << ((reduced >> 16) & 0xF);
    const uint32_t h = type == TEXTURE_CUBE ? w : 1u << ((reduced >> 20) & 0xF);
    const uint32_t d = type == TEXTURE_VOLUME ? 1u << ((reduced >> 24) & 0xF) : 1;
    if (type == TEXTURE_VOLUME) {
        if (w > limits.nMaxVolumeExtent || h > limits.nMaxVolumeExtent || d > limits.nMaxVolumeExtent)
            return false;
    } else if (w > limits.nMaxWidth || h > limits.nMaxHeight) {
        return false;
    }

    plan->nType = type;
    plan->nFormat = fmt;
    plan->nRemoved = removed;
    plan->nLevels = (reduced >> 4) & 0xF;
    plan->nWidth = w;
    plan->nHeight = h;
    plan->nDepth = d;
    plan->nFileBytes = fileBytes;
    return true;
}

// Expects a plan made from the same word0, and the stream just behind the descriptor. On false the
// stream stands somewhere inside the texture's data, so the load cannot go on to the next entry.
bool CDX9GraphicsDevice::CreateAndReadTexture(IInputStream* stream, const S_TEXTURE_FILE_PLAN& plan, uint32_t word0,
                                              uint32_t word1, S_DX9_TEX_ENTRY* entry)
{
    const int type = plan.nType;
    const int fmt = plan.nFormat;
    const uint32_t fw = 1u << ((word0 >> 16) & 0xF), fh = 1u << ((word0 >> 20) & 0xF), fd = 1u << ((word0 >> 24) & 0xF);
    const uint32_t bits = FormatBitsPerPixel(fmt);
    const D3DFORMAT d3dFormat = FormatFromIndex(fmt);
    const bool compressed = IsBlockCompressedFormat(fmt);
    const uint32_t removed = plan.nRemoved;
    const uint32_t levels = plan.nLevels;
    const uint32_t w = plan.nWidth, h = plan.nHeight, d = plan.nDepth;

    S_DX9_TEX_ENTRY& e = *entry;
    e.nAddressUV = static_cast<uint8_t>(word1 & 0xFF);
    e.nAddressW = 0;
    // The two filter fields share a byte, bits 12 to 15 of word1 in the low half and bits 16 to 19
    // in the high half.
    e.nFilter = static_cast<uint8_t>(((word1 >> 12) & 0xF) | (((word1 >> 16) & 0xF) << 4));
    // A single level leaves nothing to filter between, so the file's value is replaced by 0.
    e.nMipFilter = levels > 1 ? static_cast<uint8_t>((word1 >> 20) & 0xF) : 0;
    e.nMaxAnisotropy = static_cast<int8_t>((word1 >> 24) & 0xF);
    e.nMaxMipLevel = 0;
    e.nDroppedLevels = static_cast<uint8_t>(removed);
    e.fMipLodBias = 0.0f;
    e.nWidth = static_cast<uint16_t>(w);
    e.nHeight = static_cast<uint16_t>(h);
    // For a cube the depth field holds the face count.
    e.nDepth = static_cast<uint16_t>(type == TEXTURE_2D ? 1 : type == TEXTURE_CUBE ? 6 : d);
    // Format in bits 0 to 7, type from bit 8, level count from bit 11: 8 levels add 0x4000.
    e.nFormatWord = static_cast<uint16_t>((fmt & 0xFF) | (type << 8) | ((levels & 31) << 11));

    IDirect3DTexture9* tex2d = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;
    IDirect3DVolumeTexture9* vol = nullptr;
    HRESULT hr;
    if (type == TEXTURE_2D) {
        // In the managed pool Direct3D keeps a system memory copy, so these textures can be locked
        // for filling and survive a device reset.
        hr = m_pD3DDevice->CreateTexture(w, h, levels, 0, d3dFormat, D3DPOOL_MANAGED, &tex2d, nullptr);
        e.pTexture = tex2d;
    } else if (type == TEXTURE_CUBE) {
        hr = m_pD3DDevice->CreateCubeTexture(w, levels, 0, d3dFormat, D3DPOOL_MANAGED, &cube, nullptr);
        e.pTexture = cube;
    } else {
        hr = m_pD3DDevice->CreateVolumeTexture(w, h, d, levels, 0, d3dFormat, D3DPOOL_MANAGED, &vol, nullptr);
        e.pTexture = vol;
    }
    if (FAILED(hr) || !e.pTexture) {
        e.pTexture = nullptr;
        return false;
    }

    // Skip the dropped levels at their stored sizes.
    const uint32_t faces = type == TEXTURE_CUBE ? 6 : 1;
    // Uses the file's own extents, not the plan's. For a 1024 x 1024 2D texture at 32 bits,
    // dropping one level skips 4194304 bytes.
    for (uint32_t j = 0; j < removed; ++j) {
        const uint32_t lw = Half(fw, j);
        const S_LEVEL_LAYOUT l = LevelLayout(type, bits, compressed, lw, type == TEXTURE_CUBE ? lw : Half(fh, j),
                                             Half(fd, j));
        if (l.nImageBytes > kMaxLevelBytes || !SkipExact(stream, l.nImageBytes * faces))
            return false;
    }
    e.nDroppedLevels = 0;

    // Level j of the reduced texture has the size of file level j + removed, so the reduced
    // extents give the right byte counts from here on.
    for (uint32_t j = 0; j < levels; ++j) {
        const uint32_t lw = Half(w, j), lh = type == TEXTURE_CUBE ? lw : Half(h, j), ld = Half(d, j);
        const S_LEVEL_LAYOUT l = LevelLayout(type, bits, compressed, lw, lh, ld);
        // Locked block rows are rounded up, so a compressed level 2 pixels high still has one row
        // to write to.
        const uint32_t lockedRows = compressed ? (lh + 3) / 4 : lh;
        if (type == TEXTURE_2D) {
            D3DLOCKED_RECT lr;
            if (FAILED(tex2d->LockRect(j, &lr, nullptr, 0)))
                return false;
            const bool ok = ReadImage(stream, l, compressed, static_cast<uint8_t*>(lr.pBits),
                                      static_cast<uint32_t>(lr.Pitch), lockedRows);
            // Unlocked before the result is looked at, so a failed read does not leave the level
            // locked.
            tex2d->UnlockRect(j);
            if (!ok)
                return false;
        } else if (type == TEXTURE_CUBE) {
            for (uint32_t f = 0; f < 6; ++f) {
                D3DLOCKED_RECT lr;
                if (FAILED(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(f), j, &lr, nullptr, 0)))
                    return false;
                const bool ok = ReadImage(stream, l, compressed, static_cast<uint8_t*>(lr.pBits),
                                          static_cast<uint32_t>(lr.Pitch), lockedRows);
                cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), j);
                if (!ok)
                    return false;
            }
        } else {
            if (l.nImageBytes > kMaxLevelBytes)
                return false;
            D3DLOCKED_BOX lb;
            if (FAILED(vol->LockBox(j, &lb, nullptr, 0)))
                return false;
            auto* base = static_cast<uint8_t*>(lb.pBits);
            bool ok = true;
            // Equal slice sizes allow one read for the whole level; otherwise each slice goes
            // through a buffer and is copied row by row.
            if (static_cast<uint64_t>(lb.SlicePitch) == l.nSliceBytes) {
                ok = ReadExact(stream, base, static_cast<uint32_t>(l.nImageBytes));
            } else {
                std::vector<uint8_t> slice(static_cast<size_t>(l.nSliceBytes));
                for (uint32_t z = 0; ok && z < l.nSlices; ++z) {
                    ok = ReadExact(stream, slice.data(), static_cast<uint32_t>(slice.size()));
                    if (!ok)
                        break;
                    // Rows of the file's row length at the locked row pitch, kept inside the slice.
                    const size_t rowBytes = std::min<size_t>(static_cast<size_t>(l.nRowBytes), lb.RowPitch);
                    const uint32_t rows = compressed ? std::max<uint32_t>((lh + 3) / 4, 1) : lh;
                    size_t src = 0;
                    for (uint32_t r = 0; r < rows && src < slice.size(); ++r) {
                        const size_t n = std::min(rowBytes, slice.size() - src);
                        std::memcpy(base + static_cast<size_t>(z) * lb.SlicePitch + static_cast<size_t>(r) * lb.RowPitch,
                                    slice.data() + src, n);
                        // Advances by the full file row even when the locked pitch cut the copy
                        // short, so the next row starts at its own data.
                        src += static_cast<size_t>(l.nRowBytes);
                    }
                }
            }
            vol->UnlockBox(j);
            if (!ok)
                return false;
        }
    }
    return true;
}

// Reads header, offset table, extra block and then the textures strictly in stream order. The
// caller gets either a complete context or null; after the context exists, every failure releases
// it.
CDX9TexContext* CDX9GraphicsDevice::LoadTextureFile(IInputStream* stream, uint32_t levelDrop, uint32_t maxSizeExponent)
{
    if (!stream || !m_pD3DDevice)
        return nullptr;
    S_TEXTURE_FILE_HEADER header;
    if (!ReadTextureFileHeader(stream, &header))
        return nullptr;
    const uint32_t n = header.nTextureCount;
    const uint32_t x = header.nExtraSize;
    // A file of no textures is refused: a context without entries has no list, and the extra
    // block would be read into the list that does not exist.
    if (n == 0 || n > kMaxTexturesPerFile || x > kMaxExtraBlock)
        return nullptr;
    // The offset table, the extra block and every descriptor must be in the file before the
    // context is made for them.
    uint64_t left = 0;
    // 12 bytes per texture are 4 for its table entry and 8 for its descriptor. Ten textures with
    // an extra block of 100 need at least 220 bytes left.
    if (!stream->GetBytesLeft(&left) || static_cast<uint64_t>(n) * 12 + x > left)
        return nullptr;
    // The offsets are not used, since descriptors and level data are read one after another.
    if (!SkipExact(stream, static_cast<uint64_t>(n) * 4))
        return nullptr;
    CDX9TexContext* ctx = CreateTexContext(n, n, x);
    if (!ctx)
        return nullptr;
    S_DX9_GD_TEX_CTX_LIST* list = ctx->m_pList;
    uint8_t* extra = list->m_pExtra;
    if (!ReadExact(stream, extra, x)) {
        ctx->Release();
        return nullptr;
    }
    uint32_t cursor = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t desc[8];
        S_DX9_TEX_ENTRY* e = &list->m_pEntries[i];
        S_TEXTURE_FILE_PLAN plan;
        // The order of the tests matters: the bytes left are measured behind the descriptor, and
        // the plan must fit them before the device is asked for a texture.
        if (!ReadExact(stream, desc, 8) || !stream->GetBytesLeft(&left) ||
            !PlanTextureFromFile(ReadU32(desc), levelDrop, maxSizeExponent, m_TextureLimits, left, &plan) ||
            !CreateAndReadTexture(stream, plan, ReadU32(desc), ReadU32(desc + 4), e)) {
            ctx->Release();
            return nullptr;
        }
        // The top four bits of the first word give the number of extra records for this texture.
        // Without an extra block they are ignored.
        const uint32_t k = ReadU32(desc) >> 28;
        if (x > 0 && k > 0) {
            // Each record is checked against the block before its flag is written.
            e->pExtra = extra + cursor;
            for (uint32_t r = 0; r < k; ++r) {
                // cursor runs on across all textures and never passes x, so this subtraction
                // cannot wrap.
                if (x - cursor < 4) {
                    ctx->Release();
                    return nullptr;
                }
                uint8_t* rec = extra + cursor;
                // Byte 2 of a record counts the 4-byte words behind its 4-byte head: a value of 3
                // makes 16 bytes.
                const uint64_t size = 4 + 4ull * rec[2];
                if (size > x - cursor) {
                    ctx->Release();
                    return nullptr;
                }
                // Marks the texture's last record, so its records can be walked from pExtra
                // without knowing their number.
                rec[3] = (r + 1 == k) ? 1 : 0;
                cursor += static_cast<uint32_t>(size);
            }
        }
    }
    return ctx;
}

} // namespace qel2
