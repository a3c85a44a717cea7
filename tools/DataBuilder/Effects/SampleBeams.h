#pragma once
// The beams of the sample runs: the band texture (0x04040012, eight frames side by side, each an
// eighth of the width, a soft band along v that flickers differently in each frame), the head
// definitions by kind, and the channelled skill the first run's talker casts on another.
#include <cstdint>
#include <vector>

#include "tools/DataWriters/Models/TextureFileWriter.h"

namespace tools {

class CDataFolderWriter;

constexpr std::uint32_t kSampleBeamTextureId = 0x04040012u;
constexpr std::uint32_t kSampleBeamFrameCount = 8;
// The head effects of beam kinds 0 to 3, and the kind definition that picks kind 1.
constexpr std::uint32_t kSampleBeamHeadFirst = 2210;
constexpr std::int32_t kSampleBeamKindDefinition = 2028;
// The skill (and its action) whose use joins caster and target by a beam while the caster
// channels: its main row's column 17 is set.
constexpr std::int32_t kSampleChannelSkill = 102;
// The source point set of its beam: the caster's right hand.
constexpr std::int32_t kSampleChannelPointSet = 2;

// 128 x 64: frame f covers columns 16 f to 16 f + 15 (u across the band, the brightest in the
// middle of the frame), rows run along the beam (v), the band fading at both ends.
std::vector<S_RGBA> SampleBeamImage();

// Adds the texture file with its mip chain; a set that cannot be made is reported on stderr and
// left out.
void AddSampleBeamTexture(CDataFolderWriter& writer);

} // namespace tools
