#pragma once
// The benchmark's sample UI sheet served from memory to tests that draw the interface on a real
// device: the sheet's texture, image list, frame skins and texture list (and, when asked, the
// cursors) loaded into the image table and texture cache, and the UI font made.
#include "UIDrawTestSupport.h"

#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UITextureCache.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"
#include "tools/DataWriters/UISampleAtlas.h"
#include "tools/DataWriters/Tables/UITableWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace uitest {

// Call through ASSERT_NO_FATAL_FAILURE: a file that cannot be made or loaded fails the test.
inline void LoadSampleUISheet(CMemoryFiles& files, bool withCursors = false)
{
    tools::S_UI_SAMPLE_SHEET sheet;
    tools::BuildUISampleSheet(sheet);
    tools::S_GT1G_TEXTURE texture;
    std::string error;
    ASSERT_TRUE(tools::MakeGt1gTexture2D(tools::GT1G_A8R8G8B8, sheet.pixels, tools::S_UI_SAMPLE_SHEET::kSizeLog2,
                                         tools::S_UI_SAMPLE_SHEET::kSizeLog2, 1, texture, error))
        << error;
    texture.nMagFilter = texture.nMinFilter = texture.nMipFilter = 0;
    texture.nAddressU = texture.nAddressV = 1;
    ASSERT_TRUE(tools::WriteGt1gFile({texture}, 400, files.files[0x03000000], error)) << error;
    files.files[UI_FILE_IMAGE_LIST] = tools::BuildUIImageList(sheet.images);
    files.files[UI_FILE_FRAME_SKINS] = tools::BuildUIFrameSkins(sheet.skins);
    files.files[UI_FILE_TEXTURE_LIST] = tools::BuildUITextureList({{0, 0, "Data\\UI\\uisheet.gt1"}});
    if (withCursors)
        files.files[UI_FILE_CURSORS] = tools::BuildUICursorEntry(sheet.cursors);
    g_UITextureCache.SetFileDataManager(&files);
    ASSERT_TRUE(g_UIImageTable.Load(&files));
    ASSERT_TRUE(g_UIImageTable.LoadTextureList(&files, false, L"C:\\game\\", g_UITextureCache));
    ASSERT_TRUE(g_UIFont.Init());
}

} // namespace uitest
