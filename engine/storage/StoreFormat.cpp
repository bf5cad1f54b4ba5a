/*
 * Converts a set of typed entries to a line-based text and back. Each entry is a type letter, an
 * escaped key and a value, separated by single spaces; escaping keeps spaces and line breaks out
 * of the fields, so splitting needs no quoting. format writes version 2, which closes with an
 * entry count and a checksum, while parse also accepts version 1, which has no end line. parse
 * returns an empty string on success and otherwise a message, mostly with the line number.
 */
#include "storage/StoreFormat.h"

#include "base/AppInfo.h"
#include "base/Crc32.h"
#include "base/Parse.h"

namespace eng::store {

namespace {

// "<app name>-store N": the bytes that stores written before the name came from AppInfo hold.
std::string header(int version) { return appInfo().name + "-store " + std::to_string(version); }
// sizeof counts the terminating zero, hence the - 1 wherever the tag's length is needed.
const char kEndTag[] = "end ";

// Length of the well-formed UTF-8 sequence starting at s[i], 0 if there is none.
size_t utf8Length(std::string_view s, size_t i) {
    // Goes through unsigned char because plain char may be signed, which would break the range
    // comparisons.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    size_t len;
    uint32_t cp;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else
        return 0;
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        unsigned char cc = byte(i + k);
        if ((cc & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (cc & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return 0;  // overlong
    // Surrogates and values above the Unicode range are not valid in UTF-8.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

std::string escape(const std::string& s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '\\':
                out += "\\\\";
                ++i;
                continue;
            // A raw space would be taken for a field separator when the line is split.
            case ' ':
                out += "\\s";
                ++i;
                continue;
            case '\t':
                out += "\\t";
                ++i;
                continue;
            case '\n':
                out += "\\n";
                ++i;
                continue;
            case '\r':
                out += "\\r";
                ++i;
                continue;
            default: break;
        }
        size_t len = utf8Length(s, i);
        // Other control bytes and bytes outside valid UTF-8 are written one at a time, so 0xFF
        // becomes \xFF and any byte string survives the round trip. Valid sequences are copied
        // whole.
        if (c < 0x20 || c == 0x7F || len == 0) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            ++i;
        } else {
            out.append(s, i, len);
            i += len;
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// False on a bad escape. The text holds no raw control or non-UTF-8 bytes (checked per line).
bool unescape(std::string_view s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A lone backslash at the end has nothing to escape.
        if (++i == s.size()) return false;
        switch (s[i]) {
            case '\\': out += '\\'; break;
            case 's': out += ' '; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 'x': {
                // i stands on the x here, and both digits must still be inside the text. For \x41
                // the result is 4 * 16 + 1 = 65, the letter A.
                if (i + 2 >= s.size()) return false;
                int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
                if (hi < 0 || lo < 0) return false;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default: return false;
        }
    }
    return true;
}

// "end <entries> <crc>" against what was read above it.
std::string checkEnd(std::string_view line, size_t entries, std::string_view above) {
    const std::string_view rest = line.substr(sizeof kEndTag - 1);
    const size_t sep = rest.find(' ');
    size_t count = 0;
    uint32_t crc = 0;
    if (sep == std::string_view::npos || !parseInt(rest.substr(0, sep), count) || !parseInt(rest.substr(sep + 1), crc))
        return "bad end line";
    // Compared before the checksum, so a lost entry line is reported as a wrong count.
    if (count != entries)
        return "end line counts " + std::to_string(count) + " entries, found " + std::to_string(entries);
    if (crc != crc32(0, above.data(), above.size())) return "checksum does not match";
    return {};
}

}  // namespace

// Entries are stored as they are read, so after an error out may hold the ones before the bad
// line. Keys already in out count as duplicates.
std::string parse(std::string_view data, Entries& out) {
    if (data.empty()) return "empty file";
    size_t pos = 0;
    int lineNo = 0;
    int version = 0;
    size_t entries = 0;
    bool ended = false;
    while (pos < data.size()) {
        ++lineNo;
        const size_t lineStart = pos;
        size_t nl = data.find('\n', pos);
        std::string where = "line " + std::to_string(lineNo) + ": ";
        // Nothing may follow the end line, not even an empty line.
        if (ended) return where + "text after the end line";
        // We always end the file with a newline: without one the file was cut short.
        if (nl == std::string_view::npos) return where + "truncated line";
        std::string_view line = data.substr(pos, nl - pos);
        pos = nl + 1;
        for (size_t i = 0; i < line.size();) {
            unsigned char c = static_cast<unsigned char>(line[i]);
            size_t len = utf8Length(line, i);
            if (c < 0x20 || c == 0x7F || len == 0) return where + "unreadable bytes";
            i += len;
        }
        if (lineNo == 1) {
            if (line == header(1))
                version = 1;
            else if (line == header(2))
                version = 2;
            else
                return where + "not a " + appInfo().name + "-store 1 or 2 header";
            continue;
        }
        // Cannot be confused with an entry, whose second character is a space. In version 1 such a
        // line falls through and is a bad entry.
        if (version >= 2 && line.substr(0, sizeof kEndTag - 1) == kEndTag) {
            // The checksum covers everything before this line, including the header and the last
            // newline.
            std::string problem = checkEnd(line, entries, data.substr(0, lineStart));
            if (!problem.empty()) return where + problem;
            ended = true;
            continue;
        }
        // In "b k true" the search starts at the key and finds the space at index 3; a further
        // space makes the entry bad. Key and text may both be empty.
        size_t sep = line.find(' ', 2);
        if (line.size() < 2 || line[1] != ' ' || sep == std::string_view::npos ||
            line.find(' ', sep + 1) != std::string_view::npos)
            return where + "bad entry";
        std::string key, text;
        if (!unescape(line.substr(2, sep - 2), key) || !unescape(line.substr(sep + 1), text))
            return where + "invalid escape";
        if (out.count(key)) return where + "duplicate key";
        switch (line[0]) {
            case 'b':
                if (text == "true")
                    out[key] = true;
                else if (text == "false")
                    out[key] = false;
                else
                    return where + "bad bool";
                break;
            case 'i': {
                int32_t v = 0;
                if (!parseInt(text, v)) {
                    int64_t wide = 0;
                    // The wider parse only picks the message: 3000000000 fits 64 bits but not 32,
                    // so it is out of range, while "12x" is a bad int.
                    return where + (parseInt(text, wide) ? "int out of range" : "bad int");
                }
                out[key] = v;
                break;
            }
            case 's': out[key] = std::move(text); break;
            default: return where + "bad entry";
        }
        ++entries;
    }
    if (version >= 2 && !ended) return "line " + std::to_string(lineNo + 1) + ": end line missing (cut short)";
    return {};
}

std::string format(const Entries& entries) {
    std::string text = header(2);
    text += '\n';
    for (const auto& [key, value] : entries) {
        char type = 's';
        std::string body;
        // Bool and int bodies hold no characters that need escaping, so only strings and keys go
        // through escape.
        if (const bool* b = std::get_if<bool>(&value)) {
            type = 'b';
            body = *b ? "true" : "false";
        } else if (const int32_t* i = std::get_if<int32_t>(&value)) {
            type = 'i';
            body = std::to_string(*i);
        } else
            body = escape(std::get<std::string>(value));
        text += type;
        text += ' ';
        text += escape(key);
        text += ' ';
        text += body;
        text += '\n';
    }
    // Taken before the end line is appended, over the same bytes that parse passes to checkEnd. An
    // empty store still gets its header and an end line with count 0.
    const uint32_t crc = crc32(0, text.data(), text.size());
    text += kEndTag + std::to_string(entries.size()) + ' ' + std::to_string(crc) + '\n';
    return text;
}

}  // namespace eng::store
