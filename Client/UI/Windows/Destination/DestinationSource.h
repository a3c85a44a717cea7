#pragma once
// What the destination controller (0x5001B) and its popup read of the game state: the destination
// state (current point, the points known to the player, names and fares from the current point)
// and the own player's money, and the once-only command to the HUD root panel. The application
// implements it over the game state and installs it at game set-up; without one there is no
// point and no player.
#include <cstdint>
#include <string>

class IDestinationSource {
public:
    virtual ~IDestinationSource() = default;

    // 0 when there is none.
    virtual int32_t GetCurrentPoint() const { return 0; }
    // True for ids 1-50 the player knows.
    virtual bool IsPointKnown(int32_t /*point*/) const { return false; }
    // The point's name; false when the name table has no row for it.
    virtual bool GetPointName(int32_t /*point*/, std::wstring& /*name*/) const { return false; }
    // The fare from the current point to the point; -1 without a fare row.
    virtual int32_t GetFare(int32_t /*point*/) const { return -1; }
    // The own player's money; false without an own player.
    virtual bool GetOwnMoney(int64_t& /*money*/) const { return false; }
    // The HUD root panel's command 0x40021, sent once.
    virtual void RequestRootPanelCommandOnce() {}
};

IDestinationSource& GetDestinationSource();
// Installs the source (null puts the default back); returns what was installed before.
IDestinationSource* SetDestinationSource(IDestinationSource* source);
