/*
 * Turns the CSV text of a scene script into a packed run of binary records, and supplies the size
 * check and curve maths needed to play them. CompileSceneScript reads the table row by row, fills
 * a record for the row's command and appends it through a bounded writer; path rows are gathered
 * first and give a record only once four points are known. SceneRecordSize must agree with the
 * layouts written here, because playback steps from record to record by its result. SceneEase and
 * SceneSegmentPoint keep no state and turn elapsed time into a blend factor and a point.
 */
#include "Client/Replay/SceneScriptCompiler.h"

#include "Client/Replay/CsvTable.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace scene {

namespace {

constexpr float kPi = 3.1415927f;

// Fills a buffer it does not own, up to the smaller of the given capacity and kCommandBufferSize.
// Records go in whole or not at all, so the first Size() bytes can be walked record by record.
class CommandWriter {
public:
    CommandWriter(uint8_t* buffer, size_t capacity)
        : m_pBuffer(buffer), m_nCapacity(capacity < kCommandBufferSize ? capacity : kCommandBufferSize)
    {
    }
    // Appends one whole record; false (and nothing written) when it does not fit.
    bool Append(const void* record, size_t size)
    {
        // The size never exceeds the capacity, so the subtraction cannot wrap, whereas adding the
        // two sizes could.
        if (size > m_nCapacity - m_nSize)
            return false;
        std::memcpy(m_pBuffer + m_nSize, record, size);
        m_nSize += size;
        return true;
    }
    size_t Size() const { return m_nSize; }

private:
    uint8_t* m_pBuffer;
    size_t m_nCapacity;
    size_t m_nSize = 0;
};

// Reads the cells of one row by column name. It holds a reference to the table, and Text returns
// one into it, so neither may outlive the table. Float and TextInt parse the cell's text with atof
// and atoi, which give 0 where no number starts the text.
struct Row {
    const CCsvTable& table;
    int index;

    const std::string& Text(const char* col) const { return table.GetText(index, col); }
    float Float(const char* col) const { return static_cast<float>(std::atof(Text(col).c_str())); }
    int32_t Int(const char* col) const { return table.GetInt(index, col); }
    int32_t TextInt(const char* col) const { return std::atoi(Text(col).c_str()); }
};

// Indexed by the column's own number: kParam[4 + k] with k from 0 to 2 names Param4 to Param6.
const char* const kParam[9] = {"", "Param1", "Param2", "Param3", "Param4", "Param5", "Param6", "Param7", "Param8"};

// The delay is stored in 16 bits, so Time has to lie within 0 to 65535 to survive the cast.
S_SCENE_HEADER Header(const Row& row, uint8_t code)
{
    S_SCENE_HEADER h;
    h.delay = static_cast<uint16_t>(row.Int("Time"));
    h.code = code;
    h.unused = 0;
    return h;
}

} // namespace

// Returns the full length of the record at this position, or 0 when its code is unknown or it does
// not fit in the available bytes. A caller must treat 0 as the end, since stepping on by it would
// loop for ever.
size_t SceneRecordSize(const uint8_t* record, size_t available)
{
    if (available < sizeof(S_SCENE_HEADER))
        return 0;
    size_t size = 0;
    switch (record[2]) {
    case CODE_SET: size = sizeof(S_SCENE_SET); break;
    case CODE_ATTACH: size = sizeof(S_SCENE_ATTACH); break;
    case CODE_END:
    case CODE_SPECIAL1: size = sizeof(S_SCENE_HEADER); break;
    case CODE_ACTION: size = sizeof(S_SCENE_ACTION); break;
    case CODE_SCENETIME: size = sizeof(S_SCENE_TIME); break;
    case CODE_CHAT: {
        if (available < sizeof(S_SCENE_CHAT))
            return 0;
        uint16_t n;
        std::memcpy(&n, record + 8, 2);
        // The text length is read at byte 8, after the header and the actor id, and two zero bytes
        // follow the text. A text of 5 bytes therefore adds 7 to the fixed part.
        size = sizeof(S_SCENE_CHAT) + n + 2;
        break;
    }
    case CODE_PATH: size = sizeof(S_SCENE_PATH); break;
    case CODE_REMOVE: size = sizeof(S_SCENE_REMOVE); break;
    case CODE_SOUND: size = sizeof(S_SCENE_SOUND); break;
    default: return 0;
    }
    return size <= available ? size : 0;
}

