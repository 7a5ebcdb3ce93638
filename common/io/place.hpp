#pragma once
// A file named by its leaf in an open folder, so that every call for it goes
// to that folder whatever the path that led there leads to meanwhile.
#include <fcntl.h>

#include <string>

namespace recio {

struct Place {
  int folder = AT_FDCWD;  // held open by whoever settled it; AT_FDCWD: the working folder
  std::string leaf;       // the file's name in that folder
  std::string shown;      // its name in messages
};

}  // namespace recio
