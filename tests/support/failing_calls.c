/* Failing calls on purpose: see failing_calls.h. Each function below counts
 * its call, fails it when it is the chosen one, and otherwise hands it to the
 * next definition of the same name (the C library's, or a sanitizer's). */
#define _GNU_SOURCE
#include "failing_calls.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <signal.h>
#include <malloc.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <unwind.h>

/* Declared by the C library's headers only for programs built to check their
 * buffers; such a program's opens come here. */
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);

enum kind {
  OPEN_WRITE, OPEN_READ, WRITE, READ, CLOSE, RENAME, UNLINK, FCHMOD, FTRUNCATE, FALLOCATE, FSYNC, STAT, ALLOC, ANY,
  KINDS
};
static const char* const kind_names[KINDS] = {"open_write", "open_read", "write", "read",  "close",
                                              "rename",     "unlink",    "fchmod", "ftruncate", "fallocate",
                                              "fsync",      "stat",      "alloc", "any"};

/* The kinds counted together as "any": the calls that act on a file. A look
 * at a file (stat) and an allocation stand apart, so that a sweep over every
 * call of "any" fails the same calls whether the program looks at its files
 * more or less often. */
static int in_any(int k) { return k != STAT && k != ALLOC; }

static _Atomic long counts[KINDS];
static _Atomic int armed_kind = -1;
static _Atomic long fail_at;
static _Atomic int fail_errno = EIO;
static _Atomic int fail_mode = ZAL_FAULT_ONCE;

/* With a file named, only its calls count: by path, and by the descriptors
 * that opening it gave. A name that starts with "*" is a part of the names
 * that count. */
static char watched_name[256];
static _Atomic int by_file;
static _Atomic int by_part;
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
  const char* last = slash ? slash + 1 : path;
  return by_part ? strstr(last, watched_name) != NULL : strcmp(last, watched_name) == 0;
}

