#pragma once
// Readers with faults planted on purpose, to show that the runner reports each kind of fault
// once, at its case, and that the cases after it run in a clean process.
#include "RobustnessCase.h"

#include <string>
#include <vector>

namespace robust {

// The planted readers: each faults on the cases PlantedFaultAt() names and nowhere else.
std::vector<SFormat> PlantedFormats();
bool PlantedFaultAt(uint64_t caseNumber);
// What the runner's report of a planted format's fault must say (every part).
std::vector<std::string> PlantedReport(const std::string& format);

} // namespace robust
