#pragma once
// Lays out the sample Data folder of a benchmark run.
#include <string>

namespace tools {

// Creates <root>/Data with every sample file. Returns false with a message on failure.
bool BuildSampleData(const std::string& root, std::string& error);

} // namespace tools
