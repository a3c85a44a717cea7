#include "tools/DataBuilder/SampleUI.h"

#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"
#include "tools/DataWriters/UISampleAtlas.h"
#include "tools/DataWriters/Tables/UITableWriter.h"

#include <cstdio>

namespace tools {

namespace {

bool AddAll(CDataFolderWriter& writer, std::string& error)
{
    S_UI_SAMPLE_SHEET sheet;
    BuildUISampleSheet(sheet);
    S_GT1G_TEXTURE texture;
    if (!MakeGt1gTexture2D(GT1G_A8R8G8B8, sheet.pixels, S_UI_SAMPLE_SHEET::kSizeLog2, S_UI_SAMPLE_SHEET::kSizeLog2, 1, texture, error))
        return false;
    texture.nAddressU = texture.nAddressV = 1; // clamp
    texture.nMagFilter = texture.nMinFilter = 0; // point: pieces sit edge to edge on the sheet
    texture.nMipFilter = 0;
    std::vector<std::uint8_t> file;
    if (!WriteGt1gFile({texture}, 400, file, error))
        return false;
    const struct {
        std::uint32_t id;
        std::vector<std::uint8_t> bytes;
    } files[] = {
        {0x03000000, file},
        {0x03030001, BuildUIImageList(sheet.images)},
        {0x03030002, BuildUIFrameSkins(sheet.skins)},
        {0x03030003, BuildUITextureList({{0, 0, "Data\\UI\\uisheet.gt1"}})},
        {0x03020001, BuildUICursorEntry(sheet.cursors)},
    };
    for (const auto& f : files)
        if (!writer.AddFile(f.id, f.bytes)) {
            char text[64];
            std::snprintf(text, sizeof(text), "cannot add UI file %08X", f.id);
            error = text;
            return false;
        }
    return true;
}

} // namespace

void AddSampleUI(CDataFolderWriter& writer)
{
    std::string error;
    if (!AddAll(writer, error))
        std::fprintf(stderr, "sample UI: %s\n", error.c_str());
}

} // namespace tools
