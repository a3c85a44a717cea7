#pragma once
// The shader-file manifest that ShaderBuild packs: one statement per line, '#' starts a comment.
//   version 0110                       four characters
//   vertex-profile 16 / pixel-profile 0x10010 / passes 1 / row-mask 0x2000400 / extra-stages 0
//   lighting w0 .. w11                 one lighting-set entry (12 words)
//   set1 v / skinning f w b i / material f v / set5 a b c
//   stages flags count c0 a0 c1 a1 ... up to eight operation pairs
//   const-size S / const b0 b1 ...     constant sets of S bytes
//   sampler-table extra [slotA slotB stage coord]...
//   pass vertex pixel table            pass-table entries in order (-1 = no program)
//   vertex-program file.vsa / pixel-program file.psa    (relative to the manifest)
//   accessory name flags
// Numbers are decimal or 0x-hexadecimal, and may be negative.
#include "tools/DataWriters/Shaders/ShaderFileWriter.h"

#include <string>

namespace tools {

// Parses a manifest; program sources are read relative to folder and assembled.
bool ParseShaderManifest(const std::string& text, const std::string& folder, S_SHADER_WRITER_DESC& desc,
                         std::string& error);

} // namespace tools
