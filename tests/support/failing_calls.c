/* Failing calls on purpose: see failing_calls.h. Each function below counts
 * its call, fails it when it is the chosen one, and otherwise hands it to the
 * next definition of the same name (the C library's, or a sanitizer's). */
#define _GNU_SOURCE
#include "failing_calls.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

/* Declared by the C library's headers only for programs built to check their
 * buffers; such a program's opens come here. */
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);

enum kind { OPEN_WRITE, OPEN_READ, WRITE, READ, CLOSE, RENAME, UNLINK, FCHMOD, FTRUNCATE, FALLOCATE, KINDS };
static const char* const kind_names[KINDS] = {"open_write", "open_read", "write",  "read",      "close",
                                              "rename",     "unlink",    "fchmod", "ftruncate", "fallocate"};

static _Atomic long counts[KINDS];
static _Atomic int armed_kind = -1;
static _Atomic long fail_at;
static _Atomic int fail_errno = EIO;
static _Atomic int fail_mode = ZAL_FAULT_ONCE;

/* With a file named, only its calls count: by path, and by the descriptors
 * that opening it gave. */
static char watched_name[256];
static _Atomic int by_file;
#define WATCHED_FDS 4096
static _Atomic char watched_fd[WATCHED_FDS];

static int kind_named(const char* name) {
  for (int k = 0; k < KINDS; ++k)
    if (strcmp(name, kind_names[k]) == 0) return k;
  return -1;
}

static int path_counts(const char* path) {
  if (!by_file) return 1;
  if (path == NULL) return 0;
  const char* slash = strrchr(path, '/');
  return strcmp(slash ? slash + 1 : path, watched_name) == 0;
}

static int fd_counts(int fd) {
  if (fd <= 2) return 0;
  if (!by_file) return 1;
  return fd < WATCHED_FDS && watched_fd[fd];
}

static void note_open(int fd, const char* path) {
  if (fd > 2 && fd < WATCHED_FDS) watched_fd[fd] = (char)(by_file && path_counts(path));
}

/* Counts a call of `kind`; true when it is one the armed fault meets. */
static int chosen(enum kind k) {
  const long n = atomic_fetch_add(&counts[k], 1) + 1;
  if (armed_kind != (int)k || fail_at <= 0) return 0;
  return fail_mode == ZAL_FAULT_ONWARDS ? n >= fail_at : n == fail_at;
}

/* Counts a call of `kind`; true when it is to fail. */
static int fails(enum kind k) { return chosen(k) && fail_mode != ZAL_FAULT_SHORT; }

static int fail(void) {
  errno = fail_errno;
  return -1;
}

/* The next definition of `name`, looked up once. */
static void* next_named(_Atomic(void*)* slot, const char* name) {
  void* f = atomic_load(slot);
  if (f == NULL) {
    f = dlsym(RTLD_NEXT, name);
    if (f == NULL) {
      static const char text[] = "failing_calls: no next definition of a function\n";
      __typeof__(write)* const out = (__typeof__(write)*)dlsym(RTLD_NEXT, "write");
      if (out) out(2, text, sizeof text - 1);
      abort();
    }
    atomic_store(slot, f);
  }
  return f;
}
#define NEXT(name)                          \
  static _Atomic(void*) next_##name##_slot; \
  __typeof__(name)* const next_##name = (__typeof__(name)*)next_named(&next_##name##_slot, #name)

void zal_fault_arm(const char* kind, long at, int error, const char* file) {
  zal_fault_arm_mode(kind, at, error, file, ZAL_FAULT_ONCE);
}

void zal_fault_arm_mode(const char* kind, long at, int error, const char* file, enum zal_fault_mode mode) {
  armed_kind = -1;
  for (int k = 0; k < KINDS; ++k) counts[k] = 0;
  by_file = 0;
  if (file) {
    snprintf(watched_name, sizeof watched_name, "%s", file);
    by_file = 1;
  }
  fail_errno = error;
  fail_at = at;
  fail_mode = mode;
  armed_kind = kind_named(kind);
}

void zal_fault_disarm(void) { armed_kind = -1; }

long zal_fault_count(const char* kind) {
  const int k = kind_named(kind);
  return k < 0 ? -1 : counts[k];
}

