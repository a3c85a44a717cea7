#pragma once
// The formats the robustness runner feeds: each with its seed images (made by the data writers),
// the fields worth mutating and a run function that drives the program's own reader.
#include "RobustnessCase.h"

#include <string>
#include <vector>

namespace qel2 {
class CDX9GraphicsDevice;
}

namespace robust {

// Data folder files: index tables, descriptors, packs, containers, text tables, data tables,
// texture files (header), camera settings, UI tables and cursor.
std::vector<SFormat> FileFormats();
// Texture files through a real device (needs a display).
SFormat TextureDeviceFormat();
// The runner's one device, created on first use; null with the reason when there is none.
qel2::CDX9GraphicsDevice* RobustnessDevice(std::string& reason);
// Model files read into a scene on that device.
SFormat ModelFormat();
// Motion files read into the same scene and sampled onto the sample body.
SFormat MotionFormat();
// The sample body's cloth and collision chunks through the model reader into cloth objects.
SFormat ClothFormat();
// Shader files ("LHSK").
SFormat ShaderFileFormat();
// Plain shader program files, loaded by the shader table and created on the device.
SFormat ShaderProgramFormat();
// Streams: replay streams, scene scripts, CSV, protocol records, the network kit, profile texts.
std::vector<SFormat> StreamFormats();
// Sound: bank pairs (checked and decoded, and as voices on a real DirectSound device), IMA ADPCM
// blocks, stream files, the sound file reader, and the engine's bank and stream-set files.
std::vector<SFormat> SoundFormats();

// The sound manager's tables: bank records, bank sets, volume groups and area music.
std::vector<SFormat> SoundTableFormats();

// The actor and object detail replies (2/75, 33/19) through the record codec.
SFormat ActorDetailFormat();

// Received records through the parsers, the dispatch and the category handlers; the login-mode
// and mode-3 records through their parsers.
SFormat MessageHandlingFormat();
// Packed runs and the movement and actor-list records, through the receive dispatch into the
// movement, skill-use and actor-list handlers of a game state with indexed characters.
SFormat PackedRunFormat();
// Records of every feature category through the application's dispatch into the program's game
// state, with the game set-up's window controllers, sources and popups behind it; every bound
// control filled after each record.
SFormat FeatureWindowFormat();
// The account resource and the kit's enciphered blocks.
std::vector<SFormat> LoginFormats();

// The field's typed resources (motion trees, meshes, object lists, model sets, placements,
// groups, terrain grids) and the zone table.
std::vector<SFormat> FieldFormats();

// The game tables: tagged tables, the EIT block, sound sets, MRT tables, SZF headers, the
// environment and sky files and the scene-play table.
std::vector<SFormat> GameTableFormats();

// The model data set's BODT, BODF and WAPT resources, the terrain height block's cell kinds,
// and the character data replies 2/4, 2/7 and 2/34 applied to a game state.
std::vector<SFormat> ModelDataFormats();

// The body-shape tables ("BDF", "BDAT" expanded for both genders, the whole set loaded and
// blended) and the effect point table.
std::vector<SFormat> BodyShapeFormats();

// Collision mesh files, loaded and probed by ground queries.
SFormat CollisionFormat();
// The same files through the other queries: point, all pieces, sweeps, area visits, meshes
// without edge links and pieces loaded one by one.
SFormat CollisionQueryFormat();

// The UI's text markup and layout, format strings, sealed texts, input-method candidate lists
// and the key bindings read from the user option block.
std::vector<SFormat> UiInputFormats();

// Effect files ("XF1G") through the effect-data loader and its element checks.
SFormat EffectFormat();

// Effect-data streams and the records that carry them (animators, volumes, weight fields,
// frame sequencers): the load-time check, then evaluation of what it accepts.
SFormat EffectValuesFormat();
// Particle groups and emitters with the records they hold, checked, prepared and run.
SFormat ParticleFormat();
// The sample effect files mutated: loaded, built into effect objects, run for 60 updates with
// their draws, stopped.
SFormat SampleEffectFormat();

// The effect data tables: definitions, effect sets, groups and "VECP" categories.
std::vector<SFormat> EffectTableFormats();

// The kit's connection loop over a socket in memory: plain, Rijndael and Blowfish connections
// through the key exchange, the block decoder and the length-16 parser.
std::vector<SFormat> ConnectionFormats();
// Login-mode record streams through the application's sink into the login lists, and the login
// text cut into pages by the message window.
SFormat LoginRecordFormat();
// System and world texts (130/11, 130/14) queued by the notice text task and handed back.
SFormat NoticeTextFormat();
// Web request addresses split by the fetcher.
SFormat WebAddressFormat();

// Every format, in the order the runner takes them.
std::vector<SFormat> AllFormats();

// The texture file header format, whose seeds the device format shares.
SFormat TextureFormat();

} // namespace robust
