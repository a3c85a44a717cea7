#pragma once
// UTF-8 into the framework's wide string.
#include "Platform/MFC/String.h"

// Converts count bytes (count < 0: up to the source's 0 byte) into out, which ends at the
// first 0 unit of the result. Returns 1.
int Utf8ToWideString(const char* src, CStringW& out, int count);
