/*
 * Lets tests check that the end-to-end fixture's environment is set, build URLs on its Icecast
 * server, and change a mount's title through Icecast's admin interface with libcurl. The checks
 * only read the environment and return gtest assertion results, so the caller chooses between
 * ASSERT and EXPECT. setIcecastTitle takes its port and admin credentials from the same variables,
 * so the fixture must be up first.
 */
#include "fixture.h"

#include <curl/curl.h>

#include "test_paths.h"

namespace testsupport {

::testing::AssertionResult fixtureUp() {
    // Collects every unset name instead of stopping at the first, so one failure lists them all,
    // as in "DISPLAY, PULSE_SERVER".
    std::string missing;
    for (const char* name : {"DISPLAY", "PULSE_SERVER", "ICECAST_PORT", "ICECAST_ADMIN_USER",
                             "ICECAST_ADMIN_PASSWORD", "TEMBROLA_FIXTURE_DIR"})
        if (testpaths::env(name).empty())
            missing += std::string(missing.empty() ? "" : ", ") + name;
    if (missing.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the end-to-end fixture is not running (" << missing
           << " not set): start it with tests/fixture/fixture.sh start DIR and source DIR/env.sh";
}

::testing::AssertionResult soundServerUp() {
    if (!testpaths::env("PULSE_SERVER").empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the fixture's sound server is not running (PULSE_SERVER not set): start it with "
              "tests/fixture/fixture.sh start-sound DIR (or start DIR) and source DIR/env.sh";
}

std::string icecastUrl(const std::string& path) {
    return "http://127.0.0.1:" + testpaths::env("ICECAST_PORT") + path;
}

::testing::AssertionResult setIcecastTitle(const std::string& mount, const std::string& song) {
    CURL* c = curl_easy_init();
    if (!c) return ::testing::AssertionFailure() << "no curl handle";
    // Percent-encodes the song byte for byte, so the query stays valid whatever the title holds;
    // the escaped copy is freed once it is part of url.
    char* escaped = curl_easy_escape(c, song.data(), int(song.size()));
    const std::string url =
        icecastUrl("/admin/metadata?mount=" + mount + "&mode=updinfo&song=" + escaped);
    curl_free(escaped);
    const std::string user = testpaths::env("ICECAST_ADMIN_USER");
    const std::string password = testpaths::env("ICECAST_ADMIN_PASSWORD");
    std::string body;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    // An empty proxy string keeps libcurl from taking a proxy from the environment, so the
    // loopback request goes straight to the server.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(
        c, CURLOPT_WRITEFUNCTION, +[](char* d, size_t size, size_t n, void* out) {
            static_cast<std::string*>(out)->append(d, size * n);
            return size * n;
        });
    const CURLcode rc = curl_easy_perform(c);
    long code = 0;
    // Read before cleanup, since the handle is gone afterwards; when no response arrived the code
    // stays 0.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_cleanup(c);
    if (rc != CURLE_OK)
        return ::testing::AssertionFailure()
               << "title update on " << mount << ": " << curl_easy_strerror(rc);
    // Icecast answers <return>1</return> when the mount took the title.
    if (code != 200 || body.find("<return>1</return>") == std::string::npos)
        return ::testing::AssertionFailure()
               << "title update on " << mount << " refused: HTTP " << code << ": " << body;
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