// Returns the number of bytes written; 0 stands for missing input, a text that does not parse, an
// unknown command or a script without records. Text past kMaxScriptText is cut off before parsing.
size_t CompileSceneScript(const uint8_t* text, size_t length, uint8_t* buffer, size_t capacity)
{
    if (!text || !buffer)
        return 0;
    if (length > kMaxScriptText)
        length = kMaxScriptText;
    CCsvTable table(CCsvTable::ENCODING_UTF8, CCsvTable::LINE_ANY, ',', "Key");
    if (!table.Parse(text, length))
        return 0;

    CommandWriter out(buffer, capacity);
    // A sliding window of path points that lives across rows, so other commands may stand between
    // the rows of a path.
    float pathPos[4][3] = {};
    float pathTarget[4][3] = {};
    int pathCount = 0;
    float pathDuration = 0.0f;

    const int rows = table.GetRowCount();
    for (int i = 0; i < rows; ++i) {
        Row row{table, i};
        const std::string& cmd = row.Text("Command");
        bool fits = true;
        if (cmd == "SET") {
            S_SCENE_SET r = {};
            r.header = Header(row, CODE_SET);
            for (int k = 0; k < 3; ++k) {
                r.eye[k] = row.Float(kParam[1 + k]);
                r.target[k] = row.Float(kParam[4 + k]);
            }
            r.duration = row.Float("Param7");
            r.easing = static_cast<uint8_t>(row.Int("Param8"));
            fits = out.Append(&r, sizeof(r));
        } else if (cmd == "ATTACH") {
            S_SCENE_ATTACH r = {};
            r.header = Header(row, CODE_ATTACH);
            r.actorId = row.TextInt("Param1");
            r.heading = row.Float("Param2");
            r.pitch = row.Float("Param3");
            r.distance = row.Float("Param4");
            r.duration = row.Float("Param5");
            r.easing = static_cast<uint8_t>(row.Int("Param6"));
            fits = out.Append(&r, sizeof(r));
        } else if (cmd == "END" || cmd == "SPECIAL1") {
            S_SCENE_HEADER r = Header(row, cmd == "END" ? CODE_END : CODE_SPECIAL1);
            // Compilation ends at this row, and later rows are not even checked for unknown
            // commands. The result of Append can be ignored because the size returned next counts
            // only whole records.
            out.Append(&r, sizeof(r));
            return out.Size();
        } else if (cmd == "SCENETIME") {
            S_SCENE_TIME r = {};
            r.header = Header(row, CODE_SCENETIME);
            r.hour = row.Int("Param1");
            r.minute = row.Int("Param2");
            r.weather = row.Int("Param3");
            fits = out.Append(&r, sizeof(r));
        } else if (cmd == "ACTION") {
            S_SCENE_ACTION r = {};
            r.header = Header(row, CODE_ACTION);
            r.actorId = row.TextInt("Param1");
            r.motion = row.Int("Param2");
            fits = out.Append(&r, sizeof(r));
        } else if (cmd == "CHAT") {
            const std::string& say = row.Text("Param2");
            // The whole record must fit in the buffer; a 16-bit length bounds the text as well.
            if (say.size() > kCommandBufferSize) {
                fits = false;
            } else {
                // Zero-filled, which supplies the two bytes after the text. The array has room for
                // the longest text let through above; Append then decides whether the record fits
                // in what is left of the buffer.
                uint8_t rec[sizeof(S_SCENE_CHAT) + kCommandBufferSize + 2] = {};
                S_SCENE_CHAT head = {};
                head.header = Header(row, CODE_CHAT);
                head.actorId = row.TextInt("Param1");
                head.length = static_cast<uint16_t>(say.size());
                std::memcpy(rec, &head, sizeof(head));
                std::memcpy(rec + sizeof(head), say.data(), say.size());
                fits = out.Append(rec, sizeof(head) + say.size() + 2);
            }
        } else if (cmd == "SS") {
            // Starts a new path by setting the first point and dropping the count to 1, so three
            // SC rows must follow before a record is written. The Time of a row that only gathers
            // points reaches no record.
            for (int k = 0; k < 3; ++k) {
                pathPos[0][k] = static_cast<float>(row.Int(kParam[1 + k]));
                pathTarget[0][k] = static_cast<float>(row.Int(kParam[4 + k]));
            }
            pathCount = 1;
        } else if (cmd == "SC") {
            int slot = pathCount;
            if (pathCount >= 4) {
                // With four points held, the oldest drops out: nine floats are points 1 to 3
                // moving to 0 to 2. The ranges overlap, hence memmove. Each further SC row thus
                // adds one more segment that starts where the last one ended.
                std::memmove(pathPos[0], pathPos[1], sizeof(float) * 9);
                std::memmove(pathTarget[0], pathTarget[1], sizeof(float) * 9);
                slot = 3;
            }
            for (int k = 0; k < 3; ++k) {
                pathPos[slot][k] = static_cast<float>(row.Int(kParam[1 + k]));
                pathTarget[slot][k] = static_cast<float>(row.Int(kParam[4 + k]));
            }
            // The duration is taken only while the window fills, so later segments reuse the one
            // from the row that gave the fourth point. Easing and delay come from each segment's
            // own row.
            if (pathCount < 4) {
                pathDuration = static_cast<float>(row.Int("Param7"));
                ++pathCount;
            }
            if (pathCount == 4) {
                S_SCENE_PATH r = {};
                r.header = Header(row, CODE_PATH);
                std::memcpy(r.position, pathPos, sizeof(pathPos));
                std::memcpy(r.target, pathTarget, sizeof(pathTarget));
                r.duration = pathDuration;
                r.easing = static_cast<uint8_t>(row.Int("Param8"));
                fits = out.Append(&r, sizeof(r));
            }
        } else if (cmd == "REMOVE") {
            S_SCENE_REMOVE r = {};
            r.header = Header(row, CODE_REMOVE);
            r.actorId = row.TextInt("Param1");
            fits = out.Append(&r, sizeof(r));
        } else if (cmd == "SOUND") {
            S_SCENE_SOUND r = {};
            r.header = Header(row, CODE_SOUND);
            r.actorId = row.TextInt("Param1");
            r.sound = row.Int("Param2");
            fits = out.Append(&r, sizeof(r));
        } else {
            // An unknown command word voids the whole script.
            return 0;
        }
        if (!fits)
            break; // the buffer is full: keep the whole commands written so far
    }
    return out.Size();
}

