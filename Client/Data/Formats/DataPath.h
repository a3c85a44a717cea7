#pragma once
// Checks on relative names that data files supply (pack names, loose-file paths) before they
// are joined to the program folder.
#include <string>

namespace datapath {

// True for a plain relative name: not empty, no leading '/' or '\', no control byte and none of
// ':' '?' '*' '"' '<' '>' '|', no empty component ("a//b", "a/") and no ".." component.
bool IsPlainRelativeName(const std::string& name);

// True when name is plain and its first component is the Data folder (any case), so the
// joined path stays inside the program's Data folder.
bool IsUnderDataFolder(const std::string& name);

} // namespace datapath
