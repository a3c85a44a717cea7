/*
 * Answers the preview code's questions from public containers that a test fills beforehand, and
 * records what the code does so the test can check it afterwards. Two records decide who exists:
 * ids says who occupies a slot, and characters says which ids are known, so a listed character
 * needs an entry in both. Names, looks, models, poses and opacities are separate maps keyed by the
 * same id, and removing a character leaves them as they are. Some setters write a log line, some
 * change a map and some do both, so a check has to look where the particular call leaves its
 * trace.
 */
#pragma once
// A character preview source that keeps the account's slots in plain arrays and writes every
// call that changes something into a log of short lines.
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewSource.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

class CFakePreviewSource : public ICharacterPreviewSource {
public:
    // An id of 0 means an empty slot, and a slot outside 0..2 gives the same answer instead of
    // reading past the array.
    uint32_t GetSlotCharacterId(int32_t slot) override { return (slot >= 0 && slot < 3) ? ids[slot] : 0; }
    int32_t GetSlotOrderValue(int32_t slot) override { return (slot >= 0 && slot < 3) ? order[slot] : 0; }
    // Counts nonzero ids without asking characters, so a slot whose id was never added to that set
    // still counts.
    int32_t CountSlotCharacters() override
    {
        int32_t n = 0;
        for (uint32_t id : ids)
            n += id != 0 ? 1 : 0;
        return n;
    }
    bool HasCharacter(uint32_t id) override { return id != 0 && characters.count(id) != 0; }
    // Needs both a name entry and a known character. On failure out is left untouched.
    bool GetListedCharacter(uint32_t id, S_LISTED_CHARACTER& out) override
    {
        auto it = names.find(id);
        if (it == names.end() || !HasCharacter(id))
            return false;
        out.name = it->second.first;
        // Copies at most 7 characters and puts the terminator behind them, so szFamily must have
        // room for 8. A family name of 4 ends with the terminator at index 4; one of 9 is cut to
        // 7.
        size_t n = 0;
        for (; n < 7 && n < it->second.second.size(); ++n)
            out.szFamily[n] = it->second.second[n];
        out.szFamily[n] = 0;
        return true;
    }
    bool GetCharacterPlace(uint32_t id, uint32_t& location, uint32_t& number) override
    {
        if (!HasCharacter(id))
            return false;
        // The map's index operator adds a zero for a missing id, so a known character without a
        // recorded place succeeds with location 0 and number 0.
        location = locations[id];
        number = numbers[id];
        return true;
    }
    bool FindMapName(int32_t map, std::wstring& name) override
    {
        auto it = maps.find(map);
        if (it == maps.end())
            return false;
        name = it->second;
        return true;
    }

    void ClearGameState() override { log.push_back("clear"); }
    void ResetSelection() override { log.push_back("reset-selection"); }
    void SetPreviewSceneFlag() override { log.push_back("scene-flag"); }
    // The log line is written even for a slot out of range or already empty. For a valid slot the
    // character leaves both characters and ids; its name entry stays, but GetListedCharacter then
    // refuses it through HasCharacter.
    void RemoveSpecialActor(int32_t slot) override
    {
        log.push_back("remove-slot " + std::to_string(slot));
        if (slot >= 0 && slot < 3) {
            characters.erase(ids[slot]);
            ids[slot] = 0;
        }
    }
    void SetOwnPlayerId(uint32_t id) override { log.push_back("own " + std::to_string(id)); }
    // Kept whole in loaded instead of logged, so a test can inspect the message's fields.
    void SetSceneLoadedMessage(const S_TASK_MESSAGE& msg) override { loaded.push_back(msg); }
    void ResetSceneEvents() override { log.push_back("scene-reset"); }
    void ActivateSceneTasks() override { log.push_back("activate"); }
    void SetSceneLightAzimuth(float azimuth) override
    {
        // The angle is logged in thousandths, cut toward zero: 0.5 becomes "azimuth 500".
        log.push_back("azimuth " + std::to_string(int(azimuth * 1000)));
    }
    void KeepSceneDefaults() override { log.push_back("keep-defaults"); }
    float GetRequestTimeoutSeconds() override { return timeout; }
    // Returns the value the test put in random, capped at n, which makes random choices
    // repeatable. With random 5 and n 3 the result is 3, so n itself can come back.
    int32_t RandomInt(int32_t n) override { return random < n ? random : n; }
    bool SetUpSlotPreview(int32_t slot) override
    {
        log.push_back("set-up " + std::to_string(slot));
        return true;
    }
    void RemovePreviewActor(uint32_t id) override { log.push_back("remove-actor " + std::to_string(id)); }
    void PlaceActor(uint32_t id, const S_SCENE_PLACE& place) override
    {
        // Logs just the id and the facing, for example "place 7 f45"; the coordinates are not
        // recorded.
        log.push_back("place " + std::to_string(id) + " f" + std::to_string(place.nFacing));
    }
    void PlaceAndFadeIn(uint32_t id, const S_SCENE_PLACE& place) override
    {
        log.push_back("fade-in " + std::to_string(id) + " f" + std::to_string(place.nFacing));
    }
    // Leaves a log line but does not touch targets, so GetTargetOpacity keeps reporting what
    // SetOpacity stored. The cast drops fractions: 0.5 is logged as 0.
    void SetTargetOpacity(uint32_t id, float opacity) override
    {
        log.push_back("target " + std::to_string(id) + " " + std::to_string(int(opacity)));
    }
    // An id without an entry counts as fully opaque. Checking count first keeps a mere query from
    // inserting a 0 that later queries would read as invisible.
    float GetOpacity(uint32_t id) override { return opacity.count(id) ? opacity[id] : 1.0f; }
    void PlayMotion(uint32_t id, int32_t motion, int32_t a, int32_t b, int32_t c) override
    {
        log.push_back("motion " + std::to_string(id) + " " + std::to_string(motion) + " " + std::to_string(a) + " " +
                      std::to_string(b) + " " + std::to_string(c));
    }

