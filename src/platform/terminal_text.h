#pragma once
// Text from a radio server made safe to print on a terminal. Plain C++ without Qt, for the
// command-line player.
#include <string>
#include <string_view>

namespace terminaltext {

// The text with every control character written out as "\xNN" (two lower-case hexadecimal
// digits): the C0 controls 0x00-0x1f (line ends and tabs included), DEL 0x7f, and the C1
// controls U+0080-U+009F, whether UTF-8 encoded (shown by their code point) or raw bytes
// 0x80-0x9f outside a valid UTF-8 sequence. Everything else passes unchanged: valid UTF-8,
// and the other bytes of 8-bit texts (Windows-1251 titles among them).
std::string escapeControls(std::string_view text);

}  // namespace terminaltext
