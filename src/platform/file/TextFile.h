// Reading a data file whole (scenes, templates, animations, settings, scripts). Only regular files are
// read: a FIFO, a device or a folder named in place of a data file would block the program or feed it
// endlessly, so it is refused with an error line instead.
#pragma once

#include <string>

namespace engine {

// The file's bytes; false with "<path>: <why>" in error (missing, not a regular file, unreadable).
bool readTextFile(const std::string& path, std::string& out, std::string& error);

}  // namespace engine
