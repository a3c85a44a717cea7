#include "tools/DataWriters/Messages/LoginServerScript.h"

#include "tools/DataWriters/Messages/LoginServerWriters.h"

#include <string>

namespace tools {

std::vector<std::vector<uint8_t>> SampleLoginServerScript(int securePort, int worldPort)
{
    std::vector<std::vector<uint8_t>> script;
    script.push_back(WriteLoginFlag(0));

    const std::string pages = "Welcome to the sample servers.^p\r\nPlease keep your account to yourself.^p";
    LoginRequestResult texts;
    texts.key = kSampleLoginKey;
    texts.id = kSampleLoginItemId;
    texts.status = 0;
    texts.total = 1;
    texts.received = 0;
    texts.data.assign(pages.begin(), pages.end());
    texts.text1 = "/sample/auth?step=1";
    texts.text2 = "127.0.0.1:" + std::to_string(securePort);
    script.push_back(WriteLoginRequestResult(texts));

    LoginRequestResult unit;
    unit.key = kSampleLoginKey;
    unit.id = kSampleLoginItemId;
    unit.status = 1;
    unit.total = 1;
    unit.received = 1;
    unit.data = {'O', 'K'};
    script.push_back(WriteLoginRequestResult(unit));

    script.push_back(WriteLoginServerCount(2));
    const char* names[] = {"Sample One", "Sample Two"};
    for (int i = 0; i < 2; ++i) {
        LoginServerEntry e;
        e.id = static_cast<int16_t>(i + 1);
        e.name = names[i];
        e.text2 = "127.0.0.1";
        e.value5 = static_cast<int16_t>(worldPort);
        e.value8 = static_cast<int16_t>(i + 1);
        script.push_back(WriteLoginServerEntry(e));
    }
    script.push_back(WriteLoginServerListEnd());
    return script;
}

} // namespace tools
