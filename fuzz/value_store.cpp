// Decoding the scrambled progress value from whatever the store holds. Input: one stored
// value text per line, the count entry's first, then character 0, 1, ... The decoded
// integer must survive being written and loaded again.
#include <climits>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "KrValueStore.h"
#include "storage/UserDefault.h"

namespace {

const char kName[] = "bdfom1b5k0cu0ugfo5";

// The entries' keys as the value store derives them.
std::string key(int seed, const std::string& text) {
    return std::to_string(adf::asdfefdfeadfe::crc32Continue(seed, text.c_str(), static_cast<int>(text.size())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using adf::asdfefdfeadfe;
    if (size > 4096) return 0;
    eng::UserDefault& store = eng::UserDefault::instance();
    // A folder that does not exist: the store starts empty and is never written.
    store.setFilePath("/nonexistent-hangets-fuzz/store.txt");

    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += static_cast<char>(data[i]);
    }
    const int P = static_cast<int>(asdfefdfeadfe::P), Q = static_cast<int>(asdfefdfeadfe::Q);
    store.setString(key(P, kName), lines[0]);
    for (size_t i = 1; i < lines.size(); ++i) store.setString(key(Q, kName + std::to_string(i - 1)), lines[i]);

    asdfefdfeadfe value;
    value.asdfefijflr(2);
    value.arlsdfefjfr(kName);
    char text[asdfefdfeadfe::MAX_TEXT_LENGTH + 1] = {};
    value.alsdfefjfr(text, nullptr);
    int decoded = 0;
    value.alsdfefjfr(decoded, nullptr);

    asdfefdfeadfe written;
    written.asdfefijflr(decoded);
    written.alsdfefjfr(kName, false);
    asdfefdfeadfe loaded;
    loaded.arlsdfefjfr(kName);
    int back = 0;
    loaded.alsdfefjfr(back, nullptr);
    FUZZ_CHECK(back == decoded);
    return 0;
}
