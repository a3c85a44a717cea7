#pragma once
// What the raid operations of the game state's party manager use of the rest of the program:
// the move lines as system messages of the UI manager and inventory slot 0.

// Installs the services for the party manager (and removes them again).
void InstallGameRaidServices();
void RemoveGameRaidServices();
