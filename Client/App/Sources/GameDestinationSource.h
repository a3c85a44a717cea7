#pragma once
// The destination controller's view of the game state: the destination state, the name and fare
// tables, the own player's money and the HUD root panel.
#include "Client/UI/Windows/Destination/DestinationSource.h"

class CCategory139Flags;
class CGameStateTask;

class CGameDestinationSource : public IDestinationSource {
public:
    // Over the program's game state unless another is given.
    explicit CGameDestinationSource(CGameStateTask* game = nullptr) : m_pGame(game) {}

    int32_t GetCurrentPoint() const override;
    bool IsPointKnown(int32_t point) const override;
    bool GetPointName(int32_t point, std::wstring& name) const override;
    int32_t GetFare(int32_t point) const override;
    bool GetOwnMoney(int64_t& money) const override;
    void RequestRootPanelCommandOnce() override;

private:
    CGameStateTask& Game() const;
    const CCategory139Flags& Points() const;

    CGameStateTask* m_pGame;
    int32_t m_nRootCommandSent = 0;
};

// Installs the source (and removes it again).
void InstallGameDestinationSource();
void RemoveGameDestinationSource();
