#pragma once
// The game set-up that the main frame runs on message 0x8101: the task tree built in its fixed
// order, and its counterpart at shut-down. Also the root task's link to the rest of the program.
class CNetRequestTask;
class IFileDataManager;
class IRootTaskServices;
class IUICursorContext;

// The request router (12, 0); it holds the application's pending requests, which the root
// task's world start and clean-up empty.
extern CNetRequestTask g_NetRequestTask;

// Builds the task tree with the application's data files; 0 on failure with the code written
// where one applies (17 font, 18 cursor; 0 when the player-control task refuses to start).
int BuildGameTaskTree(int& error);
int BuildGameTaskTreeWith(IFileDataManager& files, int& error);
// What the graphics task asks of the camera, the cursor, the main window and the sound around
// a device reset and a zone entry (the set-up installs them).
void InstallGraphicsHooks();
// Shut-down: file loads cancelled, data tables, cursor, event bus, task tree, text tables.
void UnloadGameData();

// The services the root task's commands call (installed on the root by the set-up).
IRootTaskServices& GetRootTaskServices();
// What the cursor asks of the game (the UI mode, the target selector's state, the hit test); the
// set-up gives it to the cursor when a device is there.
IUICursorContext& GetGameCursorContext();

// The UI steps of the set-up and shut-down: the font (nonzero on success), the image table
// with its texture list, and the renderer's caches.
int InitUIFont();
void LoadUIImages(IFileDataManager& files);
void ReleaseUIRendererCaches();

// The brightness option handed to the overlay, and the screenshot writer's step of the render.
int GetBrightnessOption();
void StepScreenshot();
