/*
 * Turns three scrambled archive entries into lookup tables for drawing the interface: image
 * rectangles, frame skins made of nine image ids, and a list of textures to load. Load must run
 * before LoadTextureList, because it clears the table and fills in the texture ids from which the
 * texture step later computes coordinates. Within Load the images come before the skins, whose
 * border widths are measured from them. Lookups with an index out of range return a shared empty
 * image or default skin instead of failing. Fixed tables at the end turn icon codes into image
 * ids.
 */
#include "Client/UI/Draw/UIImageTable.h"

#include "Client/Data/Formats/DataPath.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Formats/UITableScrambler.h"
#include "Client/UI/Draw/UITextureCache.h"

#include <cstring>
#include <string>

const S_UI_IMAGE g_EmptyUIImage = {0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, -1};
CUIImageTable g_UIImageTable;

namespace {

// Modes of pieces 0 to 8, horizontal in the high byte: 0x0104 for the top-right piece is 1 across
// and 4 down. ParseFrameSkins passes mode 0 for the pieces it sets, so after loading these values
// remain just on the missing ones.
constexpr int16_t kDefaultModes[9] = {0x0404, 0x0004, 0x0104, 0x0400, 0x0000, 0x0100, 0x0401, 0x0001, 0x0101};

// Builds the little-endian value byte by byte, so p needs no alignment: the bytes 10 02 00 00 read
// as 0x210.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

S_UI_FRAME_SKIN MakeResetSkin()
{
    S_UI_FRAME_SKIN s;
    s.Reset();
    return s;
}

} // namespace

// The skin is built on the first call and lives until the program ends, so callers may keep the
// reference. Its nValid is 0, which makes DrawFrameSkin and DrawFrameSkinPart return without
// drawing.
const S_UI_FRAME_SKIN& GetDefaultFrameSkin()
{
    static const S_UI_FRAME_SKIN s_Skin = MakeResetSkin();
    return s_Skin;
}

void S_UI_FRAME_SKIN::Reset()
{
    for (int i = 0; i < 9; ++i) {
        anPieces[i] = -1;
        anModes[i] = kDefaultModes[i];
    }
    nValid = 0;
    nTop = nBottom = nLeft = nRight = 0;
}

void S_UI_FRAME_SKIN::SetPiece(int n, int32_t imageId, int16_t mode)
{
    if (n < 0 || n >= 9)
        return;
    // The cast drops the upper 16 bits: 65537 is stored as 1, and -1 becomes 65535, which counts
    // as a present piece. A piece therefore cannot be removed here; Reset does that.
    anPieces[n] = static_cast<uint16_t>(imageId);
    anModes[n] = mode;
}

// Sizes come from the global g_UIImageTable, even for a skin kept elsewhere, so the images must be
// loaded first and a later change to them needs another call. With top pieces 8 and 6 high and the
// third missing, nTop is 8.
void S_UI_FRAME_SKIN::UpdateBorders()
{
    auto h = [this](int n) { return anPieces[n] >= 0 ? int32_t(g_UIImageTable.GetImage(anPieces[n]).nHeight) : 0; };
    auto w = [this](int n) { return anPieces[n] >= 0 ? int32_t(g_UIImageTable.GetImage(anPieces[n]).nWidth) : 0; };
    auto max3 = [](int32_t a, int32_t b, int32_t c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); };
    nTop = max3(h(0), h(1), h(2));
    nBottom = max3(h(6), h(7), h(8));
    nLeft = max3(w(0), w(3), w(6));
    nRight = max3(w(2), w(5), w(8));
    nValid = 1;
}

CUIImageTable::CUIImageTable() : m_nSkinCount(0)
{
    Clear();
}

// Zeroed image records have texture id 0, unlike the empty image's -1. The texture paths stay;
// LoadTextureList and ParseTextureList clear those.
void CUIImageTable::Clear()
{
    std::memset(m_aImages, 0, sizeof(m_aImages));
    for (auto& s : m_aSkins)
        s.Reset();
    m_nSkinCount = 0;
}

const S_UI_IMAGE& CUIImageTable::GetImage(int id) const
{
    // Ids from 2140 up get the empty image, although the parser and SetImage can fill slots up to
    // 2999.
    if (id < 0 || id >= kUsableImages)
        return g_EmptyUIImage;
    return m_aImages[id];
}

const S_UI_FRAME_SKIN& CUIImageTable::GetFrameSkin(int n) const
{
    if (n < 0 || n >= m_nSkinCount || n > kMaxSkinCount)
        return GetDefaultFrameSkin();
    return m_aSkins[n];
}

