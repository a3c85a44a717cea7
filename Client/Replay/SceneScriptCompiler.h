#pragma once
// Compiles a scene script (a CSV table with the columns "Key", "Time", "Command", "Param1" to
// "Param8") into the compact command buffer the scene-script runner walks, and the pure maths the
// runner's camera program uses.
#include <cstddef>
#include <cstdint>

namespace scene {

constexpr size_t kCommandBufferSize = 4092;
constexpr size_t kMaxScriptText = 10240;

enum SceneCode : uint8_t {
    CODE_SET = 0,
    CODE_ATTACH = 1,
    CODE_END = 3,
    CODE_SPECIAL1 = 4,
    CODE_ACTION = 5,
    CODE_SCENETIME = 6,
    CODE_CHAT = 7,
    CODE_PATH = 8,
    CODE_REMOVE = 9,
    CODE_SOUND = 10,
};

#pragma pack(push, 1)
struct S_SCENE_HEADER {
    uint16_t delay;  // 0: tenths of a second after the previous command
    uint8_t code;    // 2
    uint8_t unused;  // 3
};
static_assert(sizeof(S_SCENE_HEADER) == 4, "scene record header");

struct S_SCENE_SET {
    S_SCENE_HEADER header; // 0
    float eye[3];          // 4
    float target[3];       // 16
    float duration;        // 28
    uint8_t easing;        // 32
    uint8_t unused[3];     // 33
};
static_assert(sizeof(S_SCENE_SET) == 36, "SET record");

struct S_SCENE_ATTACH {
    S_SCENE_HEADER header; // 0
    int32_t actorId;       // 4
    float heading;         // 8
    float pitch;           // 12
    float distance;        // 16
    float duration;        // 20
    uint8_t easing;        // 24
    uint8_t unused[3];     // 25
};
static_assert(sizeof(S_SCENE_ATTACH) == 28, "ATTACH record");

struct S_SCENE_ACTION {
    S_SCENE_HEADER header; // 0
    int32_t actorId;       // 4
    int32_t motion;        // 8
};
static_assert(sizeof(S_SCENE_ACTION) == 12, "ACTION record");

struct S_SCENE_TIME {
    S_SCENE_HEADER header; // 0
    int32_t hour;          // 4
    int32_t minute;        // 8
    int32_t weather;       // 12
};
static_assert(sizeof(S_SCENE_TIME) == 16, "SCENETIME record");

// Followed by the text bytes, a zero byte and one unused byte.
struct S_SCENE_CHAT {
    S_SCENE_HEADER header; // 0
    int32_t actorId;       // 4
    uint16_t length;       // 8
};
static_assert(sizeof(S_SCENE_CHAT) == 10, "CHAT record head");

struct S_SCENE_PATH {
    S_SCENE_HEADER header;  // 0
    float position[4][3];   // 4
    float target[4][3];     // 52
    float duration;         // 100
    uint8_t easing;         // 104
    uint8_t unused[3];      // 105
};
static_assert(sizeof(S_SCENE_PATH) == 108, "path record");

struct S_SCENE_REMOVE {
    S_SCENE_HEADER header; // 0
    int32_t actorId;       // 4
};
static_assert(sizeof(S_SCENE_REMOVE) == 8, "REMOVE record");

struct S_SCENE_SOUND {
    S_SCENE_HEADER header; // 0
    int32_t actorId;       // 4
    int32_t sound;         // 8
};
static_assert(sizeof(S_SCENE_SOUND) == 12, "SOUND record");
#pragma pack(pop)

// Size of the record starting at the buffer (header included), 0 when the code is unknown or
// the record does not fit in the given length.
size_t SceneRecordSize(const uint8_t* record, size_t available);

// Compiles the script text (only its first kMaxScriptText bytes are read) into buffer, which
// holds capacity bytes (at most kCommandBufferSize are used). Returns the compiled size:
// 0 for text without a header line or with an unknown command word. A script that needs more
// room than the buffer has stops at its last whole command.
size_t CompileSceneScript(const uint8_t* text, size_t length, uint8_t* buffer, size_t capacity);

// Easing of a camera blend: x = elapsed / duration.
float SceneEase(int type, float x);

// A Catmull-Rom segment through p[0..3] at t in [0, 1], running from p[1] to p[2].
void SceneSegmentPoint(const float p[4][3], float t, float out[3]);

} // namespace scene
