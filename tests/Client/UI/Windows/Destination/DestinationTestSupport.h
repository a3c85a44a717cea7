#pragma once
// The destination tests' fixtures: a point control as the destination window would lay it out (a
// radio member carrying the destination id of its point) and a destination state the test fills.
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Windows/Destination/DestinationPoint.h"
#include "Client/UI/Windows/Destination/DestinationSource.h"

#include <map>
#include <set>
#include <string>

class CDestinationPointButton : public CUIRadioButton, public IDestinationPoint {
public:
    explicit CDestinationPointButton(int32_t id) : m_nDestination(id) {}
    int32_t GetDestinationId() const override { return m_nDestination; }

private:
    int32_t m_nDestination;
};

class CFakeDestinationSource : public IDestinationSource {
public:
    int32_t GetCurrentPoint() const override { return current; }
    bool IsPointKnown(int32_t point) const override { return point >= 1 && point <= 50 && known.count(point) != 0; }
    bool GetPointName(int32_t point, std::wstring& name) const override
    {
        auto it = names.find(point);
        if (it == names.end())
            return false;
        name = it->second;
        return true;
    }
    int32_t GetFare(int32_t point) const override
    {
        auto it = fares.find(point);
        return it == fares.end() ? -1 : it->second;
    }
    bool GetOwnMoney(int64_t& value) const override
    {
        value = money;
        return hasPlayer;
    }
    void RequestRootPanelCommandOnce() override { ++rootCommands; }

    int32_t current = 0;
    std::set<int32_t> known;
    std::map<int32_t, std::wstring> names;
    std::map<int32_t, int32_t> fares;
    int64_t money = 0;
    bool hasPlayer = true;
    int rootCommands = 0;
};
