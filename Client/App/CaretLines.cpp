/*
 * Cuts a text into pages in one pass from left to right: "a^p\r\nb^p^pc" gives "a", "b" and "c".
 */
#include "Client/App/CaretLines.h"

#include <windows.h>

int SplitCaretLines(const char* text, std::vector<std::string>& pieces)
{
    if (text) {
        std::string piece;
        const char* p = text;
        while (*p) {
            if (p[0] == '^' && p[1] == 'p') {
                if (!piece.empty())
                    pieces.push_back(piece);
                piece.clear();
                p += 2;
                if (p[0] == '\r' && p[1] == '\n')
                    p += 2;
                else if (p[0] == '\n')
                    p += 1;
                continue;
            }
            // Testing p[1] keeps a lead byte at the very end from taking the terminator along and
            // moving p past it.
            if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1]) {
                piece.append(p, 2);
                p += 2;
                continue;
            }
            piece.push_back(*p++);
        }
        if (!piece.empty())
            pieces.push_back(piece);
    }
    return pieces.empty() ? 0 : 1;
}
