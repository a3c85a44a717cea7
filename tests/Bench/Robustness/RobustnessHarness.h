#pragma once
// Where the robustness runner's cases run: each input ends right before a no-access page,
// every allocation is measured against the format's bound, a fault is caught and reported, and
// a case that runs too long ends the run.
#include "RobustnessCase.h"

#include <cstdint>
#include <string>

namespace robust {

// Sets up the guarded areas, the heap counting, the fault handler and the hang watchdog.
bool StartHarness(std::string& error);
// Cases running longer are reported as hangs.
void SetCaseLimitMs(uint32_t ms);
// What a hang report names.
void SetCurrentFormat(const std::string& name);
void SetCurrentCase(uint64_t caseNumber);
uint64_t CurrentCase();
// What a hang report names instead of a case (a seed, a recorded input) and how to replay it.
void SetCurrentItem(const std::string& item, const std::string& replay);
// Called by the hang watchdog after its report, before it ends the process.
void SetHangReport(void (*report)());

// Feeds bytes to the format's reader; false with a description when the case failed, and
// accepted when the reader took them as valid.
bool RunBytes(const SFormat& f, const Bytes& bytes, uint32_t variant, std::string& problem, bool& accepted);

double Seconds();

} // namespace robust
