#pragma once

namespace eng {

// Without a sound card alsa-lib prints a screen of "ALSA lib ..." lines while SDL looks
// for one, before SDL can say anything itself. Call this before the audio subsystem opens:
// it gives alsa-lib an error handler that prints nothing. alsa-lib is reached through
// dlopen, so a system without it runs the same, and the call does nothing there (and in
// the browser). True when the handler is in place.
bool quietAlsaErrors();

}  // namespace eng
