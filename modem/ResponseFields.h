#pragma once

#include <string>
#include <string_view>
#include <vector>

// How the dialogue takes the module's answer lines apart.

// Fields cut at any of the delimiters: a run of delimiters counts as one, delimiters at the
// start are skipped, and there is no empty field. Blanks and quotes stay as the module wrote
// them ("+CSQ: 17,99" with ":," gives "+CSQ", " 17", "99").
std::vector<std::string> SplitFields(std::string_view line, std::string_view delimiters = ":,");

// Field n (counted from 1) of SplitFields, or nullptr when the line has fewer fields.
const std::string* Field(const std::vector<std::string>& fields, std::size_t n);

// The first comma-delimited field of the text after the first occurrence of prefix (leading
// commas skipped); empty when the prefix does not occur or nothing follows it.
std::string GetValueAfter(std::string_view line, std::string_view prefix);

// The text without the blanks and tabs around it.
std::string Trimmed(std::string_view text);

// A number read the usual way: leading white space, an optional sign, the digits up to the
// first non-digit; no digits read as 0.
int ReadNumber(std::string_view text);

// Signal level 0 to 5 of a +CSQ value (0 to 31, 99 none), of a 3G RSCP and of a 4G RSRP (dBm).
int LevelOfSignalQuality(int value);
int LevelOfRscp(int dbm);
int LevelOfRsrp(int dbm);
