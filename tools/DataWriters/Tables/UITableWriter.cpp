#include "tools/DataWriters/Tables/UITableWriter.h"

#include "Client/Data/Formats/UITableScrambler.h"

namespace tools {

namespace {

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

} // namespace

std::vector<std::uint8_t> BuildUIImageList(const std::vector<S_UI_IMAGE_ENTRY>& images)
{
    // +0 u32 count (not scrambled), then from 4 one 12-byte entry per image.
    std::vector<std::uint8_t> out;
    PutU32(out, static_cast<std::uint32_t>(images.size()));
    for (const S_UI_IMAGE_ENTRY& e : images) {
        PutU16(out, e.nGroup);  // +0 group
        PutU16(out, e.nIndex);  // +2 index in the group
        PutU16(out, e.x);       // +4 rectangle word 1: x low half,
        PutU16(out, e.y);       // +6 y high half
        PutU16(out, e.nWidth);  // +8 rectangle word 2: width low half,
        PutU16(out, e.nHeight); // +10 height high half
    }
    ScrambleUITable(out.data() + 4, out.size() - 4);
    return out;
}

std::vector<std::uint8_t> BuildUIFrameSkins(const std::vector<std::vector<std::int32_t>>& skins)
{
    // +0 u32 count (not scrambled), then from 4 nine int32 image ids per skin, in piece order.
    std::vector<std::uint8_t> out;
    PutU32(out, static_cast<std::uint32_t>(skins.size()));
    for (const auto& s : skins)
        for (int j = 0; j < 9; ++j)
            PutU32(out, static_cast<std::uint32_t>(j < static_cast<int>(s.size()) ? s[j] : -1));
    ScrambleUITable(out.data() + 4, out.size() - 4);
    return out;
}

std::vector<std::uint8_t> BuildUITextureListRaw(const std::vector<S_UI_TEXTURE_ENTRY>& entries,
                                                const std::vector<std::uint16_t>& lengths, const std::string& names)
{
    // +0 u32 count (not scrambled), then from 4 one 6-byte entry per texture, scrambled as one
    // run; then the names back to back, scrambled as a second run.
    std::vector<std::uint8_t> out;
    PutU32(out, static_cast<std::uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        PutU16(out, i < lengths.size() ? lengths[i] : 0); // +0 name length
        PutU16(out, entries[i].nGroup);                   // +2 group
        PutU16(out, entries[i].nIndex);                   // +4 index in the group
    }
    ScrambleUITable(out.data() + 4, out.size() - 4);
    const size_t nameStart = out.size();
    out.insert(out.end(), names.begin(), names.end());
    ScrambleUITable(out.data() + nameStart, names.size());
    return out;
}

std::vector<std::uint8_t> BuildUITextureList(const std::vector<S_UI_TEXTURE_ENTRY>& textures)
{
    std::vector<std::uint16_t> lengths;
    std::string names;
    for (const S_UI_TEXTURE_ENTRY& t : textures) {
        lengths.push_back(static_cast<std::uint16_t>(t.name.size()));
        names += t.name;
    }
    return BuildUITextureListRaw(textures, lengths, names);
}

std::vector<std::uint8_t> BuildUICursorEntry(const std::vector<S_UI_CURSOR_ENTRY>& cursors)
{
    // +0 unused, +4 u32 count, +8 per image {u16 hot x, u16 hot y}, then from 8 + 4 * count
    // per image 32 rows of 32 A8R8G8B8 pixels, top row first.
    std::vector<std::uint8_t> out;
    PutU32(out, 0);
    PutU32(out, static_cast<std::uint32_t>(cursors.size()));
    for (const S_UI_CURSOR_ENTRY& c : cursors) {
        PutU16(out, c.nHotX);
        PutU16(out, c.nHotY);
    }
    for (const S_UI_CURSOR_ENTRY& c : cursors)
        for (std::uint32_t p : c.anPixels)
            PutU32(out, p);
    return out;
}

} // namespace tools
