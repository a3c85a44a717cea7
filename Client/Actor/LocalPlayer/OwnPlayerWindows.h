#pragma once
// What the own player tells the windows above the actors: the match board's controller (0x50017)
// hears the place check of an open match area and the own death, the field map's controller
// (0x5000C) hears that a sub-area began. The game set-up installs the windows; without them
// nothing is told.
class IOwnPlayerWindows {
public:
    virtual ~IOwnPlayerWindows() = default;

    // A valid place resets the match board's indicators, an invalid one blocks them.
    virtual void OnMatchPlaceChecked(bool /*valid*/) {}
    // The own player died: the match board forgets a pending leave.
    virtual void OnOwnPlayerDied() {}
    // A sub-area event began: the field map shows the sub-area again.
    virtual void OnSubAreaEntered() {}
};

// The installed windows; never null (an instance that tells nobody when none is installed).
IOwnPlayerWindows& GetOwnPlayerWindows();
// Installs the windows (null restores the default); returns the previous ones (null for the default).
IOwnPlayerWindows* SetOwnPlayerWindows(IOwnPlayerWindows* pWindows);
