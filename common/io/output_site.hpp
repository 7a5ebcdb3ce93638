#pragma once
// Where an output's name leads, settled once at its open, and where its new
// bytes wait until it is complete.
//
// At the open the name's links are followed to the file they lead to, and the
// folder that file is in is locked and held open (io/folder_lock.hpp): from
// then on the output's temporary is made, renamed and removed relative to
// that folder, so a link re-pointed, a folder renamed or a TMPDIR replaced
// while the run works never sends a call elsewhere. The new bytes wait
//   - beside the file, as <name>.zal-tmp, renamed over it when complete; or
//     copied into it when it has other hard links (io/placement.hpp);
//   - or, where no temporary beside it can replace it (its folder takes no new
//     file, something the run may not remove stands at the temporary's name,
//     or it is another user's file in a folder with the sticky bit), in the
//     system's temporary folder, and are copied into the file at the close.
// An existing file that is to be copied into is opened and locked at the
// open, so that no second run copies into it meanwhile through any name, and
// the copy goes to the file opened then.
//
// Bytes held in the temporary folder are named for the file they are for:
// "zal-<device>-<inode>-<k>-<name>", with the device and inode of the folder
// the file is in and the file's name (a name too long for the folder's names
// cut, and marked with a hash of the whole name, so that no cut name is ever
// a whole one). k counts from 1: a name another process's file has taken is
// passed over for the next. The new bytes wait under that name with
// ".zal-tmp"; during the copy, the old ones are kept with ".zal-part" until
// whole and on the disk, then with ".zal-kept". So a later run that writes
// the file finds what a run killed beyond catching left there: a kept copy
// stops it (the file may hold old and new bytes mixed), held new bytes and a
// part copy are removed, under the lock of the file's folder.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/descriptor.hpp"
#include "io/ending_signals.hpp"
#include "io/file_id.hpp"
#include "io/folder_lock.hpp"
#include "io/place.hpp"
#include "io/placement.hpp"
#include "io/same_file.hpp"

namespace recio {

inline constexpr std::string_view kTemporarySuffix = ".zal-tmp";

// The name `name` leads to, symbolic links followed (also to a file not made
// yet), so that a temporary is placed beside the file itself and a link
// stays a link. None when the links go round in a loop.
std::optional<std::filesystem::path> followed_links(const std::string& name);

// Where a name leads: the folder (as the system knows it, links followed)
// and the name of the file in it, whether or not the file is made yet.
struct Destination {
  FileId folder{};
  std::string leaf;
};
std::optional<Destination> destination_of(const std::string& name);

// Whether a file can be written at `name`, found without changing anything
// there, so that a stop before the file is written leaves the folder as it
// was. Only a regular file, or a new one, can be; nothing at the name is
// waited on (a FIFO), and a new file is made where the name leads and
// removed at once.
struct WriteCheck {
  bool writable = false;
  bool existed = false;  // something stood at the name
  int error = 0;         // why it cannot be: the system's error (EISDIR for a folder, EINVAL for any other
                         // file that is not regular, ELOOP for links in a loop)
};
WriteCheck check_writable(const std::string& name);

// The system's temporary folder ($TMPDIR when set and not empty, otherwise
// /tmp), opened at its first use and the same folder for the rest of the run.
class TemporaryFolder {
 public:
  // Its descriptor; -1 when it cannot be opened (error() says why).
  int fd();
  // As named, for messages.
  const std::string& path();
  int error();

 private:
  void settle();
  bool settled_ = false;
  std::string path_;
  Descriptor fd_;
  int error_ = 0;
};

// What the open of an output needs of the run's other files.
struct RunFiles {
  FolderLocks& folders;
  TemporaryFolder& temporaries;
  // The input of the run that the file `key` is, if any.
  std::function<const std::string*(const FileKey& key)> input_named;
  // The files the run's open outputs write: never taken for a killed run's leftovers.
  std::vector<FileKey> own;
  std::ostream& notices;
};

// The kept copies of outputs' earlier bytes that a run found, so that one
// stop names them all.
class KeptCopies {
 public:
  // Notes a kept copy of the file the output `name` leads to, at `kept`:
  // beside the file (`beside`) or in the temporary folder. Anything but a
  // regular file there is no kept copy: beside the file it stops the run at
  // once, saying what stands there; in the temporary folder it is passed over.
  void look(const std::string& name, const Place& kept, bool beside);
  // Stops the run, naming every kept copy noted (and its output), when there
  // is one.
  void stop_if_any() const;

