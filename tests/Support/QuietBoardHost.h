#pragma once
// A field-map board host for tests that only load boards: every board id (or only `onlyKey`
// when it is not 0) has the one map given; errors, notifies, requests and panel calls go nowhere.
#include "Client/UI/Windows/FieldMap/FieldMapBoardHost.h"

namespace testing_support {

class CQuietBoardHost : public IFieldMapBoardHost {
public:
    explicit CQuietBoardHost(const S_BOARD_MAP_INFO& map, int32_t onlyKey = 0) : m_Map(map), m_nOnlyKey(onlyKey) {}

    bool GetMapInfo(int32_t key, S_BOARD_MAP_INFO& info) override
    {
        if (m_nOnlyKey != 0 && key != m_nOnlyKey)
            return false;
        info = m_Map;
        return true;
    }
    void ShowErrorText(int32_t) override {}
    void ShowStatusError(int32_t) override {}
    void Notify(int32_t) override {}
    void SendRequest(int32_t, int32_t, const CRequestBlock*) override {}
    void ReleaseDrawRight() override {}
    void OnCurrentBoardChanged() override {}
    void RefreshDrawButtons() override {}
    int32_t GetOwnId() override { return 0; }

private:
    S_BOARD_MAP_INFO m_Map;
    int32_t m_nOnlyKey;
};

// A square map of `pixels` covering `worldSize` units from (originX, originZ).
inline S_BOARD_MAP_INFO SquareMap(float pixels, float worldSize, float originX, float originZ)
{
    S_BOARD_MAP_INFO m;
    m.fImageWidth = m.fImageHeight = pixels;
    m.fWorldWidth = m.fWorldHeight = worldSize;
    m.fOriginX = originX;
    m.fOriginZ = originZ;
    return m;
}

} // namespace testing_support
