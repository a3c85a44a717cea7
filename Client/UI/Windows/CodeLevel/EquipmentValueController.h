#pragma once
// The equipment-value controller (7, 0x50019): a table of the occupied equipment slots 0-10 of
// the own inventory with the current and maximum value of each item, shown in lines of two rows,
// in the controls bound under 0x170000 + n. The inventory controller has it rebuilt.
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/UIController.h"

#include <cstdint>

class CEquipmentValueController : public CUIController {
public:
    static constexpr int32_t kControllerId = kTaskEquipmentValueController.nId;
    // One row per equipment slot 0..10 and a spare twelfth one the bindings also name.
    static constexpr int kRows = 12;
    static constexpr int kEquipmentSlots = 11;
    static constexpr int32_t CMD_VALUE_CHANGED = 0x60002;

    struct S_ROW {
        int32_t nSlot = -1;
        int32_t nCurrent = 0;
        int32_t nMaximum = 0;
    };

    CEquipmentValueController();

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    int OnBoundControl(const S_BINDING_ENTRY&) override { return 1; }
    void Notify(int32_t bindingId, int force) override;

    // Fills the rows from the equipment slots and notifies every row and the background.
    void Rebuild();
    const S_ROW& GetRow(int row) const { return m_aRows[row < 0 ? 0 : (row >= kRows ? kRows - 1 : row)]; }
    uint32_t GetUsedRows() const { return m_nUsedRows; }
    uint32_t GetLines() const { return m_nLines; }

private:
    void NotifyRow(int row);

    S_ROW m_aRows[kRows];
    uint32_t m_nUsedRows = 0;
    uint32_t m_nLines = 1;
};

CUIController* MakeEquipmentValueController(int32_t controllerId);
// The hub's equipment-value controller; null while another class holds its id.
CEquipmentValueController* FindEquipmentValueController();