static int fd_counts(int fd) {
  if (fd <= 2) return 0;
  if (!by_file) return 1;
  return fd < WATCHED_FDS && watched_fd[fd];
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

/* The trace (ZAL_FAULT_TRACE): the file that gets a line for each call
 * counted, and the name each descriptor was opened with (its last path
 * component, cut to the longest name a folder holds), for the calls made on
 * it. Kept only while tracing. */
static char trace_path[PATH_MAX];
static int tracing;
static char fd_names[WATCHED_FDS][NAME_MAX + 1];

/* Copies the last path component of `path` (a trailing "/" passed over;
 * "/" stays "/") to `to`, at most `room` - 1 bytes of it, and ends it with a
 * 0. The number of bytes copied. */
static size_t copy_last_component(char* to, size_t room, const char* path) {
  size_t end = strlen(path);
  while (end > 1 && path[end - 1] == '/') --end;
  size_t start = end;
  while (start > 0 && path[start - 1] != '/') --start;
  if (start == end && end > 0) start = end - 1; /* "/" */
  size_t size = end - start < room - 1 ? end - start : room - 1;
  memcpy(to, path + start, size);
  to[size] = '\0';
  return size;
}

static void note_open(int fd, const char* path) {
  if (fd <= 2 || fd >= WATCHED_FDS) return;
  watched_fd[fd] = (char)(by_file && path_counts(path));
  if (tracing) copy_last_component(fd_names[fd], sizeof fd_names[fd], path ? path : "?");
}

static void note_close(int fd) {
  if (fd <= 2 || fd >= WATCHED_FDS) return;
  watched_fd[fd] = 0;
  if (tracing) fd_names[fd][0] = '\0';
}

/* The name the descriptor `fd` was opened with, for the trace: "?" for one
 * the library did not see opened (a dup, a pipe). */
static const char* fd_name(int fd) { return fd > 2 && fd < WATCHED_FDS && fd_names[fd][0] ? fd_names[fd] : "?"; }

/* The line "<kind> <name>" (or "<kind> <name> <other>", for a rename) at
 * the end of the trace. Opened, written and closed with the next definitions
 * of those calls, neither counted nor traced, from a buffer of fixed size: no
 * allocation, no stdio, and no descriptor held between calls that the program
 * could meet. */
static void trace(enum kind k, const char* name, const char* other) {
  if (!tracing) return;
  const int error = errno;
  char line[16 + 2 * (NAME_MAX + 1) + 2];
  size_t size = strlen(kind_names[k]);
  memcpy(line, kind_names[k], size);
  line[size++] = ' ';
  size += copy_last_component(line + size, NAME_MAX + 1, name ? name : "?");
  if (other) {
    line[size++] = ' ';
    size += copy_last_component(line + size, NAME_MAX + 1, other);
  }
  line[size++] = '\n';
  NEXT(open);
  NEXT(write);
  NEXT(close);
  const int fd = next_open(trace_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0) {
    (void)!next_write(fd, line, size);
    next_close(fd);
  }
  errno = error;
}

/* Counts a call of `kind` on the file `name` (`other`: the second name of a
 * rename), and a call of any kind when it is one; traces it; true when it is
 * one the armed fault meets. */
static int chosen(enum kind k, const char* name, const char* other) {
  long n = atomic_fetch_add(&counts[k], 1) + 1;
  const long any = in_any(k) ? atomic_fetch_add(&counts[ANY], 1) + 1 : 0;
  if (k != ALLOC) trace(k, name, other);
  if (armed_kind == ANY && in_any(k))
    n = any;
  else if (armed_kind != (int)k)
    return 0;
  if (fail_at <= 0) return 0;
  return fail_mode == ZAL_FAULT_ONWARDS ? n >= fail_at : n == fail_at;
}

/* Counts a call of `kind`; true when it is to fail. */
static int fails(enum kind k, const char* name, const char* other) {
  return chosen(k, name, other) && fail_mode != ZAL_FAULT_SHORT && fail_mode != ZAL_FAULT_CUT &&
         fail_mode != ZAL_FAULT_ZERO;
}

/* Fails the call; where the fault is a kill, ends the process instead. */
static int fail(void) {
  if (fail_mode == ZAL_FAULT_KILL) kill(getpid(), SIGKILL);
  errno = fail_errno;
  return -1;
}

/* The files open for reading, followed only while allocations are to fail:
 * at the first failed allocation the run is reading one of them. Each has
 * the line its reader had reached at its last read (1 + the line feeds it had
 * read before, since the open or a seek to the start), the line feeds read so
 * far, and when it was last opened or read. The reader works on a line from
 * the first of those to the last its bytes hold (1 + all the line feeds read).
 * The first failed allocation notes them all, for the counts file, as
 * "reading FIRST LAST NAME". */
#define TRACKED 16
struct tracked_input {
  int fd;  /* -1: a free place */
  long feeds;
  long line;
  unsigned long used;
  char name[256];
};
static struct tracked_input tracked[TRACKED] = {[0 ... TRACKED - 1] = {.fd = -1}};
static unsigned long uses;
static struct tracked_input noted[TRACKED];
static int noted_count = -1; /* -1: no allocation has failed yet */
static atomic_flag tracking_lock = ATOMIC_FLAG_INIT;

/* Set by ZAL_FAULT_PLACES with ZAL_FAULT_COUNTS: the places that allocate are noted. */
static int places_wanted;

static int tracking(void) { return armed_kind == ALLOC || places_wanted; }
static void lock_tracking(void) {
  while (atomic_flag_test_and_set(&tracking_lock)) {
  }
}
static void unlock_tracking(void) { atomic_flag_clear(&tracking_lock); }

static struct tracked_input* tracked_fd(int fd) {
  for (int k = 0; k < TRACKED; ++k)
    if (tracked[k].fd == fd) return &tracked[k];
  return NULL;
}

static void track_open(int fd, const char* path, int flags) {
  if (!tracking() || fd < 0 || path == NULL || (flags & O_DIRECTORY)) return;
  lock_tracking();
  struct tracked_input* input = tracked_fd(-1);
  if (input) {
    *input = (struct tracked_input){.fd = fd, .line = 1, .used = ++uses};
    snprintf(input->name, sizeof input->name, "%s", path);
  }
  unlock_tracking();
}

/* A read of `got` bytes (0 at the end, -1 failed) into `bytes`. */
static void track_read(int fd, const void* bytes, ssize_t got) {
  if (!tracking()) return;
  lock_tracking();
  struct tracked_input* input = tracked_fd(fd);
  if (input) {
    input->line = input->feeds + 1;
    input->used = ++uses;
    for (ssize_t k = 0; k < got; ++k) input->feeds += ((const char*)bytes)[k] == '\n';
  }
  unlock_tracking();
}

static void track_seek(int fd, off_t at, int whence, off_t result) {
  if (!tracking() || whence != SEEK_SET || at != 0 || result != 0) return;
  lock_tracking();
  struct tracked_input* input = tracked_fd(fd);
  if (input) input->feeds = 0;
  unlock_tracking();
}

static void track_close(int fd) {
  if (!tracking() || fd < 0) return;
  lock_tracking();
  struct tracked_input* input = tracked_fd(fd);
  if (input) input->fd = -1;
  unlock_tracking();
}

/* Notes the files open for reading, last used last; once. */
static void note_inputs(void) {
  lock_tracking();
  if (noted_count < 0) {
    noted_count = 0;
    for (int k = 0; k < TRACKED; ++k)
      if (tracked[k].fd >= 0) noted[noted_count++] = tracked[k];
    for (int k = 1; k < noted_count; ++k)
      for (int j = k; j > 0 && noted[j - 1].used > noted[j].used; --j) {
        const struct tracked_input swap = noted[j];
        noted[j] = noted[j - 1];
        noted[j - 1] = swap;
      }
  }
  unlock_tracking();
}

/* The input being read: of the files open for reading, the one last opened
 * or read; null when none is open. Called with the tracking lock held. */
static const struct tracked_input* input_being_read(void) {
  const struct tracked_input* last = NULL;
  for (int k = 0; k < TRACKED; ++k)
    if (tracked[k].fd >= 0 && (last == NULL || tracked[k].used > last->used)) last = &tracked[k];
  return last;
}

/* ------------------------------------------------- places that allocate */

/* The program's own code: the executable segments of the first object the
 * loader lists, the program itself. */
static uintptr_t program_start, program_end;

static int find_program_code(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  (void)data;
  for (int k = 0; k < info->dlpi_phnum; ++k) {
    const ElfW(Phdr)* segment = &info->dlpi_phdr[k];
    if (segment->p_type != PT_LOAD || !(segment->p_flags & PF_X)) continue;
    const uintptr_t start = info->dlpi_addr + segment->p_vaddr;
    if (program_end == 0 || start < program_start) program_start = start;
    if (start + segment->p_memsz > program_end) program_end = start + segment->p_memsz;
  }
  return 1; /* the program is the first object: no more */
}

/* The innermost return address on the stack that lies in the program. */
static _Unwind_Reason_Code find_call_in_program(struct _Unwind_Context* context, void* call) {
  const uintptr_t at = _Unwind_GetIP(context);
  if (at < program_start || at >= program_end) return _URC_NO_REASON;
  *(uintptr_t*)call = at;
  return _URC_END_OF_STACK;
}

/* A place: the call in the program and a hash of the name of the input being
 * read then (0 for none). The first allocation at each place is noted, in a
 * table of open addressing that is never more than half full. */
#define PLACE_SLOTS 16384
struct place {
  uintptr_t call;
  uint64_t input;
  int used;
};
static struct place places[PLACE_SLOTS];
static long first_allocs[PLACE_SLOTS / 2];
static int place_count;

/* True while the place of an allocation is looked for: allocations made by
 * the search itself are neither counted nor failed, so that every run counts
 * the program's allocations alike, whether it looks for places or not. */
static __thread int finding_place __attribute__((tls_model("initial-exec")));

static uint64_t name_hash(const char* name) {
  uint64_t hash = 14695981039346656037ull; /* FNV-1a */
  for (; *name; ++name) hash = (hash ^ (unsigned char)*name) * 1099511628211ull;
  return hash;
}

/* Notes the place of allocation `n` when it is the first there. */
static void note_place(long n) {
  finding_place = 1;
  uintptr_t call = 0;
  _Unwind_Backtrace(find_call_in_program, &call);
  lock_tracking();
  const struct tracked_input* input = input_being_read();
  const uint64_t in = input ? name_hash(input->name) : 0;
  size_t slot = (size_t)((call ^ in) * 11400714819323198485ull >> 50) % PLACE_SLOTS;
  while (places[slot].used && (places[slot].call != call || places[slot].input != in)) slot = (slot + 1) % PLACE_SLOTS;
  if (!places[slot].used) {
    if (place_count == PLACE_SLOTS / 2) {
      static const char text[] = "failing_calls: more places that allocate than the table holds\n";
      (void)!write(2, text, sizeof text - 1);
      abort();
    }
    places[slot] = (struct place){.call = call, .input = in, .used = 1};
    first_allocs[place_count++] = n;
  }
  unlock_tracking();
  finding_place = 0;
}

void zal_fault_arm(const char* kind, long at, int error, const char* file) {
  zal_fault_arm_mode(kind, at, error, file, ZAL_FAULT_ONCE);
}

void zal_fault_arm_mode(const char* kind, long at, int error, const char* file, enum zal_fault_mode mode) {
  armed_kind = -1;
  for (int k = 0; k < KINDS; ++k) counts[k] = 0;
  by_file = 0;
  by_part = 0;
  if (file) {
    by_part = file[0] == '*';
    snprintf(watched_name, sizeof watched_name, "%s", file + by_part);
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
  } else if (mode_name && strcmp(mode_name, "kill") == 0) {
    mode = ZAL_FAULT_KILL;
  } else if (mode_name && strcmp(mode_name, "cut") == 0 && kind && kind_named(kind) == READ) {
    mode = ZAL_FAULT_CUT;
  } else if (mode_name && strcmp(mode_name, "zero") == 0 && kind && kind_named(kind) == WRITE) {
    mode = ZAL_FAULT_ZERO;
  } else if (mode_name && strcmp(mode_name, "once") != 0) {
    fprintf(stderr, "failing_calls: ZAL_FAULT_MODE=%s is not once, onwards, kill, short or zero for "
            "ZAL_FAULT_KIND=write, or cut for ZAL_FAULT_KIND=read\n",
            mode_name);
    abort();
  }
  const char* trace_file = getenv("ZAL_FAULT_TRACE");
  if (trace_file && *trace_file) {
    snprintf(trace_path, sizeof trace_path, "%s", trace_file);
    tracing = 1;
  }
  zal_fault_arm_mode(kind ? kind : "", at ? atol(at) : 0, error ? atoi(error) : EIO, getenv("ZAL_FAULT_FILE"), mode);
  if (getenv("ZAL_FAULT_PLACES") && getenv("ZAL_FAULT_COUNTS")) {
    dl_iterate_phdr(find_program_code, NULL);
    places_wanted = 1;
  }
}

__attribute__((destructor)) static void write_counts(void) {
  const char* file = getenv("ZAL_FAULT_COUNTS");
  if (file == NULL) return;
  NEXT(open);
  NEXT(write);
  NEXT(close);
  const int fd = next_open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char text[64 * KINDS + TRACKED * (sizeof noted[0].name + 32)];
  size_t size = 0;
  for (int k = 0; k < KINDS; ++k)
    size += (size_t)snprintf(text + size, sizeof text - size, "%s %ld\n", kind_names[k], (long)counts[k]);
  for (int k = 0; k < noted_count; ++k)
    size += (size_t)snprintf(text + size, sizeof text - size, "reading %ld %ld %s\n", noted[k].line,
                             noted[k].feeds + 1, noted[k].name);
  next_write(fd, text, size);
  for (int k = 0; k < place_count; ++k) {
    const int length = snprintf(text, sizeof text, "first_alloc %ld\n", first_allocs[k]);
    next_write(fd, text, (size_t)length);
  }
  next_close(fd);
}

/* ------------------------------------------------------------------ opens */

static int creates(int flags) { return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE; }

static enum kind open_kind(int flags) {
  return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) ? OPEN_WRITE : OPEN_READ;
}

