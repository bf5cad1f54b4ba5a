#ifndef __EMSCRIPTEN__
#include "Host.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace host {

void reportEarlyExit(int, const std::string&) {}  // stderr has said it

void describeWindow(eng::PlatformOptions& window, const std::string& assetsDir) {
    window.title = "拯救海盗 hangets";
    window.iconPath = assetsDir + "/icon.png";
}

eng::GlProfile glProfile() { return eng::GlProfile::Auto; }

void prepareRun(Session&, eng::Application::RunOptions&) {
    // Where progress is kept, for whoever looks at the terminal (a page has no such reader).
    // Without one, the data folder's absence was said already.
    const std::string& data = eng::FileUtils::instance().writablePath();
    if (!data.empty()) eng::log("%s", data.c_str());
}

}  // namespace host
#endif
