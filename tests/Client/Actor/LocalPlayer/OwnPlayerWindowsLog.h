/*
 * Place verdicts are kept in the order they came, deaths and entered sub-areas as counts.
 * Construction swaps the log in and destruction puts back what was installed before, so nested
 * logs must end in reverse order.
 */
#pragma once
// Records what the own player tells the windows above the actors, installed for its lifetime.
#include <vector>

#include "Client/Actor/LocalPlayer/OwnPlayerWindows.h"

class COwnPlayerWindowsLog : public IOwnPlayerWindows {
public:
    COwnPlayerWindowsLog() { m_pPrevious = SetOwnPlayerWindows(this); }
    ~COwnPlayerWindowsLog() override { SetOwnPlayerWindows(m_pPrevious); }
    // A copy would put the previous windows back a second time.
    COwnPlayerWindowsLog(const COwnPlayerWindowsLog&) = delete;
    COwnPlayerWindowsLog& operator=(const COwnPlayerWindowsLog&) = delete;

    void OnMatchPlaceChecked(bool valid) override { placeChecks.push_back(valid); }
    void OnOwnPlayerDied() override { ++deaths; }
    void OnSubAreaEntered() override { ++subAreas; }

    std::vector<bool> placeChecks;
    int deaths = 0;
    int subAreas = 0;

private:
    IOwnPlayerWindows* m_pPrevious = nullptr;
};
