#pragma once
// The location list of the first run: the world entry asks for the location codes, and the
// recorded reply lists places on the harbour (map 5, class 2), in the valley (map 1) and on the
// marsh (map 2, both class 1), and one on a map the map table does not know.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

class CReplayStreamWriter;

constexpr int kSampleLocationRun = 0;
// The map numbers of the map table's rows and their classes.
constexpr int32_t kSampleHarbourMap = 5;
constexpr int32_t kSampleMarshMap = 2;

// The codes of the run's reply 31/1, in the order the server sends them.
std::vector<int32_t> SampleLocationCodes();
// The reply 31/1 of the run, after the world entry's replies.
void AddSampleLocationCodes(CReplayStreamWriter& w, int run);
// The map table (0x6B09FF94): the valley (map 1, the field's own, of the ordinary kind 1) with
// its map-info key, the marsh (class 1) and the harbour (class 2).
bool AddSampleMapTable(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, int32_t fieldInfoKey,
                       std::string& error);

} // namespace tools