__attribute__((constructor)) static void arm_from_environment(void) {
  const char* kind = getenv("ZAL_FAULT_KIND");
  const char* at = getenv("ZAL_FAULT_AT");
  const char* error = getenv("ZAL_FAULT_ERRNO");
  const char* mode_name = getenv("ZAL_FAULT_MODE");
  if (kind && kind_named(kind) < 0) {
    fprintf(stderr, "failing_calls: ZAL_FAULT_KIND=%s names no kind of call\n", kind);
    abort();
  }
  enum zal_fault_mode mode = ZAL_FAULT_ONCE;
  if (mode_name && strcmp(mode_name, "onwards") == 0) {
    mode = ZAL_FAULT_ONWARDS;
  } else if (mode_name && strcmp(mode_name, "short") == 0 && kind && kind_named(kind) == WRITE) {
    mode = ZAL_FAULT_SHORT;
  } else if (mode_name && strcmp(mode_name, "once") != 0) {
    fprintf(stderr, "failing_calls: ZAL_FAULT_MODE=%s is not once, onwards, or short for ZAL_FAULT_KIND=write\n",
            mode_name);
    abort();
  }
  zal_fault_arm_mode(kind ? kind : "", at ? atol(at) : 0, error ? atoi(error) : EIO, getenv("ZAL_FAULT_FILE"), mode);
}

__attribute__((destructor)) static void write_counts(void) {
  const char* file = getenv("ZAL_FAULT_COUNTS");
  if (file == NULL) return;
  NEXT(open);
  NEXT(write);
  NEXT(close);
  const int fd = next_open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char text[64 * KINDS];
  size_t size = 0;
  for (int k = 0; k < KINDS; ++k)
    size += (size_t)snprintf(text + size, sizeof text - size, "%s %ld\n", kind_names[k], (long)counts[k]);
  next_write(fd, text, size);
  next_close(fd);
}

/* ------------------------------------------------------------------ opens */

static int creates(int flags) { return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE; }

static enum kind open_kind(int flags) {
  return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) ? OPEN_WRITE : OPEN_READ;
}

/* The open itself, after the count: `fd` from the next definition, or a failure. */
#define OPEN_BODY(call)                                    \
  if (path_counts(path) && fails(open_kind(flags))) return fail(); \
  const int fd = call;                                     \
  note_open(fd, path);                                     \
  return fd

#define MODE_ARG                     \
  mode_t mode = 0;                   \
  if (creates(flags)) {              \
    va_list args;                    \
    va_start(args, flags);           \
    mode = (mode_t)va_arg(args, int); \
    va_end(args);                    \
  }

