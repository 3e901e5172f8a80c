#pragma once
// Where the tests find the source tree, the build tree and the programs under test.
#include <cstdlib>
#include <string>

namespace testpaths {
inline std::string sourceDir() {
    return TEMBROLA_SOURCE_DIR;
}
inline std::string binaryDir() {
    return TEMBROLA_BINARY_DIR;
}
inline std::string env(const char* name, const std::string& fallback = {}) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : fallback;
}
inline std::string playerBinary() {
    return env("TEMBROLA_BIN", binaryDir() + "/src/tembrola");
}
inline std::string playBinary() {
    return env("TEMBROLA_PLAY_BIN", binaryDir() + "/tools/tembrola-play");
}
}  // namespace testpaths
