// The level reader: any text either gives a definition the game scene can build or is
// refused with a reason, and a refusal leaves the definition as it was.
#include <string>

#include "FuzzTarget.h"
#include "game/HvLevelHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    HvLevelDefinition level;
    level.setArrowsNum(-7);
    std::string error;
    if (!HvLevelHelper::parseLevel(text, level, &error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(level.getArrowsNum() == -7 && level.elements().empty());
        return 0;
    }
    FUZZ_CHECK(HvLevelHelper::checkLevel(level, &error));
    // A level file is held to the playability rules on top: a text they accept was read the
    // same way, and a refusal says why and changes nothing.
    HvLevelDefinition playable;
    playable.setArrowsNum(-7);
    if (HvLevelHelper::readPlayableLevel(text, playable, &error)) {
        FUZZ_CHECK(HvLevelHelper::checkPlayable(playable, &error));
        FUZZ_CHECK(playable.elements().size() == level.elements().size());
    } else {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(playable.getArrowsNum() == -7 && playable.elements().empty());
    }
    return 0;
}
