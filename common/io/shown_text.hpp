#pragma once
// Text read from an input file, as a message shows it. A file's bytes are
// echoed on the console and standard error, so a byte that a terminal takes
// as a command (ESC, the other control bytes, DEL, bytes above 127) is shown
// escaped, as \xNN; every other byte as it is.
#include <string>
#include <string_view>

namespace recio {

std::string shown_text(std::string_view bytes);

}  // namespace recio
