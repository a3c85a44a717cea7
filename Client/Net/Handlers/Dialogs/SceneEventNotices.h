#pragma once
// The scene-event notice (139/39): handed to the scene-event task, which shows its text and plays
// what its kind names (an effect on an actor or at a place, a sound, a motion, a short sequence).
#include "Client/Net/Messages/Category139.h"

struct S_SCENE_EVENT_NOTICE;

// Hands the notice to the scene-event task.
void PlaySceneEventNotice(const S_NTF_139_39& notice);

// The notice as the scene-event task takes it: the text cut to the task's field, the first seven
// values (a kind reads no further).
void ToSceneEventNotice(const S_NTF_139_39& notice, S_SCENE_EVENT_NOTICE& out);
