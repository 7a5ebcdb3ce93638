#pragma once
// How a finished output takes the place of the file at its name.
//
// An output is written to a temporary beside its final name and renamed over
// the earlier file once complete, so that every reader sees the old file or
// the new one, never a part. A final file with other hard links cannot be
// replaced so: renaming would cut it off from its other names. Its bytes are
// rewritten in place instead, as careful editors do: the old bytes are first
// kept in a copy (made afresh under a part name, written to the disk, and only
// then given the kept copy's name), the room for the new bytes is secured,
// the new bytes are written over the old ones (never truncating first), the
// file is cut to its new size and written to the disk, and the kept copy is
// removed last. So a kept copy under its name always holds the whole earlier
// file. Any failure on the way writes the old bytes back from the kept copy,
// so the old file is whole under every name; only when that fails too is the
// kept copy left, and named. Every step runs with the ending signals held
// back.
//
// Every file is named relative to a folder held open since the output was
// opened (a Place), so a link re-pointed or a folder renamed meanwhile never
// sends a rename, a copy or a removal elsewhere. Files are written, read,
// renamed and removed through the plain system calls, not through stdio, so
// that each call and its failure is our own.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "io/descriptor.hpp"
#include "io/place.hpp"

namespace recio {

// The endings of the copy that keeps a file's earlier bytes while new ones
// are copied into it: made under the part name, named kept once whole.
inline constexpr std::string_view kKeptSuffix = ".zal-kept";
inline constexpr std::string_view kPartSuffix = ".zal-part";

// Where the earlier bytes of a file are kept during a copy into it.
struct KeptCopy {
  Place part;  // while they are copied
  Place kept;  // once whole and on the disk
};
// Beside the file `target`: <name>.zal-part, then <name>.zal-kept.
KeptCopy kept_beside(const Place& target);

// The mode of a new output: 0666 under the umask the run was started with.
mode_t new_file_mode();

// True when the file `fd`, just made with mode 0600, shows a mode with a bit
// that was not asked for (0600 under the umask): its file system keeps no
// modes, and every file there shows the one mode the mount gives (a FAT,
// exFAT or NTFS folder mounted for every user with umask=0 shows 0777). A
// umask or a folder's default access list only takes bits away, so a file
// system that keeps modes never shows one more.
bool shows_no_kept_mode(int fd);

// Gives the file `fd` the mode `mode`. True when done, and also where its file
// system keeps no modes: the change is answered "not implemented" or "not
// supported" (a FAT image mounted through a FUSE driver), or, where
// `kept_modes` is false (shows_no_kept_mode()), refused (a user who is not
// the owner of a mount for every user). False, with errno set, when the
// change is refused on a file system that keeps modes, or fails otherwise.
bool set_mode(int fd, mode_t mode, bool kept_modes = true);

// Gives the temporary `fd` the owner and group of the file it replaces
// (`old`; as far as the run may set them: a user who may not give a file away
// may still give it one of their own groups), then its mode, the setuid,
// setgid and sticky bits included (after the owner: a change of owner clears
// them). A temporary for a new file (`old` null) gets new_file_mode(). False,
// with errno set, when the mode could not be set (set_mode(), the temporary
// having just been made with mode 0600).
bool take_owner_and_mode(int fd, const struct stat* old);

// Writes all `size` bytes to `fd`; an interrupted write is retried. False
// when a write fails.
bool write_all(int fd, const char* bytes, std::size_t size);

// Opens the existing file `target` for reading and writing, to copy new
// bytes into it, and locks it (an exclusive lock on the file, without
// waiting) for as long as it stays open, so that no other run copies into it
// meanwhile, through whatever name. Empty when it cannot be opened (errno
// says why), or when another process holds its lock (errno EWOULDBLOCK). A
// file system that keeps no locks gives the file without one.
Descriptor open_for_copy(const Place& target);
// What stops a run whose output `name` is a file another run holds.
std::string held_by_another_run(const std::string& name);

// Why an output could not be put in place; `why` is empty when it was.
// `in_writing`: what failed was writing its bytes (the bytes themselves, the
// room for them, the cut to their number, or writing them to the disk), so
// that the disk may be full or the file not writable.
struct Placed {
  std::string why;
  bool in_writing = false;
};

// Puts the complete temporary in place of `target`, through `buffer`: renamed
// over it, or, when `file` is open (the target, opened and locked at the
// output's open) or the target has other hard links by now, copied into it
// with its earlier bytes kept beside it. The temporary is gone afterwards.
// Returns why not, when it was not done: `target` then holds its earlier
// bytes under every name, unless the reason says where they are kept. A file
// that cannot be removed is named on `notices`.
Placed put_in_place(const Place& temporary, const Place& target, Descriptor& file, std::span<char> buffer,
                         std::ostream& notices);

// Copies the complete temporary into `target`, for an output that no
// temporary beside it can replace: the existing file `file` (opened and
// locked at the output's open) is rewritten as one with other hard links is,
// its earlier bytes kept in `kept`; where there was none, or it has been
// removed meanwhile, the file is made anew. The temporary is gone afterwards.
// Returns why not, when it was not done, as put_in_place.
Placed copy_in_place(const Place& temporary, const Place& target, Descriptor& file, const KeptCopy& kept,
                          std::span<char> buffer, std::ostream& notices);

// "<shown> could not be opened to copy the new bytes into it: <reason>".
std::string not_opened_for_copy(const std::string& shown, int error);

// What stands at a name, for messages: "a folder", "a symbolic link", ...
std::string what_stands(const struct stat& st);

// Removes the file `place`; when it stands and cannot be removed, says so on
// `notices`.
void remove_or_name(const Place& place, std::ostream& notices);

}  // namespace recio
