#pragma once
// The frame shown while the start-up files are opened: "Now Loading." with one, two or three
// dots in white at the top left of a black screen, drawn and presented at once (the frame loop
// does not run while the files load).
namespace qel2 {
class CDX9GraphicsDevice;
}

// Draws and presents one loading frame; the dot index 0, 1 or 2 gives one, two or three dots.
void DrawLoadingFrame(qel2::CDX9GraphicsDevice& device, int dotIndex);
