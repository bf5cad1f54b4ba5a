// The store file reader: any bytes either parse or give a reason; whatever parses is
// written again and must read back to the same entries and the same text.
#include <string>
#include <string_view>

#include "FuzzTarget.h"
#include "storage/StoreFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace store = eng::store;
    if (size > store::kMaxFileSize) return 0;  // the reader refuses these before parsing
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    store::Entries entries;
    const std::string problem = store::parse(input, entries);
    if (!problem.empty()) {
        FUZZ_CHECK(problem.size() < 200);
        return 0;
    }
    const std::string written = store::format(entries);
    store::Entries again;
    FUZZ_CHECK(store::parse(written, again).empty());
    FUZZ_CHECK(again == entries);
    FUZZ_CHECK(store::format(again) == written);
    return 0;
}