void CUIImageTable::SetImage(int id, const S_UI_IMAGE& image)
{
    if (id >= 0 && id < kImageCapacity)
        m_aImages[id] = image;
}

bool ReadArchiveEntry(IFileDataManager* files, uint32_t fileId, uint8_t* buffer, uint32_t bufferSize,
                      uint32_t* outSize)
{
    if (outSize)
        *outSize = 0;
    if (!files || !buffer)
        return false;
    CSizedInputStream* stream = files->Open(fileId);
    if (!stream)
        return false;
    bool ok = false;
    const uint32_t size = stream->GetSize();
    // The strict comparison leaves at least one zero byte after the data: with the 133070-byte
    // buffer the largest accepted entry is 133069 bytes. An entry outside the range leaves the
    // buffer as it was.
    if (size > 0 && size < bufferSize) {
        std::memset(buffer, 0, bufferSize);
        ok = stream->Read(buffer, 0, size) == size;
        if (ok && outSize)
            *outSize = size;
    }
    files->Close(stream);
    return ok;
}

bool CUIImageTable::ParseImageList(uint8_t* data, uint32_t size)
{
    if (!data || size < 4)
        return false;
    const uint32_t count = ReadU32(data);
    // Two images need 2 * 12 + 4 = 28 bytes. Both checks come before the first write, so a
    // rejected list leaves table and buffer unchanged.
    if (count > static_cast<uint32_t>(kMaxImageCount) || uint64_t(count) * 12 + 4 > size)
        return false;
    uint8_t* entries = data + 4;
    // The count is stored plain, the records scrambled. Since this changes the buffer, the same
    // bytes must not be parsed a second time.
    UnscrambleUITable(entries, count * 12);
    for (uint32_t n = 0; n < count; ++n) {
        const uint8_t* e = entries + n * 12;
        const uint16_t group = ReadU16(e);
        const uint16_t index = ReadU16(e + 2);
        S_UI_IMAGE& img = m_aImages[n];
        img.x = ReadU16(e + 4);
        img.y = ReadU16(e + 6);
        img.nWidth = ReadU16(e + 8);
        img.nHeight = ReadU16(e + 10);
        // The texture sizes are not known yet; FillTextureCoords sets these later.
        img.fU0 = img.fV0 = img.fU1 = img.fV1 = 0.0f;
        // Group 4 with index 7 gives 0x03040007, the id the texture cache is searched by.
        img.nTextureId = static_cast<int32_t>((uint32_t(group) << 16) + 0x03000000u) | index;
    }
    m_aImages[count] = g_EmptyUIImage; // count <= 2999, so the slot exists
    return true;
}

// A skin is nine 32-bit ids, 36 bytes. A negative id is skipped, not stored, so the piece keeps
// its earlier value; that is -1 after Clear, which is why Load clears first.
bool CUIImageTable::ParseFrameSkins(uint8_t* data, uint32_t size)
{
    if (!data || size < 4)
        return false;
    const uint32_t count = ReadU32(data);
    if (count > static_cast<uint32_t>(kMaxSkinCount) || uint64_t(count) * 36 + 4 > size)
        return false;
    uint8_t* ids = data + 4;
    UnscrambleUITable(ids, count * 36);
    for (uint32_t n = 0; n < count; ++n) {
        S_UI_FRAME_SKIN& skin = m_aSkins[n];
        for (int j = 0; j < 9; ++j) {
            const int32_t id = static_cast<int32_t>(ReadU32(ids + n * 36 + j * 4));
            if (id >= 0)
                skin.SetPiece(j, id, 0);
        }
        skin.UpdateBorders();
    }
    m_nSkinCount = static_cast<int32_t>(count);
    return true;
}

bool CUIImageTable::Load(IFileDataManager* files)
{
    Clear();
    m_Buffer.assign(kReadBufferSize, 0);
    uint32_t size = 0;
    bool ok = ReadArchiveEntry(files, UI_FILE_IMAGE_LIST, m_Buffer.data(), kReadBufferSize, &size) &&
              ParseImageList(m_Buffer.data(), size);
    // ok stands last so that the skins are read even when the images failed; placed first, it
    // would short-circuit the read.
    ok = ReadArchiveEntry(files, UI_FILE_FRAME_SKINS, m_Buffer.data(), kReadBufferSize, &size) &&
         ParseFrameSkins(m_Buffer.data(), size) && ok;
    m_Buffer.clear();
    m_Buffer.shrink_to_fit();
    return ok;
}

