#pragma once
// How a finished output takes the place of the file at its name.
//
// An output is written to a temporary beside its final name and renamed over
// the earlier file once complete, so that every reader sees the old file or
// the new one, never a part. A final file with other hard links cannot be
// replaced so: renaming would cut it off from its other names. Its bytes are
// rewritten in place instead, as careful editors do: the old bytes are first
// kept in a copy beside it (made afresh, like a temporary), the room for the
// new bytes is secured, the new bytes are written over the old ones (never
// truncating first) and the file is cut to its new size last. Any failure on
// the way writes the old bytes back from the kept copy, so the old file is
// whole under every name; only when that fails too is the kept copy left,
// and named. Every step runs with the ending signals held back.
//
// Files are written, read, renamed and removed through the plain system
// calls, not through stdio, so that each call and its failure is our own.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace recio {

// The ending of a copy that keeps a file's earlier bytes while new ones are
// copied into it.
inline constexpr std::string_view kKeptSuffix = ".zal-kept";

// The mode of a new output: 0666 under the umask the run was started with.
mode_t new_file_mode();

// Gives the file `fd` the mode `mode`. True when done, and also where its file
// system keeps no modes (the change is answered "not implemented" or "not
// supported", as on a FAT image mounted through a FUSE driver): every file
// there has the one mode the mount gives. False, with errno set, when the
// change is refused.
bool set_mode(int fd, mode_t mode);

// Gives the temporary `fd` the owner and group of the file it replaces
// (`old`; as far as the run may set them: a user who may not give a file away
// may still give it one of their own groups), then its mode, the setuid,
// setgid and sticky bits included (after the owner: a change of owner clears
// them). A temporary for a new file (`old` null) gets new_file_mode(). False,
// with errno set, when the mode could not be set.
bool take_owner_and_mode(int fd, const struct stat* old);

// Writes all `size` bytes to `fd`; an interrupted write is retried. False
// when a write fails.
bool write_all(int fd, const char* bytes, std::size_t size);

// Puts the complete file `temporary` in place of `target` (a name with no
// symbolic link left to follow), through `buffer`; the temporary is gone
// afterwards. Returns "" when done, otherwise why not: `target` then holds
// its earlier bytes under every name, unless the reason says where they are
// kept. A file that cannot be removed is named on `notices`.
std::string put_in_place(const std::string& temporary, const std::string& target, std::span<char> buffer,
                         std::ostream& notices);

// Copies the complete file `temporary` into `target` (a name with no
// symbolic link left to follow), for an output that no temporary beside it
// can replace: an existing file is rewritten as one with other hard links
// is, its old bytes kept in the new file `kept` (made afresh) until the new
// ones are in; a file that is gone is made anew. The temporary is gone
// afterwards. Returns "" when done, otherwise why not, as put_in_place.
std::string copy_in_place(const std::string& temporary, const std::string& target, const std::string& kept,
                          std::span<char> buffer, std::ostream& notices);

// The system's temporary folder: $TMPDIR when set, otherwise /tmp.
std::string temporary_folder();

// Removes the file `path`; when it stands and cannot be removed, says so on
// `notices`.
void remove_or_name(const std::string& path, std::ostream& notices);

}  // namespace recio
