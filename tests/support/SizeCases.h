#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/Types.h"

// "1280x720": the name of a case run at that size.
inline std::string sizeCaseName(const ::testing::TestParamInfo<eng::Size>& info) {
    return ::testing::PrintToString(info.param);
}
