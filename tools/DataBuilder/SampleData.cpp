#include "tools/DataBuilder/SampleData.h"

#include <filesystem>
#include <system_error>

namespace tools {

bool BuildSampleData(const std::string& root, std::string& error)
{
    std::error_code ec;
    std::filesystem::path data = std::filesystem::path(root) / "Data";
    std::filesystem::create_directories(data, ec);
    if (ec) {
        error = "cannot create " + data.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace tools
