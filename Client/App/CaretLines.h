#pragma once
// Login-server texts come as one narrow text whose pages are separated by the marker "^p".
#include <string>
#include <vector>

// Splits text at every "^p" (a CR LF or LF right after a marker is skipped; a double-byte
// character's lead byte takes its trail byte with it, so a trail byte never starts a marker) and
// appends each non-empty piece to pieces. 1 when pieces then holds any, else 0.
int SplitCaretLines(const char* text, std::vector<std::string>& pieces);
