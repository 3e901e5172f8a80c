#pragma once
// The end-to-end fixture of tests/fixture/fixture.sh as the tests see it: its environment
// and its Icecast server. A test that needs the fixture fails when it is not there; it is
// never skipped.
#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// Success when the variables the fixture's env.sh sets are all there; otherwise a failure
// naming the missing ones.
::testing::AssertionResult fixtureUp();

// Fails the current test (and returns from it) when the fixture is not up.
#define REQUIRE_FIXTURE() ASSERT_TRUE(::testsupport::fixtureUp())

// The fixture's sound server alone (fixture.sh start-sound, or the whole fixture), for tests
// that play in their own process with no window on a screen and no station of the fixture's.
::testing::AssertionResult soundServerUp();
#define REQUIRE_SOUND_SERVER() ASSERT_TRUE(::testsupport::soundServerUp())

// "http://127.0.0.1:<port>" of the fixture's Icecast, with path appended ("/mp3").
std::string icecastUrl(const std::string& path = {});

// Sets the title of an Icecast mount ("/mp3") through the admin interface. The song's bytes
// are sent as they are (percent-encoded), so a title in another encoding arrives in it.
// Success only when Icecast answered 200 and reported the update as done.
::testing::AssertionResult setIcecastTitle(const std::string& mount, const std::string& song);

}  // namespace testsupport