    // The make scene's characters: their look fields, names and models.
    int32_t GetLookValue(uint32_t id, int32_t field) override
    {
        auto it = looks.find(id);
        return (it != looks.end() && field >= 0 && field < LOOK_FIELD_COUNT) ? it->second[field] : 0;
    }
    // Silently ignores a field out of range or an unknown character, so a look can't be stored
    // before the character has been added.
    void SetLookValue(uint32_t id, int32_t field, int32_t value) override
    {
        if (field >= 0 && field < LOOK_FIELD_COUNT && HasCharacter(id))
            looks[id][field] = value;
    }
    bool CopyFamilyName(uint32_t id, wchar_t* dest, int capacity) override
    {
        return CopyPart(id, dest, capacity, true);
    }
    bool CopyGivenName(uint32_t id, wchar_t* dest, int capacity) override
    {
        return CopyPart(id, dest, capacity, false);
    }
    void SetCharacterName(uint32_t id, const wchar_t* family, const wchar_t* given) override
    {
        // The pair holds the whole name first and the family part second. CopyPart relies on this
        // order and on the whole name starting with the family part.
        names[id] = {std::wstring(family) + given, family};
    }
    void ResetMakeActor(uint32_t id) override { log.push_back("reset " + std::to_string(id)); }
    bool HasModel(uint32_t id) override { return models.count(id) != 0; }
    // Removes the model alone. The pose, scale and turn kept for the id survive, so a model
    // created again reports the earlier pose.
    void ReleaseModel(uint32_t id) override
    {
        log.push_back("release " + std::to_string(id));
        models.erase(id);
    }
    // The request is logged before the check, so a "create" line alone doesn't prove that a model
    // exists; HasModel does.
    void CreateModel(uint32_t id) override
    {
        log.push_back("create " + std::to_string(id));
        if (HasCharacter(id))
            models.insert(id);
    }
    bool GetModelPose(uint32_t id, S_MODEL_POSE& out) override
    {
        if (!HasModel(id))
            return false;
        out = poses[id];
        return true;
    }
    void SetModelPose(uint32_t id, const S_MODEL_POSE& pose) override { poses[id] = pose; }
    void SetModelScale(uint32_t id, float scale) override { scales[id] = scale; }
    float GetTargetOpacity(uint32_t id) override { return targets.count(id) ? targets[id] : 1.0f; }
    // Sets the current and the target opacity together and writes no log line; read the result
    // from the two maps.
    void SetOpacity(uint32_t id, float current, float target) override
    {
        opacity[id] = current;
        targets[id] = target;
    }
    void RefreshLookParts(uint32_t id) override { log.push_back("refresh " + std::to_string(id)); }
    // Turns add up from 0 for each id, so two calls with 0.1 leave about 0.2.
    void RotateModel(uint32_t id, float radians) override { turns[id] += radians; }
    // Packs both arguments into one number that a test can recognise: voice 3 with sample 2 gives
    // 302.
    int32_t GetVoiceSoundId(uint32_t /*id*/, int32_t sample, int32_t voice) override { return voice * 100 + sample; }
    void PlaySoundAtCamera(int32_t soundId, int32_t count, float volume) override
    {
        log.push_back("sound " + std::to_string(soundId) + " " + std::to_string(count) + " " +
                      std::to_string(int(volume)));
    }
    // A known character keeps its look values; a new one starts with all of them at 0. No model is
    // made here, that takes CreateModel.
    bool FindOrCreateMakeActor(uint32_t id) override
    {
        if (!HasCharacter(id)) {
            characters.insert(id);
            looks[id] = {};
        }
        return true;
    }
    void SetPulse(uint32_t id, bool on, float period, float offset, float strength) override
    {
        pulses[id] = on;
        // The three values are logged in tenths, cut to whole numbers: a period of 1.5 appears as
        // 15.
        log.push_back("pulse " + std::to_string(id) + (on ? " on " : " off ") + std::to_string(int(period * 10)) +
                      " " + std::to_string(int(offset * 10)) + " " + std::to_string(int(strength * 10)));
    }
    bool IsPulseOn(uint32_t id) override { return pulses.count(id) != 0 && pulses[id]; }
    void SetTint(uint32_t id, bool on, const float* rgba) override
    {
        // The colour is read when the tint is on, so rgba may be null for switching it off. Of the
        // colour, just the first component is logged, in tenths.
        log.push_back("tint " + std::to_string(id) + (on ? " on " + std::to_string(int(rgba[0] * 10)) : " off"));
    }
    void MoveCameraToMakePoint(const S_TASK_MESSAGE& arrived) override
    {
        log.push_back("camera");
        // The arrival message is stored and not sent, so the camera's arrival never happens by
        // itself in a test.
        cameraNotice.push_back(arrived);
    }
    // A make-scene character with a model.
    void AddMakeCharacter(uint32_t id)
    {
        characters.insert(id);
        models.insert(id);
        // Resets the look values even if the character was already there. Nothing is logged, so
        // the setup doesn't mix with the lines under test.
        looks[id] = {};
    }

