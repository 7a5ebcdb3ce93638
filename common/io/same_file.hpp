#pragma once
// Whether two names lead to one file. The system knows a file by its device
// and inode, however its names are spelled. In a folder whose file system
// folds case (FAT, exFAT), two spellings of one name are one file too, even
// where the driver gives each spelling an inode number of its own (a FAT
// image mounted through a FUSE driver, which does the same for the spellings
// of a folder's name): there a file is also known by its device and its path
// folded to lower case. In a folder that does not fold case, names that
// differ only in case are two files.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "io/file_id.hpp"

namespace recio {

struct FileKey {
  FileId id{};
  std::string folded{};  // in a folder that folds case: the file's path, in lower case; otherwise empty
};

// True when `a` and `b` are one file.
bool same_file(const FileKey& a, const FileKey& b);

// The regular file `name` leads to, links followed; none when there is none.
std::optional<FileKey> file_key(const std::string& name);
// The regular file `leaf` in the open folder `folder`, not followed when it
// is a link; none when there is none.
std::optional<FileKey> file_key_at(int folder, const std::string& leaf);

// The file `leaf` in the open folder `folder`, of which `st` is a look taken
// already: known by the look's device and inode, and by its path where the
// folder folds case.
FileKey key_of(int folder, const std::string& leaf, const struct stat& st);

// True when the open folder `folder` folds the case of `leaf`, a name in it:
// where the name or its spelling with every ASCII letter's case swapped
// leads to a file though the folder does not list it under that spelling.
// Where both spellings are listed, they are two files. A folder that cannot
// be listed, where both spellings lead to a file, is taken to fold case: the
// two names are then never taken for two files.
bool folds_case(int folder, const std::string& leaf);

// `leaf` with its ASCII letters in lower case.
std::string folded(std::string_view leaf);

}  // namespace recio
