#pragma once
// The default answers that the program keeps behind its seams, each with the reason it is the
// right answer here.
//
// A lower area reaches the game through an interface whose methods may answer by a body of their
// own (false, 0, nothing done); game set-up installs the game's class for it. A method that the
// installed class does not declare again keeps that answer for ever. scripts/check-seams.py (run
// by the test command) fails on every such method that is not named below, and on a name below
// that is no longer such a default. So a kept default is either a value that nothing in the
// program sets or a call that has no effect in it; one that stands in for something the program
// should do says what is missing, and one that stands in for something that cannot be built here
// goes through CALYXO_STAND_IN and the README's table of what the program does not do yet.
//
// One entry a line, the interface and method, a colon and the reason; the reason may go on in
// the comment lines below it that are indented further.

// ICharacterPreviewSource::KeepSceneDefaults: the graphics task keeps no scene defaults that a
//     later scene reads, so copying the select scene's set-up into them changes nothing.
// ICharacterPreviewSource::SetPreviewSceneFlag: no camera or actor code reads a preview-scene
//     flag, so setting it when the select scene opens changes nothing.
// IFieldScene::GetSecondObjectCount: nothing fills a second object map: a map change makes the
//     placed objects of the object map and the field object nodes only, so it stays empty.
// IFieldScene::GetSecondObjectModel: the second object map stays empty (above), so there is no
//     model to give.
// IFieldScene::GetSoundEffectPointCount: nothing fills the field's sound-and-effect point map:
//     a map change reads no points, so there are none to update.
// IFieldScene::GetSoundEffectPoint: the sound-and-effect point map stays empty (above).
// IMapObjectCreator::SendCommand: a created map object takes no command: command 10 (placed on
//     the map) changes nothing of it.
// IMatchMapSource::GetOpenerMission: the game state keeps no mission and side for the opener
//     panels 0x30072 and 0x300BE (none of its values is given to them), and neither panel is
//     built, so there is none to hand over.
// IRequestGroupHost::GetCreationChoice: nothing sets the global choice value (character make
//     offers no choice that writes it), so request 2/2's option byte is always 1.
// IUIServices::ClearPopupRefreshRequest: the popup host keeps no refresh request (below), so
//     there is nothing to clear.
// IUIServices::IsPopupRefreshRequested: nothing in the popup host or its popups asks for a
//     refresh: a shown tooltip is shown again only when another element takes it.
//
// Answers of the game's own classes that read a value nothing sets:
// CGameMarkerWorld::GetFieldGroundKind: answers the field task's ground kind word (3 = ground
//     from the collision meshes), kept beside its map kind; no map entry or message sets it, so it
//     keeps its initial 0 and marker ground effects take the terrain height.
