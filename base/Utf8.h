#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Texts inside the program are UTF-8; the module and old settings may bring any 8-bit bytes.

// The length of the valid UTF-8 sequence that starts at byte i, with its code point in
// *codePoint; 0 when no valid sequence starts there.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i, char32_t* codePoint);

// The code point (up to U+10FFFF) appended to out as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

// The number of characters of a UTF-8 text (a byte that does not start a valid sequence counts
// as one character).
std::size_t CharacterCount(std::string_view text);

// The text as UTF-8: valid UTF-8 as it is, anything else read as Latin-1.
std::string AsUtf8(std::string_view bytes);

// The text as it can be shown: valid UTF-8 as it is, anything else read as Latin-1, and every
// control character (C0 with NUL, DEL, C1) and every bidirectional control (embeddings,
// overrides, isolates, marks) replaced by the mark, so that nothing raw reaches the screen and
// nothing reorders what follows. The window shows a blank there, the console a '?'.
std::string DisplayText(std::string_view bytes, char mark = ' ');

// A text of several lines (a message, an answer from the network) line by line: each line after
// the indent, shown as DisplayText shows it, and ending with a line feed.
std::string DisplayLines(std::string_view text, std::string_view indent, char mark = ' ');