int open(const char* path, int flags, ...) {
  MODE_ARG
  NEXT(open);
  OPEN_BODY(next_open(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
  MODE_ARG
  NEXT(open64);
  OPEN_BODY(next_open64(path, flags, mode));
}

int openat(int dir, const char* path, int flags, ...) {
  MODE_ARG
  NEXT(openat);
  OPEN_BODY(next_openat(dir, path, flags, mode));
}

int openat64(int dir, const char* path, int flags, ...) {
  MODE_ARG
  NEXT(openat64);
  OPEN_BODY(next_openat64(dir, path, flags, mode));
}

int __open_2(const char* path, int flags) {
  NEXT(__open_2);
  OPEN_BODY(next___open_2(path, flags));
}

int __open64_2(const char* path, int flags) {
  NEXT(__open64_2);
  OPEN_BODY(next___open64_2(path, flags));
}

int creat(const char* path, mode_t mode) {
  const int flags = O_WRONLY | O_CREAT | O_TRUNC;
  NEXT(creat);
  OPEN_BODY(next_creat(path, mode));
}

int creat64(const char* path, mode_t mode) {
  const int flags = O_WRONLY | O_CREAT | O_TRUNC;
  NEXT(creat64);
  OPEN_BODY(next_creat64(path, mode));
}

/* ---------------------------------------------------- calls on a descriptor */

#define FD_CALL(k, fd) \
  if (fd_counts(fd) && fails(k)) return fail()

ssize_t read(int fd, void* buffer, size_t size) {
  FD_CALL(READ, fd);
  NEXT(read);
  return next_read(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t at) {
  FD_CALL(READ, fd);
  NEXT(pread);
  return next_pread(fd, buffer, size, at);
}

ssize_t pread64(int fd, void* buffer, size_t size, off64_t at) {
  FD_CALL(READ, fd);
  NEXT(pread64);
  return next_pread64(fd, buffer, size, at);
}

/* A write: fails, or has its `size` cut to the first half when it is the one
 * to cut short; a write of one byte cannot be cut. */
#define WRITE_CALL(fd, size)                                        \
  if (fd_counts(fd) && chosen(WRITE)) {                             \
    if (fail_mode != ZAL_FAULT_SHORT) return fail();                \
    if (size > 1) size /= 2;                                        \
  }

ssize_t write(int fd, const void* bytes, size_t size) {
  WRITE_CALL(fd, size);
  NEXT(write);
  return next_write(fd, bytes, size);
}

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t at) {
  WRITE_CALL(fd, size);
  NEXT(pwrite);
  return next_pwrite(fd, bytes, size, at);
}

ssize_t pwrite64(int fd, const void* bytes, size_t size, off64_t at) {
  WRITE_CALL(fd, size);
  NEXT(pwrite64);
  return next_pwrite64(fd, bytes, size, at);
}

int close(int fd) {
  const int failing = fd_counts(fd) && fails(CLOSE);
  if (fd > 2 && fd < WATCHED_FDS) watched_fd[fd] = 0;
  NEXT(close);
  const int closed = next_close(fd);
  return failing ? fail() : closed;
}

int fchmod(int fd, mode_t mode) {
  FD_CALL(FCHMOD, fd);
  NEXT(fchmod);
  return next_fchmod(fd, mode);
}

int ftruncate(int fd, off_t size) {
  FD_CALL(FTRUNCATE, fd);
  NEXT(ftruncate);
  return next_ftruncate(fd, size);
}

int ftruncate64(int fd, off64_t size) {
  FD_CALL(FTRUNCATE, fd);
  NEXT(ftruncate64);
  return next_ftruncate64(fd, size);
}

int fallocate(int fd, int mode, off_t at, off_t size) {
  FD_CALL(FALLOCATE, fd);
  NEXT(fallocate);
  return next_fallocate(fd, mode, at, size);
}

int fallocate64(int fd, int mode, off64_t at, off64_t size) {
  FD_CALL(FALLOCATE, fd);
  NEXT(fallocate64);
  return next_fallocate64(fd, mode, at, size);
}

/* posix_fallocate returns its error instead of setting errno. */
int posix_fallocate(int fd, off_t at, off_t size) {
  if (fd_counts(fd) && fails(FALLOCATE)) return fail_errno;
  NEXT(posix_fallocate);
  return next_posix_fallocate(fd, at, size);
}

int posix_fallocate64(int fd, off64_t at, off64_t size) {
  if (fd_counts(fd) && fails(FALLOCATE)) return fail_errno;
  NEXT(posix_fallocate64);
  return next_posix_fallocate64(fd, at, size);
}

/* ------------------------------------------------------ calls on a path */

#define PATH_CALL(k, counted) \
  if ((counted) && fails(k)) return fail()

int rename(const char* from, const char* to) {
  PATH_CALL(RENAME, path_counts(from) || path_counts(to));
  NEXT(rename);
  return next_rename(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  PATH_CALL(RENAME, path_counts(from) || path_counts(to));
  NEXT(renameat);
  return next_renameat(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  PATH_CALL(RENAME, path_counts(from) || path_counts(to));
  NEXT(renameat2);
  return next_renameat2(from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) {
  PATH_CALL(UNLINK, path_counts(path));
  NEXT(unlink);
  return next_unlink(path);
}

int unlinkat(int dir, const char* path, int flags) {
  PATH_CALL(UNLINK, path_counts(path));
  NEXT(unlinkat);
  return next_unlinkat(dir, path, flags);
}

int rmdir(const char* path) {
  PATH_CALL(UNLINK, path_counts(path));
  NEXT(rmdir);
  return next_rmdir(path);
}

int remove(const char* path) {
  PATH_CALL(UNLINK, path_counts(path));
  NEXT(remove);
  return next_remove(path);
}
