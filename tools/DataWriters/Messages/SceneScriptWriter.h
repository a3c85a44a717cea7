#pragma once
// Writes scene scripts: UTF-8 CSV with the columns "Key", "Time", "Command", "Param1" to
// "Param8" and CR LF line ends. Keys are numbered from 1 in the order rows are added.
#include <string>
#include <vector>

namespace tools {

class CSceneScriptWriter {
public:
    // Adds a row; params beyond the eighth are ignored, missing ones are written empty.
    CSceneScriptWriter& Row(int time, const std::string& command, const std::vector<std::string>& params = {});
    std::string Text() const;

    // Quotes a cell when it holds a comma or a double quote.
    static std::string Cell(const std::string& text);

private:
    std::vector<std::string> m_Lines;
};

} // namespace tools