bool CUIImageTable::ParseTextureList(uint8_t* data, uint32_t size, bool force, const std::wstring& folder,
                                     CUITextureCache& cache)
{
    m_TexturePaths.clear();
    if (!data || size < 4)
        return false;
    const uint32_t count = ReadU32(data);
    // The product needs 64 bits: 715827883 entries times 6 is 4294967298, which would wrap to 2 in
    // 32 bits and pass the size test.
    const uint64_t entryEnd = uint64_t(count) * 6 + 4;
    if (entryEnd > size)
        return false;
    UnscrambleUITable(data + 4, count * 6);
    if (entryEnd == size)
        return false; // entries but no names
    uint8_t* names = data + entryEnd;
    const uint32_t nameBytes = size - static_cast<uint32_t>(entryEnd);
    UnscrambleUITable(names, nameBytes);
    // Names lie back to back: each one must lie wholly inside the entry after the ones before it.
    uint32_t offset = 0;
    // A bad entry or a failed load ends the loop, but the result is still true and the textures
    // and paths from the entries before it are kept.
    for (uint32_t n = 0; n < count; ++n) {
        const uint8_t* e = data + 4 + n * 6;
        const uint32_t length = ReadU16(e);
        const uint16_t group = ReadU16(e + 2);
        const uint16_t index = ReadU16(e + 4);
        if (length == 0 || length > kMaxNameLength || uint64_t(offset) + length > nameBytes)
            break;
        const std::string name(reinterpret_cast<const char*>(names + offset), length);
        // Advanced before the group 5 skip below, so a skipped entry's name is still passed over
        // and the following names stay in step.
        offset += length;
        // The name is joined to the program folder: a drive, a rooted path or a ".." step
        // would lead outside it, so such a name ends the list like any other damaged entry.
        if (!datapath::IsPlainRelativeName(name))
            break;
        std::wstring path = folder;
        if (!path.empty() && path.back() != L'\\')
            path += L'\\';
        // Going through uint8_t keeps byte 0xE9 as 0x00E9; a signed char would be sign-extended to
        // 0xFFE9.
        for (const char c : name)
            path += static_cast<wchar_t>(static_cast<uint8_t>(c));
        if (path.size() > kMaxPathLength)
            break;
        if (group == 5 && !force)
            continue;
        const uint32_t id = ((uint32_t(group) << 16) + 0x03000000u) | index;
        // The cache loads by id alone; the path is recorded for GetTexturePaths once the load has
        // succeeded.
        if (!cache.Load(id))
            break;
        m_TexturePaths.push_back(path);
    }
    return true;
}

// Needs the image list parsed and the textures cached, since it divides pixel positions by texture
// size. An image at x 64, 32 wide, in a texture 256 wide gets fU0 0.25 and fU1 0.375. Images whose
// texture is not found keep the coordinates they had.
void CUIImageTable::FillTextureCoords(bool force, const CUITextureCache& cache)
{
    for (int id = 0; id < kUsableImages; ++id) {
        S_UI_IMAGE& img = m_aImages[id];
        if (img.nTextureId < 0)
            continue;
        if (!force && ((img.nTextureId >> 16) & 0xFF) == 5)
            continue;
        const S_UI_TEXTURE_RECORD* tex = cache.FindById(img.nTextureId);
        if (!tex)
            continue;
        const float w = GetTextureLevelWidth(tex, 0);
        const float h = GetTextureLevelHeight(tex, 0);
        if (w <= 0.0f || h <= 0.0f)
            continue;
        img.fU0 = img.x / w;
        img.fV0 = img.y / h;
        img.fU1 = (img.x + img.nWidth) / w;
        img.fV1 = (img.y + img.nHeight) / h;
    }
}

bool CUIImageTable::LoadTextureList(IFileDataManager* files, bool force, const std::wstring& folder,
                                    CUITextureCache& cache)
{
    // Cleared here as well, because a failed read does not reach ParseTextureList.
    m_TexturePaths.clear();
    cache.ReleaseGroup(4);
    cache.ReleaseGroup(5);
    m_Buffer.assign(kReadBufferSize, 0);
    uint32_t size = 0;
    bool ok = ReadArchiveEntry(files, UI_FILE_TEXTURE_LIST, m_Buffer.data(), kReadBufferSize, &size) &&
              ParseTextureList(m_Buffer.data(), size, force, folder, cache);
    m_Buffer.clear();
    m_Buffer.shrink_to_fit();
    // Runs even after a failed list, so images whose textures did reach the cache still get
    // coordinates.
    FillTextureCoords(force, cache);
    return ok;
}

