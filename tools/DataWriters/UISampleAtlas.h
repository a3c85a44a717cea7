#pragma once
// The benchmark's UI sheet, painted in code: nine-slice looks for the frame skins the windows use,
// digit images 368..377, title-bar icons, the world overlay's balloon frame and icons, the start-screen, score and finish pictures, a wait
// icon with its animation frames, and the cursor shapes. Shared by the sample-data builder and
// the drawing tests so that both see the same content.
#include "tools/DataWriters/Models/TextureFileWriter.h"
#include "tools/DataWriters/Tables/UITableWriter.h"

#include <cstdint>
#include <vector>

namespace tools {

struct S_UI_SAMPLE_SHEET {
    static constexpr std::uint32_t kSize = 1024;
    static constexpr std::uint32_t kSizeLog2 = 10;
    std::vector<S_RGBA> pixels;                      // kSize x kSize, top row first
    std::vector<S_UI_IMAGE_ENTRY> images;            // index = image id; unused ids are 0 x 0
    std::vector<std::vector<std::int32_t>> skins;    // index = skin number
    std::vector<S_UI_CURSOR_ENTRY> cursors;          // shapes 0..7
};

// Image ids of the sample sheet's looks: look n's nine pieces are kSkinPieceBase + 9 n + piece.
constexpr std::int32_t kSkinPieceBase = 600;
constexpr int kSampleLookCount = 10;

// Paints the sheet and fills the tables; group 0, index 0 (resource 0x03000000) for every image.
void BuildUISampleSheet(S_UI_SAMPLE_SHEET& sheet);

} // namespace tools
