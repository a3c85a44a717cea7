#pragma once
// Writers of the UI tables: the image list (0x03030001), the frame skins (0x03030002), the
// texture list (0x03030003), all scrambled with the UI table scrambler, and the cursor entry
// (0x03020001).
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct S_UI_IMAGE_ENTRY {
    std::uint16_t nGroup;
    std::uint16_t nIndex;
    std::uint16_t x, y, nWidth, nHeight;
};

struct S_UI_TEXTURE_ENTRY {
    std::uint16_t nGroup;
    std::uint16_t nIndex;
    std::string name; // relative to the program's folder
};

struct S_UI_CURSOR_ENTRY {
    std::uint16_t nHotX;
    std::uint16_t nHotY;
    std::uint32_t anPixels[32 * 32]; // A8R8G8B8 words, top row first
};

// Image n of the list gets image id n.
std::vector<std::uint8_t> BuildUIImageList(const std::vector<S_UI_IMAGE_ENTRY>& images);
// Nine image ids per skin (-1 = no piece).
std::vector<std::uint8_t> BuildUIFrameSkins(const std::vector<std::vector<std::int32_t>>& skins);
std::vector<std::uint8_t> BuildUITextureList(const std::vector<S_UI_TEXTURE_ENTRY>& textures);
// A texture list whose name lengths are given separately from the names (damaged fixtures).
std::vector<std::uint8_t> BuildUITextureListRaw(const std::vector<S_UI_TEXTURE_ENTRY>& entries,
                                                const std::vector<std::uint16_t>& lengths, const std::string& names);
std::vector<std::uint8_t> BuildUICursorEntry(const std::vector<S_UI_CURSOR_ENTRY>& cursors);

} // namespace tools
