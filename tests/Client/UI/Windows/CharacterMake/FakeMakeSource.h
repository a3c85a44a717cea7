/*
 * Answers the make windows from plain public fields and records what they ask for, so a test can
 * set up an actor, drive the windows and then compare the log in call order. The look, slider and
 * date setters only add a line to the log, so their getters go on giving the old values; SetName
 * does store both parts. Turns and picks go to lists of their own and do not show up in the call
 * log.
 */
#pragma once
// A make source for the make screens' tests: fixed look values and name parts, and a log of every
// change the windows ask for ("SetLookPart9 3").
#include "Client/UI/Windows/CharacterMake/CharacterMakeSource.h"

#include <cwchar>
#include <string>
#include <vector>

class CFakeMakeSource : public ICharacterMakeSource {
public:
    int32_t GetMakeActorId() override { return actorId; }
    bool HasMakeActor() override { return actorId != 0; }
    int32_t GetBodyPresetIndex() override { return values[0]; }
    int32_t GetLookPart9() override { return values[1]; }
    int32_t GetLookPart8() override { return values[2]; }
    int32_t GetLookPart8B() override { return values[3]; }
    int32_t GetLookColour9() override { return values[4]; }
    int32_t GetLookColour10() override { return values[5]; }
    int32_t GetLookColour8() override { return values[6]; }
    int32_t GetLookToneChoice() override { return values[7]; }
    int32_t GetVoiceType() override { return values[8]; }
    int32_t GetShapeSlider() override { return shape; }
    int32_t GetHeightSlider() override { return height; }
    int32_t GetBirthMonth() override { return month; }
    int32_t GetBirthDay() override { return day; }
    void GetFamilyName(wchar_t* buffer, size_t capacity) override { Copy(family, buffer, capacity); }
    void GetGivenName(wchar_t* buffer, size_t capacity) override { Copy(given, buffer, capacity); }

    void RequestBodyPreset(int32_t v) override { Log("RequestBodyPreset", v); }
    void SetLookPart9(int32_t v) override { Log("SetLookPart9", v); }
    void SetLookPart8(int32_t v) override { Log("SetLookPart8", v); }
    void SetLookPart8B(int32_t v) override { Log("SetLookPart8B", v); }
    void SetLookColour9(int32_t v) override { Log("SetLookColour9", v); }
    void SetLookColour10(int32_t v) override { Log("SetLookColour10", v); }
    void SetLookColour8(int32_t v) override { Log("SetLookColour8", v); }
    void SetLookToneChoice(int32_t v) override { Log("SetLookToneChoice", v); }
    void SetVoiceType(int32_t v) override { Log("SetVoiceType", v); }
    void SetShapeSlider(int32_t v) override { Log("SetShapeSlider", v); }
    void SetHeightSlider(int32_t v) override { Log("SetHeightSlider", v); }
    void SetBirthMonth(int32_t v) override { Log("SetBirthMonth", v); }
    void SetBirthDay(int32_t v) override { Log("SetBirthDay", v); }
    // The log line carries no text, so a test reads the stored parts to see what was set. Both
    // pointers must be non-null, as they are assigned to strings.
    void SetName(const wchar_t* f, const wchar_t* g) override
    {
        family = f;
        given = g;
        calls.push_back("SetName");
    }
    void ApplyPreset() override { calls.push_back("ApplyPreset"); }
    void PreviewVoice(int32_t v) override { Log("PreviewVoice", v); }
    void RotatePreview(float radians) override { turns.push_back(radians); }
    void SetPreviewHidden(bool hidden) override { Log("SetPreviewHidden", hidden ? 1 : 0); }
    // The answer does not depend on the position: a test sets picked beforehand, and the
    // coordinates are only noted.
    int32_t PickActor(int32_t x, int32_t y) override
    {
        picks.push_back({x, y});
        return picked;
    }

    // Calls whose name starts with the prefix.
    std::vector<std::string> CallsOf(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                out.push_back(c);
        return out;
    }

    int32_t actorId = 3;
    // Indexed by choice page, 0 to 8, with values that count from one. Page 4 holds 7, so its grid
    // opens with entry 6 selected.
    int32_t values[9] = {3, 5, 2, 4, 7, 6, 8, 2, 5};
    int32_t shape = 37;
    int32_t height = 64;
    int32_t month = 4;
    int32_t day = 9;
    std::wstring family = L"Mora";
    // Empty at the start, which makes the panel refuse OK until a test or SetName fills it.
    std::wstring given;
    int32_t picked = 0;
    std::vector<std::string> calls;
    std::vector<float> turns;
    std::vector<std::pair<int32_t, int32_t>> picks;

private:
    void Log(const char* name, int32_t v) { calls.push_back(std::string(name) + " " + std::to_string(v)); }
    static void Copy(const std::wstring& text, wchar_t* buffer, size_t capacity)
    {
        // The zero check has to come first, since capacity - 1 would wrap to a huge size. With
        // capacity 3, "Mora" is cut to "Mo" and the terminator.
        if (buffer == nullptr || capacity == 0)
            return;
        const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
        std::wmemcpy(buffer, text.c_str(), n);
        buffer[n] = 0;
    }
};
