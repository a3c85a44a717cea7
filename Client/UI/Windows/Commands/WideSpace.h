#pragma once
// The blank test the name fields of several windows run before they send a name.

// 1 when the text holds a space (U+0020) or an ideographic space (U+3000) anywhere, else 0
// (also for an empty or missing text).
int HasWideSpace(const wchar_t* text);
