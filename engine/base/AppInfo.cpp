/*
 * Holds the program's one AppInfo in a function-local static, built with its defaults on first
 * use.
 */
#include "base/AppInfo.h"

namespace eng {

namespace {
AppInfo& current() {
    static AppInfo info;
    return info;
}
}  // namespace

void setAppInfo(const AppInfo& info) { current() = info; }
const AppInfo& appInfo() { return current(); }

}  // namespace eng
