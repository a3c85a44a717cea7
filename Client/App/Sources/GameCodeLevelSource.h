#pragma once
// What the code-level, equipment-value and category-list controllers read of the game state: the
// own player's codes and the equipped items' values.
#include "Client/UI/Windows/CodeLevel/CodeLevelSource.h"

class CGameCodeLevelSource : public ICodeLevelSource {
public:
    bool HasPlayer() override;
    int32_t GetCurrentCode() override;
    int32_t GetFirstGroupCode() override;
    int32_t GetCodeValue(int32_t code) override;
    int32_t GetCodeProgress(int32_t code) override;
    bool IsCodeAvailable(int32_t code) override;
    bool GetEquipmentValues(int32_t slot, int32_t& current, int32_t& maximum) override;
    int32_t GetChangedInventorySlot() override;
    int32_t GetCounter(int32_t n) override;
};

// Installs the source for the three controllers (and removes it again).
void InstallGameCodeLevelSource();
void RemoveGameCodeLevelSource();
