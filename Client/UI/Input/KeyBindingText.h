#pragma once
// The text a key label shows for an action's key binding: the modifier texts 509, 510 and 511 of
// text table 3 (bits 0, 1 and 2), then the key's name from list 273 of text table 1.
#include <cstdint>
#include <string>

// The action's first key, or its second when the first has code 0. False, with text untouched,
// when that key's code is 0 or above 144 (no key a label can name).
bool BuildKeyBindingText(int action, std::wstring& text);
