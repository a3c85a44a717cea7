#pragma once
// The sample water: the four water shader files (0x04010029, 0x0401002A, 0x04010030,
// 0x04010032) whose programs project the reflection image onto the surface and add the water
// colour rows, the water-step pixel programs 22 and 23 with their "g_step" constant, and the
// water animation 0x0404000A (a few ripple frames the animated water shows).
#include <cstdint>

namespace tools {

class CDataFolderWriter;

constexpr std::uint32_t kSampleWaterAnimationId = 0x0404000A;
constexpr std::uint32_t kSampleWaterAnimationFrames = 4;
// Shader file indices of the four water shaders (slots 19 to 22).
constexpr std::uint16_t kSampleWaterShaderFiles[4] = {41, 48, 42, 50};

// Adds the shader files, the step programs and the animation; false (with a message on the
// error output) when one cannot be built.
bool AddSampleWater(CDataFolderWriter& writer);

} // namespace tools
