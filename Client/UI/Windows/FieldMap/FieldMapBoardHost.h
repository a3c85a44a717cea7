#pragma once
// What the field map's marker boards need of the controller that owns them: the map info of a
// board, the error texts, the bindings it notifies, the requests it sends and the map panel it
// tells about the current board. The field map controller implements it; tests supply their own.
#include <cstdint>

class CRequestBlock;

// The part of a map-info row the boards use: the map image's size in pixels, the world size and
// the world origin (x and z), in world units.
struct S_BOARD_MAP_INFO {
    float fImageWidth = 0.0f;
    float fImageHeight = 0.0f;
    float fWorldWidth = 0.0f;
    float fWorldHeight = 0.0f;
    float fOriginX = 0.0f;
    float fOriginZ = 0.0f;
};

class IFieldMapBoardHost {
public:
    virtual ~IFieldMapBoardHost() = default;
    // False when the key has no map-info row (sizes then stay zero).
    virtual bool GetMapInfo(int32_t key, S_BOARD_MAP_INFO& info) = 0;
    // A text of text table 3 shown as an error (the full key pool's 249).
    virtual void ShowErrorText(int32_t textId) = 0;
    // The text and kind of a reply's status code.
    virtual void ShowStatusError(int32_t status) = 0;
    virtual void Notify(int32_t bindingId) = 0;
    // A request to the request router with its reply command and parameter block (null: none).
    virtual void SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock* block) = 0;
    // Request 15387: give the drawing right up.
    virtual void ReleaseDrawRight() = 0;
    // The map panel's command "the current board changed".
    virtual void OnCurrentBoardChanged() = 0;
    // The map panel refreshes its drawing buttons.
    virtual void RefreshDrawButtons() = 0;
    virtual int32_t GetOwnId() = 0;
};
