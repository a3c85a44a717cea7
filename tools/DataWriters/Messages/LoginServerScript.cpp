/*
 * Composes canned answers of a login server by filling record structures with fixed sample values
 * and passing them to the writers. Three functions each build the answer to one kind of request,
 * and SampleLoginServerScript joins them into a single sequence. The position in the returned
 * vector is the sending order.
 */
#include "tools/DataWriters/Messages/LoginServerScript.h"

#include "tools/DataWriters/Messages/LoginServerWriters.h"

#include <string>

namespace tools {

std::vector<std::vector<uint8_t>> SampleLoginRequestAnswer(int32_t key, int32_t id, int securePort, bool withData)
{
    std::vector<std::vector<uint8_t>> records;
    const std::string pages = "Welcome to the sample servers.^p\r\nPlease keep your account to yourself.^p";
    LoginRequestResult texts;
    texts.key = key;
    texts.id = id;
    texts.status = 0;
    texts.total = 1;
    // Number 0 of a total of 1 marks the texts record, and the closing record below carries number
    // 1.
    texts.received = 0;
    texts.data.assign(pages.begin(), pages.end());
    texts.text1 = "/sample/auth?step=1";
    texts.text2 = "127.0.0.1:" + std::to_string(securePort);
    records.push_back(WriteLoginRequestResult(texts));

    LoginRequestResult last;
    // Key and id repeat those of the first record, which ties both records to the same request.
    last.key = key;
    last.id = id;
    last.status = withData ? 1 : 0;
    last.total = 1;
    last.received = 1;
    if (withData)
        last.data = {'O', 'K'};
    records.push_back(WriteLoginRequestResult(last));
    return records;
}

std::vector<std::vector<uint8_t>> SampleVersionAnswer()
{
    return {WriteLoginFlag(0)};
}

std::vector<std::vector<uint8_t>> SampleServerListAnswer(int worldPort)
{
    std::vector<std::vector<uint8_t>> records;
    records.push_back(WriteLoginServerCount(2));
    const char* names[] = {"Sample One", "Sample Two"};
    for (int i = 0; i < 2; ++i) {
        LoginServerEntry e;
        e.id = kSampleServerIds[i];
        e.name = names[i];
        e.text2 = "127.0.0.1";
        // A port above 32767 turns negative here but keeps its 16 bits: 40000 becomes -25536 and
        // is written as 9C 40.
        e.value5 = static_cast<int16_t>(worldPort);
        // Both open (state 9), the first lightly loaded and the second busy, of 100 places, so
        // that the server list lets the user enter either.
        e.value7 = 9;
        e.value8 = static_cast<int16_t>(i == 0 ? 10 : 75);
        // value6 stays 0 but must be flagged as present, because WriteLoginServerEntry writes
        // value9 only behind it.
        e.hasValue6 = true;
        e.hasValue9 = true;
        e.value9 = 100;
        records.push_back(WriteLoginServerEntry(e));
    }
    records.push_back(WriteLoginServerListEnd());
    return records;
}

std::vector<std::vector<uint8_t>> SampleLoginServerScript(int securePort, int worldPort)
{
    // The flag comes first, then the request's two records, then the list's four, which makes
    // seven in all. The loops move the records out of temporary vectors that live until each loop
    // ends.
    std::vector<std::vector<uint8_t>> script = SampleVersionAnswer();
    for (auto& record : SampleLoginRequestAnswer(kSampleLoginKey, kSampleLoginItemId, securePort, true))
        script.push_back(std::move(record));
    for (auto& record : SampleServerListAnswer(worldPort))
        script.push_back(std::move(record));
    return script;
}

} // namespace tools
