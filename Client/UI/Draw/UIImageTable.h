#pragma once
// The UI image table: every picture of the interface is a rectangle of a UI texture named by an
// image id; nine-slice frame skins are built from those images; a list of texture files names
// the sheets. All three are read from scrambled archive entries at start.
#include <cstdint>
#include <string>
#include <vector>

class IFileDataManager;
class CUITextureCache;

struct S_UI_IMAGE {
    uint16_t x;          // +0 left in the texture, pixels
    uint16_t y;          // +2
    uint16_t nWidth;     // +4
    uint16_t nHeight;    // +6
    float fU0;           // +8  x / texture width
    float fV0;           // +12
    float fU1;           // +16 (x + width) / texture width
    float fV1;           // +20
    int32_t nTextureId;  // +24 0x03GGNNNN; -1 = no texture
};
static_assert(sizeof(S_UI_IMAGE) == 28, "image record is 28 bytes");

// Piece order: 0 top-left, 1 top, 2 top-right, 3 left, 4 centre, 5 right, 6 bottom-left,
// 7 bottom, 8 bottom-right. Mode words: high byte horizontal, low byte vertical.
struct S_UI_FRAME_SKIN {
    int32_t anPieces[9];
    int32_t nValid;
    int16_t anModes[9];
    int32_t nTop;
    int32_t nBottom;
    int32_t nLeft;
    int32_t nRight;

    void Reset();
    // The id is kept as a 16-bit unsigned value.
    void SetPiece(int n, int32_t imageId, int16_t mode);
    // Borders from the sizes of the present pieces' images (missing pieces count 0); sets valid.
    void UpdateBorders();
    bool IsValid() const { return nValid != 0; }
};

// The empty image (texture id -1) and the default (reset, not valid) skin.
extern const S_UI_IMAGE g_EmptyUIImage;
const S_UI_FRAME_SKIN& GetDefaultFrameSkin();

constexpr uint32_t UI_FILE_CURSORS = 0x03020001;
constexpr uint32_t UI_FILE_IMAGE_LIST = 0x03030001;
constexpr uint32_t UI_FILE_FRAME_SKINS = 0x03030002;
constexpr uint32_t UI_FILE_TEXTURE_LIST = 0x03030003;

class CUIImageTable {
public:
    static constexpr int kImageCapacity = 3000;
    static constexpr int kMaxImageCount = 2999; // the largest accepted list
    static constexpr int kUsableImages = 2140;
    static constexpr int kSkinCapacity = 1024;
    static constexpr int kMaxSkinCount = 1023;
    static constexpr uint32_t kReadBufferSize = 133070;
    static constexpr uint32_t kMaxNameLength = 511;
    static constexpr uint32_t kMaxPathLength = 511;

    CUIImageTable();

    const S_UI_IMAGE& GetImage(int id) const;
    const S_UI_FRAME_SKIN& GetFrameSkin(int n) const;
    int GetFrameSkinCount() const { return m_nSkinCount; }
    const std::vector<std::wstring>& GetTexturePaths() const { return m_TexturePaths; }

    // Clear, then read and parse the image list and the frame skins. True when both parsed.
    bool Load(IFileDataManager* files);
    // Forgets the texture list, releases texture groups 4 and 5, then reads the list, loads its
    // textures into the cache and fills the texture coordinates. Without force, group 5 is
    // skipped. folder is the program's folder ending with a backslash.
    bool LoadTextureList(IFileDataManager* files, bool force, const std::wstring& folder, CUITextureCache& cache);
    void Clear();

    // Parsers of whole entries (scrambled as stored); they unscramble the buffer in place.
    bool ParseImageList(uint8_t* data, uint32_t size);
    bool ParseFrameSkins(uint8_t* data, uint32_t size);
    bool ParseTextureList(uint8_t* data, uint32_t size, bool force, const std::wstring& folder, CUITextureCache& cache);
    void FillTextureCoords(bool force, const CUITextureCache& cache);

    // For tests and tools that build images by hand.
    void SetImage(int id, const S_UI_IMAGE& image);

private:
    std::vector<std::wstring> m_TexturePaths;
    S_UI_IMAGE m_aImages[kImageCapacity];
    S_UI_FRAME_SKIN m_aSkins[kSkinCapacity];
    int32_t m_nSkinCount;
    std::vector<uint8_t> m_Buffer;
};

extern CUIImageTable g_UIImageTable;

// Opens the entry, and when 0 < size < bufferSize clears the buffer and reads the whole entry;
// true only when the full size was read. The entry is always closed.
bool ReadArchiveEntry(IFileDataManager* files, uint32_t fileId, uint8_t* buffer, uint32_t bufferSize,
                      uint32_t* outSize);

// Fixed icon tables: 1-based code to image id, -1 for codes outside or marked none.
int GetIconImageA(int code);
int GetIconImageB(int code);
int GetIconImageC(int code);
int GetIconImageD(int code);

// Width and height of a level of a cached UI texture; 0 when it has no data.
uint16_t GetTextureLevelWidth(const struct S_UI_TEXTURE_RECORD* texture, uint32_t level);
uint16_t GetTextureLevelHeight(const struct S_UI_TEXTURE_RECORD* texture, uint32_t level);
