#pragma once
// Random bytes from the system's cryptographic generator, for the kit's secret exponents.
#include <cstdint>

// Fills count bytes; 1 on success, 0 when the generator refuses (nothing usable is written).
int vce_random_bytes(uint8_t* out, int count);
