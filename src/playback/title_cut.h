#pragma once
// The current title in a stream's in-band metadata (StreamTitle='...';). Plain C++ without
// Qt, so the player and the command-line tool cut titles the same way.
#include <optional>
#include <string_view>

namespace titles {

// The value of StreamTitle, as the bytes arrived: from after its opening quote up to the
// "';" that closes it; without a closing "';" up to the end of the text, less a trailing
// "'". No value (nullopt) when the metadata has no "StreamTitle=" (case-sensitive). The
// result points into `metadata`.
std::optional<std::string_view> cutStreamTitle(std::string_view metadata);

}  // namespace titles
