#pragma once
// The UI's text formatter: printf fields and numbered (positional) fields in one format string,
// so translated texts can reorder their arguments, plus section markers that are removed.
// Arguments are typed and counted: a field whose argument is missing or of another kind prints a
// mark "?", and no field can read past the arguments given or write past the destination.
#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr size_t UI_TEXT_CAPACITY = 1024;
// The shared UI text buffer into which messages are formatted.
extern wchar_t g_awcUIText[UI_TEXT_CAPACITY];

enum EFormatArgType : int32_t {
    FORMAT_ARG_WORD = 0,
    FORMAT_ARG_DOUBLE = 2,
    FORMAT_ARG_TEXT = 3,
};

struct S_FORMAT_ARG {
    int32_t nType;
    int32_t nWord;
    double dValue;
    const wchar_t* pszText;
};

template <class T, typename std::enable_if<std::is_integral<T>::value || std::is_enum<T>::value, int>::type = 0>
inline S_FORMAT_ARG MakeFormatArg(T value)
{
    return {FORMAT_ARG_WORD, static_cast<int32_t>(value), 0.0, nullptr};
}
inline S_FORMAT_ARG MakeFormatArg(double value)
{
    return {FORMAT_ARG_DOUBLE, 0, value, nullptr};
}
inline S_FORMAT_ARG MakeFormatArg(float value)
{
    return {FORMAT_ARG_DOUBLE, 0, static_cast<double>(value), nullptr};
}
inline S_FORMAT_ARG MakeFormatArg(const wchar_t* text)
{
    return {FORMAT_ARG_TEXT, 0, 0.0, text};
}
inline S_FORMAT_ARG MakeFormatArg(std::nullptr_t)
{
    return {FORMAT_ARG_TEXT, 0, 0.0, nullptr};
}

// Formats into out (capacity characters including the terminator; the result always ends in
// one when capacity > 0).
void FormatTextArgs(wchar_t* out, size_t capacity, const wchar_t* format, const S_FORMAT_ARG* args, size_t count);

template <class... A>
inline void FormatText(wchar_t* out, size_t capacity, const wchar_t* format, const A&... args)
{
    const S_FORMAT_ARG list[sizeof...(A) + 1] = {MakeFormatArg(args)..., S_FORMAT_ARG{}};
    FormatTextArgs(out, capacity, format, list, sizeof...(A));
}

template <size_t N, class... A>
inline void FormatText(wchar_t (&out)[N], const wchar_t* format, const A&... args)
{
    FormatText(static_cast<wchar_t*>(out), N, format, args...);
}

// True for a null or empty text, or one whose first character is a control character (1..31).
bool IsBlankText(const wchar_t* text);
