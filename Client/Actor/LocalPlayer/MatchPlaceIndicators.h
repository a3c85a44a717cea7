#pragma once
// What the own player's place check tells the match board's controller (0x50017), which lies
// above the actors: a valid place resets the board's indicators, an invalid one blocks them. The
// game set-up installs it; without it nothing is told.
using PFN_MATCH_PLACE_INDICATORS = void (*)(bool valid);
void SetMatchPlaceIndicators(PFN_MATCH_PLACE_INDICATORS pfn);
