/*
 * Collects finished CSV lines and joins them on request. Row passes the command and parameters
 * through Cell and stores one line; Text puts the column header above the stored lines. Text
 * changes nothing, so rows can still be added after it.
 */
#include "tools/DataWriters/Messages/SceneScriptWriter.h"

namespace tools {

CSceneScriptWriter& CSceneScriptWriter::Row(int time, const std::string& command,
                                            const std::vector<std::string>& params)
{
    std::string line = std::to_string(m_Lines.size() + 1) + "," + std::to_string(time) + "," + Cell(command);
    // Eight cells are written whatever params holds: a first Row(30, "X", {"a,b"}) stores
    // 1,30,X,"a,b",,,,,,,
    for (size_t i = 0; i < 8; ++i)
        line += "," + (i < params.size() ? Cell(params[i]) : std::string());
    m_Lines.push_back(line);
    return *this;
}

std::string CSceneScriptWriter::Text() const
{
    std::string text = "Key,Time,Command,Param1,Param2,Param3,Param4,Param5,Param6,Param7,Param8\r\n";
    for (const std::string& line : m_Lines)
        text += line + "\r\n";
    return text;
}

std::string CSceneScriptWriter::Cell(const std::string& text)
{
    if (text.find_first_of(",\"") == std::string::npos)
        return text;
    // The reader keeps doubled quotes as they stand, so a quote inside a cell stays single.
    return "\"" + text + "\"";
}

} // namespace tools