    // The log lines that start with the prefix.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.compare(0, prefix.size(), prefix) == 0)
                out.push_back(line);
        return out;
    }

    bool CopyPart(uint32_t id, wchar_t* dest, int capacity, bool family)
    {
        auto it = names.find(id);
        // A capacity of 0 or less has to leave here, because capacity - 1 would turn into a huge
        // size below.
        if (it == names.end() || capacity <= 0)
            return EmptyText(dest, capacity);
        const std::wstring& whole = it->second.first;
        const std::wstring& first = it->second.second;
        // Cuts the given name off by the family's length: "MoraAnel" with "Mora" yields "Anel"
        // from position 4. A family part longer than the whole name would make substr throw.
        const std::wstring part = family ? first : whole.substr(first.size());
        // One place is held back for the terminator, which copy doesn't write. With capacity 4,
        // "Mora" becomes "Mor".
        const size_t n = part.size() < size_t(capacity - 1) ? part.size() : size_t(capacity - 1);
        part.copy(dest, n);
        dest[n] = 0;
        return true;
    }

    uint32_t ids[3] = {};
    int32_t order[3] = {};
    std::set<uint32_t> characters;
    // Whole name first, family part second, as in {L"MoraAnel", L"Mora"}.
    std::map<uint32_t, std::pair<std::wstring, std::wstring>> names;
    std::map<uint32_t, uint32_t> locations;
    std::map<uint32_t, uint32_t> numbers;
    std::map<int32_t, std::wstring> maps;
    std::map<uint32_t, float> opacity;
    std::map<uint32_t, float> targets;
    std::map<uint32_t, std::array<int32_t, LOOK_FIELD_COUNT>> looks;
    std::set<uint32_t> models;
    std::map<uint32_t, S_MODEL_POSE> poses;
    std::map<uint32_t, float> scales;
    std::map<uint32_t, float> turns;
    std::map<uint32_t, bool> pulses;
    std::vector<S_TASK_MESSAGE> cameraNotice;
    std::vector<std::string> log;
    std::vector<S_TASK_MESSAGE> loaded;
    float timeout = 30.0f;
    int32_t random = 0;
};
