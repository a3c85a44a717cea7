#pragma once
// The inputs that once broke a reader, kept as files beside the runner, joined to their formats.
#include "RobustnessCase.h"

#include <string>
#include <vector>

namespace robust {

// Reads every file of folder into the recorded inputs of its format:
//   runner-<format>-<case>.bin   the bytes of that runner case, with the case's variant;
//   handled-<format>-<case>.bin  a runner case whose bytes are a well-formed record that broke the
//                                program's handling of it: run with the case's variant, it may be
//                                accepted, and must leave the process sound;
//   program-<case>.bin           a further case of the format "program";
//   crash-effect-*, repro-effect-*, slow-effect-*  whole effect files, to "sampleeffect" (its
//                                mode 1: 30 updates of 1/30 s).
// False with the reason when a file cannot be read or names no known format.
bool AddRecordedInputs(std::vector<SFormat>& formats, const std::string& folder, std::string& error);

} // namespace robust
