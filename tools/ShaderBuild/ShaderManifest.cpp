/*
 * Turns manifest text into a shader descriptor and stops at the first bad line with a message in
 * error. Each line loses its comment and is split into a keyword and arguments; the numeric
 * arguments are converted before the keyword is looked at, so the branches work on ready 64-bit
 * numbers. Single-value statements overwrite their field, while list statements append, which
 * makes line order the order of the entries. Program statements also read and assemble a source
 * file on the spot.
 */
#include "tools/ShaderBuild/ShaderManifest.h"

#include "tools/DataWriters/Shaders/ShaderAssembler.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace tools {

namespace {

// Base 0 lets the prefix choose the radix: 0x10 is 16, and a leading zero means octal, so 010 is
// 8. The whole word must be used up, which refuses 12abc.
bool ToNumber(const std::string& word, int64_t& out)
{
    try {
        size_t used = 0;
        out = std::stoll(word, &used, 0);
        return used == word.size();
    } catch (...) {
        // stoll throws both for a word without digits and for a value beyond signed 64 bits;
        // either counts as a bad number.
        return false;
    }
}

bool ReadProgram(const std::string& folder, const std::string& name, std::vector<uint32_t>& code, std::string& error)
{
    std::ifstream in(folder + "/" + name, std::ios::binary);
    if (!in) {
        error = "cannot read " + name;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (!AssembleShaderSource(ss.str(), code, error)) {
        // Puts the file name before the assembler's own message.
        error = name + ": " + error;
        return false;
    }
    return true;
}

} // namespace

// On failure d keeps what the earlier lines put in it, so use it only after a true result. Text
// without any statement succeeds and leaves d unchanged.
bool ParseShaderManifest(const std::string& text, const std::string& folder, S_SHADER_WRITER_DESC& d,
                         std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        // Counted before blank lines are skipped, so messages give the line as an editor shows it.
        ++lineNo;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::string key;
        // Reading by whitespace also drops the carriage return of a Windows line end, which
        // getline leaves in place.
        if (!(words >> key))
            continue;
        std::vector<std::string> args;
        for (std::string w; words >> w;)
            args.push_back(w);
        std::vector<int64_t> n;
        // These statements start with a word that is not a number. It stays in args only, so n
        // begins at the second argument: for an accessory, args[0] is the name and n[0] the flags.
        const bool textArgs = key == "version" || key == "vertex-program" || key == "pixel-program" || key == "accessory";
        for (size_t i = textArgs ? 1 : 0; i < args.size(); ++i) {
            int64_t v;
            if (!ToNumber(args[i], v)) {
                error = "line " + std::to_string(lineNo) + ": bad number '" + args[i] + "'";
                return false;
            }
            n.push_back(v);
        }
        // Must pass before a branch indexes args or n by a fixed position. It counts args, so the
        // name of an accessory is included in its 2.
        const auto need = [&](size_t count) {
            if (args.size() == count)
                return true;
            error = "line " + std::to_string(lineNo) + ": '" + key + "' takes " + std::to_string(count) + " values";
            return false;
        };
        if (key == "version") {
            // The count is tested first so that args[0] is not touched when the line has no
            // argument.
            if (!need(1) || args[0].size() != 4) {
                error = "line " + std::to_string(lineNo) + ": version takes four characters";
                return false;
            }
            for (int i = 0; i < 4; ++i)
                d.version[i] = args[0][i];
        } else if (key == "vertex-profile") {
            if (!need(1))
                return false;
            // The cast keeps the low 32 bits, so -1 is stored as 0xFFFFFFFF.
            d.nVertexProfile = static_cast<uint32_t>(n[0]);
        } else if (key == "pixel-profile") {
            if (!need(1))
                return false;
            d.nPixelProfile = static_cast<uint32_t>(n[0]);
        } else if (key == "passes") {
            if (!need(1))
                return false;
            d.nPassCount = static_cast<uint32_t>(n[0]);
        } else if (key == "row-mask") {
            if (!need(1))
                return false;
            d.nRowMask = static_cast<uint64_t>(n[0]);
        } else if (key == "extra-stages") {
            if (!need(1))
                return false;
            d.nExtraStages = static_cast<uint16_t>(n[0]);
        } else if (key == "lighting") {
            if (!need(12))
                return false;
            std::array<uint32_t, 12> e;
            for (int i = 0; i < 12; ++i)
                e[i] = static_cast<uint32_t>(n[i]);
            d.lightingSets.push_back(e);
        } else if (key == "set1") {
            if (!need(1))
                return false;
            d.set1.push_back(static_cast<uint32_t>(n[0]));
        } else if (key == "skinning") {
            if (!need(4))
                return false;
            d.skinningSets.push_back({uint32_t(n[0]), uint32_t(n[1]), uint32_t(n[2]), uint32_t(n[3])});
        } else if (key == "material") {
            if (!need(2))
                return false;
            d.materialSets.push_back({uint32_t(n[0]), uint32_t(n[1])});
        } else if (key == "set5") {
            if (!need(3))
                return false;
            d.set5.push_back({int8_t(n[0]), int8_t(n[1]), int8_t(n[2])});
        } else if (key == "stages") {
            // Two leading numbers plus whole pairs, so the size is even and 18 at most; the last
            // possible pair then lands in ops[7]. With six numbers, i = 2 fills ops[0] and i = 4
            // fills ops[1].
            if (n.size() < 2 || n.size() % 2 || n.size() > 18) {
                error = "line " + std::to_string(lineNo) + ": stages takes flags, count and up to eight pairs";
                return false;
            }
            S_SHADER_WRITER_STAGE_SET s;
            s.nFlags = uint32_t(n[0]);
            s.nStageCount = uint32_t(n[1]);
            for (size_t i = 2; i + 1 < n.size(); i += 2)
                s.ops[(i - 2) / 2] = {int16_t(n[i]), int16_t(n[i + 1])};
            d.stageSets.push_back(s);
        } else if (key == "const-size") {
            if (!need(1))
                return false;
            d.nConstSetSize = static_cast<uint32_t>(n[0]);
        } else if (key == "const") {
            std::vector<uint8_t> bytes;
            for (int64_t v : n)
                bytes.push_back(static_cast<uint8_t>(v));
            d.constSets.push_back(bytes);
        } else if (key == "sampler-table") {
            // One number alone is valid and gives a table without records. Five give one record;
            // six are refused because (6 - 1) % 4 is 1.
            if (n.empty() || (n.size() - 1) % 4) {
                error = "line " + std::to_string(lineNo) + ": sampler-table takes extra stages and groups of four";
                return false;
            }
            S_SHADER_WRITER_SAMPLER_TABLE t;
            t.nExtraStages = static_cast<uint16_t>(n[0]);
            for (size_t i = 1; i + 3 < n.size(); i += 4)
                t.records.push_back({int16_t(n[i]), int16_t(n[i + 1]), int16_t(n[i + 2]), int16_t(n[i + 3])});
            d.samplerTables.push_back(t);
        } else if (key == "pass") {
            if (!need(3))
                return false;
            // The indices are stored unchecked here, so a pass line may stand above the program
            // lines it refers to.
            d.passes.push_back({int16_t(n[0]), int16_t(n[1]), uint32_t(n[2])});
        } else if (key == "vertex-program" || key == "pixel-program") {
            if (!need(1))
                return false;
            // Vertex and pixel programs go to separate lists, each numbered from 0 in order of
            // appearance.
            std::vector<uint32_t> code;
            if (!ReadProgram(folder, args[0], code, error))
                return false;
            (key == "vertex-program" ? d.vertexPrograms : d.pixelPrograms).push_back(code);
        } else if (key == "accessory") {
            if (!need(2))
                return false;
            S_SHADER_WRITER_ACCESSORY a;
            a.name = args[0];
            a.nFlags = static_cast<uint8_t>(n[0]);
            d.accessories.push_back(a);
        } else {
            error = "line " + std::to_string(lineNo) + ": unknown statement '" + key + "'";
            return false;
        }
    }
    return true;
}

} // namespace tools
