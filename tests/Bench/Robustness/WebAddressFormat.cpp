// Web request addresses through the fetcher's split into scheme, host, port and object: seeded
// with the addresses the web request builders make for named, IPv4 and bracketed IPv6 hosts. An
// address taken must come apart whole: a host without a port left in it, a port in range and an
// object that starts with '/'.
#include "RobustnessFormats.h"

#include "Client/Net/HttpLineFetcher.h"
#include "Client/Net/WebRequests.h"

#include <string>

namespace robust {

SFormat WebAddressFormat()
{
    SFormat f;
    f.name = "web-address";
    const struct {
        const char* host;
        const char* path;
        int secure;
    } addresses[] = {
        {"web.example", "/auth", 1},
        {"127.0.0.1:8080", "/sample/auth?step=1", 0},
        {"[::1]:8443", "/auth", 1},
        {"[::1]", "/read", 0},
        {"localhost:65535", "/", 0},
    };
    for (const auto& a : addresses) {
        std::string url, body;
        BuildWebAuthRequest(url, body, a.host, a.path, "id", "pw", {1, 2}, 0, a.secure);
        f.seeds.push_back({Bytes(url.begin(), url.end()), {}, 0});
    }
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        const std::string url(reinterpret_cast<const char*>(p), n);
        std::string host, object;
        int port = 0, secure = -1;
        result.accepted = CHttpLineFetcher::SplitUrl(url, host, port, object, secure) == 1;
        if (!result.accepted)
            return;
        const bool bracketed = !host.empty() && host.front() == '[';
        const bool portLeft = bracketed ? host.back() != ']' || host.find(']') + 1 != host.size()
                                        : host.find_first_of(":[]") != std::string::npos;
        if (host.empty() || portLeft || port < 1 || port > 65535 || object.empty() || object[0] != '/' ||
            (secure != 0 && secure != 1)) {
            result.ok = false;
            result.problem = "the address did not come apart whole: host \"" + host + "\", port " + std::to_string(port);
        }
    };
    return f;
}

} // namespace robust
