/*
 * Builds a table of sound ids keyed by voice sample or motion and appends it to the caller's list,
 * which stays unchanged if writing fails.
 */
#include "tools/DataBuilder/Sound/SampleVoices.h"

#include "tools/DataBuilder/Sound/SampleSounds.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

namespace tools {

bool AddSampleVoiceTable(std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& tables, std::string& error)
{
    const std::int32_t samples[kSampleVoiceSampleCount] = {24, 25, 1};
    DataTableSpec spec;
    for (std::uint32_t i = 0; i < kSampleVoiceSampleCount; ++i) {
        DataRow row;
        row.keys = {samples[i]};
        // The id ignores gender, so both halves of a row match: sample index 1 gives 411 to 418
        // twice.
        for (std::uint32_t gender = 0; gender < 2; ++gender)
            for (std::uint32_t voice = 1; voice <= kSampleVoiceCount; ++voice)
                row.cells.push_back(DataCell::MakeInt(static_cast<std::int32_t>(SampleVoiceSoundId(i, voice))));
        spec.rows.push_back(row);
    }
    // Key 1 is already a voice sample's row, so the motion keys leave it out.
    for (std::int32_t motion : kSampleMotionKeys) {
        DataRow row;
        row.keys = {motion};
        // Sixteen cells, as in the voice rows; motion 27 fills them with 527.
        row.cells.assign(2 * kSampleVoiceCount,
                         DataCell::MakeInt(static_cast<std::int32_t>(SampleMotionSoundId(motion))));
        spec.rows.push_back(row);
    }
    std::vector<std::uint8_t> bytes;
    if (!WriteDataTable(spec, bytes, error))
        return false;
    tables.emplace_back(kSampleVoiceTable, bytes);
    return true;
}

} // namespace tools
