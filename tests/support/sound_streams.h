#pragma once
// The fixture's sound server as a test changes it under a playing player.

namespace testsupport {

// The server drops every playback stream, as it does with a stream it cannot move to another
// device; the client sees its stream fail. The number of streams dropped, or -1 when the
// server could not be asked (bounded in time). Uses PULSE_SERVER from the environment.
int dropPlaybackStreams();

}  // namespace testsupport