 private:
  struct Found {
    std::string output;
    std::string kept;  // as shown
    std::string user;  // " of user NAME" when another user's run left it
    dev_t device;
    ino_t inode;
  };
  std::vector<Found> found_;
};

// Stops the run before its first output where the output `name` would stop
// it at its open: a run holds the lock of the file it leads to (it is
// copying new bytes into it); the file is to be copied into and cannot be
// opened so though it may be written; a kept copy of the file's earlier bytes
// waits beside it or in the temporary folder; or a temporary (or a part copy
// beside a file with other names) stands by it in a folder that cannot be
// locked (it may be another run's, and is never removed). A folder where such
// a file stands and that can be locked is locked now. Kept copies are noted
// in `kept`, for one stop naming those of every output (stop_if_any).
void refuse_output_held_elsewhere(const std::string& name, FolderLocks& folders, TemporaryFolder& temporaries,
                                  KeptCopies& kept);

class OutputSite {
 public:
  struct Opened {
    std::unique_ptr<OutputSite> site;  // null: written straight to its name (or not at all, with `error`)
    int fd = -1;                       // the temporary, open for writing
    int error = 0;                     // the file cannot be written: the system's error
  };
  // Settles where the output `name` goes and opens its temporary there, made
  // afresh with nothing at its name followed or kept, open to its owner only
  // until it has the old file's owner, group and mode (or, for a new file,
  // the usual mode under the umask). No site when the file is to be written
  // straight to its name: the name is not that of a regular file (an empty
  // name or a folder then fails its open as before, a device takes the
  // records), or an existing file cannot be written (its open then fails as
  // before). Stops the run when another run holds the folder or the file,
  // when a kept copy of the file's earlier bytes is waiting, when a file
  // stands at the temporary's name in a folder that cannot be locked, when a
  // temporary's mode cannot be set, and when not even the temporary folder
  // takes the new bytes.
  static Opened open(const std::string& name, RunFiles& run);

  OutputSite(const OutputSite&) = delete;
  OutputSite& operator=(const OutputSite&) = delete;
  ~OutputSite();

  // The file there was at the open, which the output replaces.
  const std::optional<FileKey>& replaced() const { return replaced_; }
  // True when the output's file is the one `where` names (in a folder that
  // folds case, under any spelling).
  bool leads_to(const Destination& where) const;
  // The mode to give the temporary after its last byte (its setuid or setgid bits, which a write may clear).
  const std::optional<mode_t>& mode_after() const { return mode_after_; }
  const std::string& temporary_shown() const { return temporary_->place().shown; }
  // The temporary the new bytes go to.
  std::optional<FileKey> temporary_key() const;
  // Set when the new bytes wait in the temporary folder: why none could wait beside the file.
  const std::string& held_why() const { return held_why_; }

  // Puts the complete temporary in place (io/placement.hpp); why not, when it
  // was not done. The temporary is gone afterwards.
  Placed place(std::span<char> buffer, std::ostream& notices);
  // Removes the temporary without putting it in place; allocates nothing.
  void discard(std::ostream& notices) noexcept;
  // The file at the output's name now, in the folder settled at the open.
  std::optional<FileKey> placed() const;

 private:
  OutputSite() = default;
  void lock_file(const std::string& why = "");
  void clear_what_a_killed_run_left(RunFiles& run, bool locked, bool linked) const;
  void open_beside(RunFiles& run, bool locked, const struct stat& old, Opened& opened);
  void hold_elsewhere(RunFiles& run, Opened& opened, std::string why);

  std::string name_;              // as the run named it
  Place target_;                  // the file the name led to at the open
  FileId folder_id_{};            // the folder it is in
  std::optional<FileKey> replaced_;  // the file that stood there at the open
  std::optional<mode_t> mode_after_;
  Descriptor file_;  // the existing file, opened and locked, when new bytes are to be copied into it
  std::unique_ptr<ListedForRemoval> temporary_;
  std::string held_why_;
  KeptCopy kept_;  // of bytes held in the temporary folder
};

}  // namespace recio
