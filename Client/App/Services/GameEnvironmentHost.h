#pragma once
// The environment task's services in the program: the camera task's cameras, the game state's
// clock, the effect-command task's weather effects, the sound manager's day and night music.
#include "Client/Render/Environment/EnvironmentServices.h"

IEnvironmentServices& GetGameEnvironmentHost();