// Halves the width per level, rounding down but not below 1: 256 at level 3 gives 32, and 4 at
// level 3 gives 1.
uint16_t GetTextureLevelWidth(const S_UI_TEXTURE_RECORD* texture, uint32_t level)
{
    if (!texture || level > 15)
        return 0;
    const uint16_t w = static_cast<uint16_t>(texture->nWidth >> level);
    return texture->nWidth == 0 ? 0 : (w ? w : 1);
}

uint16_t GetTextureLevelHeight(const S_UI_TEXTURE_RECORD* texture, uint32_t level)
{
    if (!texture || level > 15)
        return 0;
    const uint16_t h = static_cast<uint16_t>(texture->nHeight >> level);
    return texture->nHeight == 0 ? 0 : (h ? h : 1);
}

// ---- Icon tables ----------------------------------------------------------------------------

namespace {

struct S_ICON_RUN {
    int16_t nFirstCode;
    int16_t nLastCode;
    int16_t nFirstImage; // -1: none
};

// The first run holding the code wins and the offset within the run is added: code 33 in the run
// 31 to 48 from 1104 gives 1106. Codes in a gap, such as 17 in kIconsB, give -1.
int LookUpRuns(const S_ICON_RUN* runs, size_t count, int code)
{
    for (size_t i = 0; i < count; ++i)
        if (code >= runs[i].nFirstCode && code <= runs[i].nLastCode)
            return runs[i].nFirstImage < 0 ? -1 : runs[i].nFirstImage + (code - runs[i].nFirstCode);
    return -1;
}

// Runs may share images: codes 1 and 30 both give 1074, codes 13 and 29 both give 1086.
const S_ICON_RUN kIconsA[] = {
    {1, 28, 1074},    {29, 29, 1086},   {30, 30, 1074},   {31, 48, 1104},   {49, 50, 1123},   {51, 52, 1126},
    {53, 54, 1129},   {55, 55, 411},    {56, 56, 410},    {57, 57, 409},    {58, 60, 1796},   {61, 61, 414},
    {62, 63, 412},    {64, 83, 1138},   {84, 84, 1799},   {85, 87, 2056},   {88, 91, 1063},   {92, 116, 1945},
    {117, 118, 2059}, {119, 123, 1131}, {124, 132, 2047}, {133, 133, 1122}, {134, 134, 1125}, {135, 135, 1128},
};
const S_ICON_RUN kIconsB[] = {
    {1, 14, 1041}, {15, 15, 1058}, {16, 16, 1055}, {18, 18, 1059}, {22, 22, 1056}, {23, 23, 1060},
};
const S_ICON_RUN kIconsD[] = {{1, 2, 1024}, {4, 4, 1026}, {10, 12, 1027}};
// Codes with an image, in ascending order; their images are consecutive from 1168.
const int16_t kIconsCRanges[][2] = {
    {1, 14},    {17, 22},   {24, 28},   {32, 42},   {46, 49},   {51, 57},   {59, 61},   {63, 65},
    {67, 72},   {75, 75},   {78, 82},   {84, 89},   {91, 91},   {93, 95},   {97, 99},   {103, 107},
    {109, 119}, {121, 121}, {123, 123}, {125, 141}, {143, 163}, {501, 554}, {708, 728}, {801, 959},
    {1001, 1015},
};

} // namespace

int GetIconImageA(int code)
{
    return LookUpRuns(kIconsA, sizeof(kIconsA) / sizeof(kIconsA[0]), code);
}

int GetIconImageB(int code)
{
    return LookUpRuns(kIconsB, sizeof(kIconsB) / sizeof(kIconsB[0]), code);
}

// Gaps between ranges use up no image ids: codes 1 to 14 take 1168 to 1181, so 17 gives 1182 and
// 24 gives 1188. Resizing a range shifts the images of the ranges after it.
int GetIconImageC(int code)
{
    int next = 1168;
    for (const auto& r : kIconsCRanges) {
        if (code >= r[0] && code <= r[1])
            return next + (code - r[0]);
        next += r[1] - r[0] + 1;
    }
    return -1;
}

int GetIconImageD(int code)
{
    return LookUpRuns(kIconsD, sizeof(kIconsD) / sizeof(kIconsD[0]), code);
}
