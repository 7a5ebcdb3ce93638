/* A shared library that makes one call to the system fail on purpose, to see
 * what the program does when a disk or a file system lets it down, or memory
 * runs out. Loaded into a run with LD_PRELOAD, it stands in front of the C
 * library's functions of each kind below, counts their calls and makes the
 * Nth call of one kind fail with a chosen errno (or, for a write, cut it
 * short or take no byte); every other call goes through unchanged.
 *
 * A run is set up by its environment:
 *   ZAL_FAULT_KIND    the kind of call to fail (names below)
 *   ZAL_FAULT_AT      which call of that kind fails, from 1 (0 or unset: none)
 *   ZAL_FAULT_ERRNO   the errno it fails with (default EIO)
 *   ZAL_FAULT_MODE    "once" (the default): only that call fails;
 *                     "onwards": that call and every later one of its kind
 *                     fail, as on a disk that has gone bad;
 *                     "short": that call, a write, writes only the first half
 *                     of its bytes (at least one) and succeeds, as a write to
 *                     a pipe, a nearly full disk or a signalled one may;
 *                     "zero": that call, a write, writes nothing and returns
 *                     0 without an error, as a device that takes no byte may;
 *                     "kill": that call is not made and the process is
 *                     killed (SIGKILL) instead, as by the memory killer or a
 *                     power cut at that instant;
 *                     "cut": that call, a read of a file open for writing,
 *                     finds the file cut where it starts reading, as by
 *                     another process that changed the file meanwhile
 *   ZAL_FAULT_FILE    when set, only calls on a file of this name (its last
 *                     path component) count: opens, renames and removals by
 *                     the path, the others by the descriptor such an open
 *                     gave; "*part" counts the files whose name holds "part"
 *   ZAL_FAULT_TRACE   a file that gets a line for every call counted, of
 *                     every kind but an allocation, in the order they are
 *                     made (a failed one too): "<kind> <name>", <name> the last
 *                     path component the call named or, for a call on a
 *                     descriptor, the one the descriptor was opened with (a
 *                     folder's too: "." for a folder opened as "."; "?" for a
 *                     descriptor the library did not see opened); a rename
 *                     gives "rename <from> <to>". With ZAL_FAULT_FILE, only
 *                     the calls that count for it. Each line is appended by
 *                     itself (O_APPEND), so that a run killed at any call
 *                     leaves the lines of the calls up to it
 *   ZAL_FAULT_COUNTS  a file that gets a line "kind count" for every kind when
 *                     the process exits normally, so that a test can learn how
 *                     many calls a clean run makes and then fail each in turn.
 *                     When allocations fail, it also gets a line "reading LINE
 *                     NAME" for each file open for reading at the first failed
 *                     one, in the order they were last opened or read (the
 *                     last is the one being read): NAME as it was opened, LINE
 *                     the line its reader had reached at its last read (1 +
 *                     the line feeds read before it, since the open or a seek
 *                     to the start)
 *   ZAL_FAULT_PLACES  when set, with ZAL_FAULT_COUNTS, the counts file also
 *                     gets a line "first_alloc N" for each place that
 *                     allocates while main runs: N the number of the first
 *                     allocation made there, as ZAL_FAULT_AT counts them. A
 *                     place is the call in the program's own code that the
 *                     allocation comes from (the innermost return address on
 *                     the stack that lies in the program, so that a string or
 *                     a stream of the C++ library allocates where the program
 *                     used it) together with the input being read then (the
 *                     file open for reading that was last opened or read), so
 *                     that a test can fail one allocation of each place
 *                     instead of every allocation in turn
 *
 * Reads, writes, closes and looks at the standard descriptors 0, 1 and 2 are
 * neither counted nor failed: the console stays out of it. A failing close still
 * closes the descriptor, as the system does on Linux.
 *
 * The kinds and the functions they take in (with their 64 forms):
 *   open_write  open, openat, creat, __open_2 that write, create or truncate
 *   open_read   the same functions for reading only
 *   write       write, pwrite          read       read, pread
 *   close       close                  rename     rename, renameat, renameat2
 *   unlink      unlink, unlinkat, rmdir, remove
 *   fchmod      fchmod                 ftruncate  ftruncate
 *   fallocate   posix_fallocate, fallocate
 *   fsync       fsync, fdatasync
 *   stat        stat, lstat, fstatat by path, fstat by descriptor (with their
 *               64 forms): looks at a file. Not counted in "any", so that
 *               the sweeps over every call of "any" stay as they were. statx
 *               is left out: neither the program nor the C++ library calls it
 *   alloc       malloc, calloc, realloc (but to free), aligned_alloc, memalign,
 *               posix_memalign, valloc, pvalloc, and so operator new; failed
 *               with ENOMEM whatever the errno asked for, for any file. Only
 *               the allocations made while main runs count: those of the
 *               loader and of the libraries' start-up come before anything
 *               the program could answer. A program built with the address
 *               sanitizer allocates through the sanitizer's operator new,
 *               out of the library's sight.
 *   any         every call of the kinds above but a look and an allocation,
 *               counted together: the Nth call to the system on the file,
 *               whatever it is
 *
 * Linked into a test program, the same switches are set in-process. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum zal_fault_mode {
  ZAL_FAULT_ONCE,     /* the `at`th call fails */
  ZAL_FAULT_ONWARDS,  /* the `at`th call and every later one fail */
  ZAL_FAULT_SHORT,    /* the `at`th call, a write, is cut short and succeeds */
  ZAL_FAULT_KILL,     /* the process is killed at the `at`th call, before it is made */
  ZAL_FAULT_CUT,      /* the `at`th call, a read, finds the file cut where it reads from */
  ZAL_FAULT_ZERO      /* the `at`th call, a write, writes nothing and returns 0 */
};

/* Fails the `at`th call of `kind` from now on with `error`; `file` as
 * ZAL_FAULT_FILE (null for any file). Every count starts again from 0. */
void zal_fault_arm(const char* kind, long at, int error, const char* file);
/* The same, with the fault of `mode`. */
void zal_fault_arm_mode(const char* kind, long at, int error, const char* file, enum zal_fault_mode mode);
/* Fails nothing more; the counts go on. */
void zal_fault_disarm(void);
/* The calls of `kind` counted since the last arm (or the start). */
long zal_fault_count(const char* kind);

#ifdef __cplusplus
}
#endif
