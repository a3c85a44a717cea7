// CalyxoDataBuilder <folder>
// Writes the benchmark's sample Data folder into <folder>/Data.
#include "tools/DataBuilder/SampleData.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: CalyxoDataBuilder <output-folder>\n");
        return 2;
    }
    std::string error;
    if (!tools::BuildSampleData(argv[1], error)) {
        std::fprintf(stderr, "CalyxoDataBuilder: %s\n", error.c_str());
        return 1;
    }
    std::printf("sample data written to %s\n", argv[1]);
    return 0;
}
