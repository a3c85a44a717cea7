#include "Shared/UString/UStringWide.h"

#include "Shared/UString/UStringConvert.h"

#include <cstring>
#include <vector>

int Utf8ToWideString(const char* src, CStringW& out, int count)
{
    out.Empty();
    if (!src)
        return 1;
    const size_t room = count < 0 ? std::strlen(src) + 1 : static_cast<size_t>(count) + 1;
    // Each byte yields at most one unit; one more unit keeps room for the terminator.
    std::vector<wchar_t> buffer(room + 1, 0);
    Utf8ToUtf16(buffer.data(), static_cast<int>(room), src, count);
    out = buffer.data();
    return 1;
}