// Maps the elapsed fraction x to a blend factor, where x at or above 1 gives exactly 1 for every
// type. At x = 0.5, type 1 gives about 0.29 (slow start), type 2 about 0.71 (slow end) and type 3
// gives 0.5 (slow at both ends). Type 4 is at the end from the outset, and unknown types are
// linear. The caller must rule out a zero duration before dividing.
float SceneEase(int type, float x)
{
    if (x >= 1.0f)
        return 1.0f;
    switch (type) {
    case 0: return x;
    case 1: return 1.0f - std::cos(x * kPi / 2.0f);
    case 2: return std::sin(x * kPi / 2.0f);
    case 3: return 0.5f - std::cos(x * kPi) * 0.5f;
    case 4: return 1.0f;
    default: return x;
    }
}

// The curve runs from P1 at t = 0 to P2 at t = 1; P0 and P3 only shape its direction there. This
// is why windows shifted by one point join without a gap.
void SceneSegmentPoint(const float p[4][3], float t, float out[3])
{
    // (1, t, t^2, t^3) times the Catmull-Rom basis gives the weights of P0..P3.
    const float t2 = t * t, t3 = t2 * t;
    // The weights add up to 1 for any t. At t = 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625.
    const float w0 = -0.5f * t + 1.0f * t2 - 0.5f * t3;
    const float w1 = 1.0f - 2.5f * t2 + 1.5f * t3;
    const float w2 = 0.5f * t + 2.0f * t2 - 1.5f * t3;
    const float w3 = -0.5f * t2 + 0.5f * t3;
    for (int k = 0; k < 3; ++k)
        out[k] = w0 * p[0][k] + w1 * p[1][k] + w2 * p[2][k] + w3 * p[3][k];
}

} // namespace scene
