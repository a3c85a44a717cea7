#pragma once
// A text that carries the account or the password on its way into a request, zeroed when it
// ends. It is given its room before it is filled: a string that grows moves its text to a new
// block and frees the old one as it is, and the heap hands freed blocks out unwiped.
#include <cstddef>
#include <string>

// Zeroes the bytes with stores the compiler may not drop, though nothing reads them afterwards.
inline void WipeSecretBytes(void* data, size_t size)
{
    volatile char* p = static_cast<volatile char*>(data);
    for (size_t i = 0; i < size; ++i)
        p[i] = 0;
}

class CSecretText {
public:
    // Empty, with room for that many characters.
    explicit CSecretText(size_t room) { m_Text.reserve(room); }
    // A copy of the text, made in one block of its size.
    CSecretText(const char* text, size_t length) : m_Text(text, length) {}
    ~CSecretText() { Wipe(m_Text); }
    CSecretText(const CSecretText&) = delete;
    CSecretText& operator=(const CSecretText&) = delete;

    std::string& Get() { return m_Text; }
    const std::string& Get() const { return m_Text; }

    // Zeroes the whole block of the string, its unused room included, and empties it.
    static void Wipe(std::string& text)
    {
        text.resize(text.capacity());
        WipeSecretBytes(&text[0], text.size());
        text.clear();
    }

private:
    std::string m_Text;
};
