#pragma once
// The counter bands of data table 0xDF231700 (key, lower bound in column 0, upper bound in
// column 1) and their names in table 0xC84CB53D (text column 0, keyed by the band key): which band
// holds a counter value, its name, and the largest upper bound, the scale of the band gauge.
#include <cstdint>
#include <string>

constexpr uint32_t kCounterBandTable = 0xDF231700u;
constexpr uint32_t kCounterBandNameTable = 0xC84CB53Du;

// The key of the first band, in row order, with lower <= value <= upper (signed); 0 for none or
// without the table. A value on the bound shared by two bands takes the earlier row's band.
int32_t FindCounterBand(int32_t value);
// The name of the band that holds the value; empty when the band or its name is missing.
std::wstring GetCounterBandName(int32_t value);
// The largest upper bound over all bands, compared unsigned; 0 without the table or rows.
uint32_t GetCounterBandMax();
