#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace eng::store {

// The text of the store file, one entry per line after the header line "<app name>-store 2"
// (the name from AppInfo):
//   <type> <key> <value>      type: b (true/false), i (int32), s (string)
// Keys and values escape backslash, space, tab, newline and CR as \\ \s \t \n \r and other
// control or non-UTF-8 bytes as \xHH, so any byte string round-trips.
//
// Version 2 files end with the line "end <entries> <crc>": the number of entry lines and the
// CRC-32 (decimal) of every byte above that line. A file cut anywhere, even at a line end, or
// with any byte changed no longer matches it. Version 1 files (no end line) are still read.
using Value = std::variant<bool, int32_t, std::string>;
using Entries = std::map<std::string, Value>;

// A store is a few hundred bytes; anything near this is not one of ours.
constexpr size_t kMaxFileSize = 1 << 20;

// Empty on success, else what is wrong ("line N: problem"); out holds what was read so far.
std::string parse(std::string_view data, Entries& out);
// The newest format, end line included.
std::string format(const Entries& entries);

}  // namespace eng::store