/* The open itself, after the count: `fd` from the next definition, or a failure. */
#define OPEN_BODY(call)                                                        \
  if (path_counts(path) && fails(open_kind(flags), path, NULL)) return fail(); \
  const int fd = call;                                                         \
  note_open(fd, path);                                                         \
  if (open_kind(flags) == OPEN_READ) track_open(fd, path, flags);              \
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
  if (fd_counts(fd) && fails(k, fd_name(fd), NULL)) return fail()

ssize_t read(int fd, void* buffer, size_t size) {
  if (fd_counts(fd) && chosen(READ, fd_name(fd), NULL)) {
    if (fail_mode != ZAL_FAULT_CUT) return fail();
    /* Another process cuts the file where this read starts. */
    NEXT(lseek);
    NEXT(ftruncate);
    const off_t at = next_lseek(fd, 0, SEEK_CUR);
    if (at >= 0) next_ftruncate(fd, at);
  }
  NEXT(read);
  const ssize_t got = next_read(fd, buffer, size);
  track_read(fd, buffer, got);
  return got;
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

/* Neither counted nor failed: followed for the line an input's reader is at. */
off_t lseek(int fd, off_t at, int whence) {
  NEXT(lseek);
  const off_t result = next_lseek(fd, at, whence);
  track_seek(fd, at, whence, result);
  return result;
}

off64_t lseek64(int fd, off64_t at, int whence) {
  NEXT(lseek64);
  const off64_t result = next_lseek64(fd, at, whence);
  track_seek(fd, at, whence, result);
  return result;
}

/* A write: fails, writes nothing and returns 0 when it is the one to take
 * no byte, or has its `size` cut to the first half when it is the one to cut
 * short; a write of one byte cannot be cut. */
#define WRITE_CALL(fd, size)                                 \
  if (fd_counts(fd) && chosen(WRITE, fd_name(fd), NULL)) {   \
    if (fail_mode == ZAL_FAULT_ZERO) return 0;               \
    if (fail_mode != ZAL_FAULT_SHORT) return fail();         \
    if (size > 1) size /= 2;                                 \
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
  const int failing = fd_counts(fd) && fails(CLOSE, fd_name(fd), NULL);
  if (failing && fail_mode == ZAL_FAULT_KILL) fail();
  note_close(fd);
  track_close(fd);
  NEXT(close);
  const int closed = next_close(fd);
  return failing ? fail() : closed;
}

int fchmod(int fd, mode_t mode) {
  FD_CALL(FCHMOD, fd);
  NEXT(fchmod);
  return next_fchmod(fd, mode);
}

int fsync(int fd) {
  FD_CALL(FSYNC, fd);
  NEXT(fsync);
  return next_fsync(fd);
}

int fdatasync(int fd) {
  FD_CALL(FSYNC, fd);
  NEXT(fdatasync);
  return next_fdatasync(fd);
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
  if (fd_counts(fd) && fails(FALLOCATE, fd_name(fd), NULL)) return fail(), fail_errno;
  NEXT(posix_fallocate);
  return next_posix_fallocate(fd, at, size);
}

int posix_fallocate64(int fd, off64_t at, off64_t size) {
  if (fd_counts(fd) && fails(FALLOCATE, fd_name(fd), NULL)) return fail(), fail_errno;
  NEXT(posix_fallocate64);
  return next_posix_fallocate64(fd, at, size);
}

/* ------------------------------------------------------ calls on a path */

#define PATH_CALL(k, counted, name, other) \
  if ((counted) && fails(k, name, other)) return fail()

int rename(const char* from, const char* to) {
  PATH_CALL(RENAME, path_counts(from) || path_counts(to), from, to);
  NEXT(rename);
  return next_rename(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  PATH_CALL(RENAME, path_counts(from) || path_counts(to), from, to);
  NEXT(renameat);
  return next_renameat(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  PATH_CALL(RENAME, path_counts(from) || path_counts(to), from, to);
  NEXT(renameat2);
  return next_renameat2(from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) {
  PATH_CALL(UNLINK, path_counts(path), path, NULL);
  NEXT(unlink);
  return next_unlink(path);
}

int unlinkat(int dir, const char* path, int flags) {
  PATH_CALL(UNLINK, path_counts(path), path, NULL);
  NEXT(unlinkat);
  return next_unlinkat(dir, path, flags);
}

int rmdir(const char* path) {
  PATH_CALL(UNLINK, path_counts(path), path, NULL);
  NEXT(rmdir);
  return next_rmdir(path);
}

int remove(const char* path) {
  PATH_CALL(UNLINK, path_counts(path), path, NULL);
  NEXT(remove);
  return next_remove(path);
}

/* ------------------------------------------------------- looks at a file */

/* By path, as the path calls; fstatat with AT_EMPTY_PATH and an empty path
 * looks at its descriptor, and counts by it. True when it is to fail. */
static int stat_at_fails(int dir, const char* path, int flags) {
  if ((flags & AT_EMPTY_PATH) && path != NULL && *path == '\0')
    return fd_counts(dir) && fails(STAT, fd_name(dir), NULL);
  return path_counts(path) && fails(STAT, path, NULL);
}

int stat(const char* path, struct stat* st) {
  PATH_CALL(STAT, path_counts(path), path, NULL);
  NEXT(stat);
  return next_stat(path, st);
}

int stat64(const char* path, struct stat64* st) {
  PATH_CALL(STAT, path_counts(path), path, NULL);
  NEXT(stat64);
  return next_stat64(path, st);
}

int lstat(const char* path, struct stat* st) {
  PATH_CALL(STAT, path_counts(path), path, NULL);
  NEXT(lstat);
  return next_lstat(path, st);
}

int lstat64(const char* path, struct stat64* st) {
  PATH_CALL(STAT, path_counts(path), path, NULL);
  NEXT(lstat64);
  return next_lstat64(path, st);
}

int fstatat(int dir, const char* path, struct stat* st, int flags) {
  if (stat_at_fails(dir, path, flags)) return fail();
  NEXT(fstatat);
  return next_fstatat(dir, path, st, flags);
}

int fstatat64(int dir, const char* path, struct stat64* st, int flags) {
  if (stat_at_fails(dir, path, flags)) return fail();
  NEXT(fstatat64);
  return next_fstatat64(dir, path, st, flags);
}

int fstat(int fd, struct stat* st) {
  FD_CALL(STAT, fd);
  NEXT(fstat);
  return next_fstat(fd, st);
}

int fstat64(int fd, struct stat64* st) {
  FD_CALL(STAT, fd);
  NEXT(fstat64);
  return next_fstat64(fd, st);
}

/* ------------------------------------------------------------ allocations */

/* Allocations count only while main runs: those of the loader and of the
 * libraries' start-up come before anything the program could answer. */
int __libc_start_main(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(void),
                      void (*fini)(void), void (*rtld_fini)(void), void* stack_end);

static _Atomic int in_main;
static int (*program_main)(int, char**, char**);

static int counted_main(int argc, char** argv, char** env) {
  in_main = 1;
  const int status = program_main(argc, argv, env);
  in_main = 0;
  return status;
}

int __libc_start_main(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(void),
                      void (*fini)(void), void (*rtld_fini)(void), void* stack_end) {
  NEXT(__libc_start_main);
  program_main = main;
  return next___libc_start_main(counted_main, argc, argv, init, fini, rtld_fini, stack_end);
}

/* Counts an allocation and notes its place when places are wanted; true
 * when it is to fail (errno is then ENOMEM). The program allocates from one
 * thread: the count after this one's is its number. */
static int allocation_fails(void) {
  if (!in_main || finding_place) return 0;
  const int failing = fails(ALLOC, NULL, NULL);
  if (places_wanted) note_place(counts[ALLOC]);
  if (!failing) return 0;
  note_inputs();
  errno = ENOMEM;
  return 1;
}

/* Looking up the next definitions may allocate itself: those allocations,
 * made while the lookup runs, come from a small arena of our own and are
 * never given back. */
static __thread int looking_up __attribute__((tls_model("initial-exec")));
static _Alignas(16) char arena[16384];
static _Atomic size_t arena_used;

static void* from_arena(size_t size) {
  size = (size + 15) & ~(size_t)15;
  const size_t at = atomic_fetch_add(&arena_used, size);
  return at + size <= sizeof arena ? arena + at : NULL;
}

static int in_arena(const void* p) { return (const char*)p >= arena && (const char*)p < arena + sizeof arena; }

#define NEXT_ALLOCATOR(name)                                                               \
  static _Atomic(void*) next_##name##_slot;                                                \
  __typeof__(name)* next_##name = (__typeof__(name)*)atomic_load(&next_##name##_slot);     \
  if (next_##name == NULL && !looking_up) {                                                \
    looking_up = 1;                                                                        \
    next_##name = (__typeof__(name)*)next_named(&next_##name##_slot, #name);               \
    looking_up = 0;                                                                        \
  }

void* malloc(size_t size) {
  if (allocation_fails()) return NULL;
  NEXT_ALLOCATOR(malloc);
  return next_malloc ? next_malloc(size) : from_arena(size);
}

void* calloc(size_t count, size_t size) {
  if (allocation_fails()) return NULL;
  NEXT_ALLOCATOR(calloc);
  if (next_calloc) return next_calloc(count, size);
  if (size != 0 && count > SIZE_MAX / size) return NULL;
  return from_arena(count * size); /* zeroed: the arena is static */
}

void* realloc(void* p, size_t size) {
  if (in_arena(p)) {
    const size_t held = (size_t)(arena + sizeof arena - (char*)p); /* at most */
    void* moved = malloc(size);
    if (moved) memcpy(moved, p, size < held ? size : held);
    return moved;
  }
  if (size > 0 && allocation_fails()) return NULL;
  NEXT_ALLOCATOR(realloc);
  return next_realloc ? next_realloc(p, size) : p == NULL ? from_arena(size) : NULL;
}

void free(void* p) {
  if (p == NULL || in_arena(p)) return;
  NEXT_ALLOCATOR(free);
  if (next_free) next_free(p);
}

void* aligned_alloc(size_t alignment, size_t size) {
  if (allocation_fails()) return NULL;
  NEXT_ALLOCATOR(aligned_alloc);
  return next_aligned_alloc ? next_aligned_alloc(alignment, size) : NULL;
}

void* memalign(size_t alignment, size_t size) {
  if (allocation_fails()) return NULL;
  NEXT_ALLOCATOR(memalign);
  return next_memalign ? next_memalign(alignment, size) : NULL;
}

/* Returns its error and leaves errno as it was. */
int posix_memalign(void** p, size_t alignment, size_t size) {
  const int error = errno;
  if (allocation_fails()) {
    errno = error;
    return ENOMEM;
  }
  NEXT_ALLOCATOR(posix_memalign);
  return next_posix_memalign ? next_posix_memalign(p, alignment, size) : ENOMEM;
}

void* valloc(size_t size) {
  if (allocation_fails()) return NULL;
  NEXT_ALLOCATOR(valloc);
  return next_valloc ? next_valloc(size) : NULL;
}

void* pvalloc(size_t size) {
  if (allocation_fails()) return NULL;
  NEXT_ALLOCATOR(pvalloc);
  return next_pvalloc ? next_pvalloc(size) : NULL;
}
