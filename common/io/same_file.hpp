#pragma once
// Whether two names lead to one file. The system knows a file by its device
// and inode, however its names are spelled. In a folder whose file system
// folds case (FAT, exFAT), two spellings of one name are one file too, even
// where the driver gives each spelling an inode number of its own (a FAT or
// exFAT image mounted through a FUSE driver, which does the same for the
// spellings of a folder's name): there a file is also known by its device
// and its path from the root of its file system, folded as the file system
// folds names (io/case_folding.hpp), so that every mount point of the file
// system (a bind mount) and every spelling of a folder give one key. In a
// folder that does not fold case, names that differ only in case are two
// files.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "io/case_folding.hpp"
#include "io/file_id.hpp"

namespace recio {

struct FileKey {
  FileId id{};
  std::string folded{};  // in a folder that folds case: the file's path from its file system's root, folded;
                         // otherwise empty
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
// where the name and its spelling with the case of its letters swapped
// (its ASCII letters; failing that, every letter) lead to a file though the
// folder does not list it under both spellings.
// Where both spellings are listed, they are two files. A folder that cannot
// be listed, where both spellings lead to a file, is taken to fold case: the
// two names are then never taken for two files.
bool folds_case(int folder, const std::string& leaf);

// The path of the open folder `folder` (`in` a look at it) from the root of
// its file system: the root of the mount it is reached through, within its
// file system (the system's mount table, /proc/self/mountinfo), joined to
// its path below that mount's mount point. Where the system cannot tell (no
// /proc, no mount of the folder's device there), its path as the system
// names it; where not even that, a name made of its device and inode.
std::string path_in_file_system(int folder, const struct stat& in);

// The path `path` (a folder's, as the system names it) from the root of the
// file system on the device `major`:`minor`, by the mount table `table` (the
// text of /proc/self/mountinfo): the root of the mount of that device whose
// mount point is the longest that `path` lies in, joined to the rest of
// `path`. None when no mount of that device holds `path`.
std::optional<std::string> path_from_root(std::string_view table, unsigned major, unsigned minor,
                                          std::string_view path);

}  // namespace recio
