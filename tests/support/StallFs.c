/* A folder seen through FUSE, read-only, as a share or a sleeping disk
 * behind it shows it to the programs: every file and folder answers as in
 * the source folder, except that reading a file named by --stall-read,
 * looking up or asking about one named by --stall-stat, or listing a folder
 * named by --stall-list, does not answer until the process gets SIGUSR1
 * (from then on everything answers). A NAME may be a pattern ("*.mp3").
 * With --stall-read-past BYTES, only the reads of such a file that reach
 * past its first BYTES stall, as a disk with a bad stretch or a share that
 * stalls part way. With --read-rate BYTES, each read of such a file answers
 * at that many bytes a second at most, as a slow share does. A folder named
 * by --fail-list gives its first entry, then fails with EIO, as a failing
 * stick does. --no-types lists every
 * folder without the types of its entries (DT_UNKNOWN), as several network
 * and FUSE file systems do. Links of the source show as links. Each call
 * that stalls says so on stdout ("stalled PATH"). The tests start it in the
 * foreground, and unmount it with "fusermount3 -u -z" when done.
 *
 *   tunora-stallfs SOURCE MOUNTPOINT [--stall-read|--stall-stat|--stall-list|--fail-list NAME]...
 *                  [--stall-read-past BYTES] [--read-rate BYTES] [--no-types]
 *
 * "ready" is printed once the mount is in place. Should the test process
 * end without unmounting it (killed at its time limit), every stalled call
 * is let go and the mount ends with this process. */
#define FUSE_USE_VERSION 31
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <fuse.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kMaxNames = 16 };

static char g_source[PATH_MAX];
static const char* g_stallRead[kMaxNames];
static int g_stallReadCount;
static const char* g_stallList[kMaxNames];
static int g_stallListCount;
static const char* g_stallStat[kMaxNames];
static int g_stallStatCount;
static const char* g_failList[kMaxNames];
static int g_failListCount;
static long long g_stallReadPast = -1; /* -1: every read of the file stalls */
static long long g_readRate = 0;       /* bytes a second of a stalling file's reads; 0: at once */
static int g_noTypes;

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_released = PTHREAD_COND_INITIALIZER;
static volatile sig_atomic_t g_releaseAsked;
static volatile sig_atomic_t g_parentGone;
static int g_releasedFlag;

static void OnRelease(int signal_number) {
  if (signal_number == SIGUSR2) g_parentGone = 1;
  g_releaseAsked = 1;
}

/* The signal handler only sets a flag: a helper thread turns it into the
 * broadcast the stalled calls wait on. */
static void* ReleaseWatcher(void* unused) {
  (void)unused;
  while (!g_releaseAsked) usleep(20000);
  pthread_mutex_lock(&g_lock);
  g_releasedFlag = 1;
  pthread_cond_broadcast(&g_released);
  pthread_mutex_unlock(&g_lock);
  /* FUSE's own handler ends the loop and unmounts. */
  if (g_parentGone) kill(getpid(), SIGTERM);
  return NULL;
}

/* Says on stdout which call stalls ("stalled PATH"), then waits. */
static void StallUntilReleased(const char* path) {
  pthread_mutex_lock(&g_lock);
  if (!g_releasedFlag) {
    printf("stalled %s\n", path);
    fflush(stdout);
  }
  while (!g_releasedFlag) pthread_cond_wait(&g_released, &g_lock);
  pthread_mutex_unlock(&g_lock);
}

static int Named(const char* path, const char** names, int count) {
  const char* slash = strrchr(path, '/');
  const char* base = slash ? slash + 1 : path;
  for (int i = 0; i < count; ++i)
    if (fnmatch(names[i], base, 0) == 0) return 1;
  return 0;
}

static void SourcePath(char* out, const char* path) { snprintf(out, PATH_MAX, "%s%s", g_source, path); }

static int DoGetattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
  (void)fi;
  if (Named(path, g_stallStat, g_stallStatCount)) StallUntilReleased(path);
  char real[PATH_MAX];
  SourcePath(real, path);
  if (lstat(real, st) != 0) return -errno;
  st->st_mode &= ~(mode_t)0222;
  return 0;
}

static int DoOpen(const char* path, struct fuse_file_info* fi) {
  if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  char real[PATH_MAX];
  SourcePath(real, path);
  const int fd = open(real, O_RDONLY);
  if (fd < 0) return -errno;
  fi->fh = (uint64_t)fd;
  fi->direct_io = 1; /* every read reaches this process, none is cached */
  return 0;
}

static int DoRead(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* fi) {
  if (Named(path, g_stallRead, g_stallReadCount) &&
      (g_stallReadPast < 0 || (long long)offset + (long long)size > g_stallReadPast))
    StallUntilReleased(path);
  const ssize_t got = pread((int)fi->fh, buffer, size, offset);
  if (got < 0) return -errno;
  if (g_readRate > 0 && Named(path, g_stallRead, g_stallReadCount)) usleep((useconds_t)(got * 1000000LL / g_readRate));
  return (int)got;
}

static int DoReadlink(const char* path, char* buffer, size_t size) {
  char real[PATH_MAX];
  SourcePath(real, path);
  const ssize_t got = readlink(real, buffer, size - 1);
  if (got < 0) return -errno;
  buffer[got] = '\0';
  return 0;
}

static int DoRelease(const char* path, struct fuse_file_info* fi) {
  (void)path;
  close((int)fi->fh);
  return 0;
}

static int DoReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* fi,
                     enum fuse_readdir_flags flags) {
  (void)fi;
  (void)flags;
  if (Named(path, g_stallList, g_stallListCount)) StallUntilReleased(path);
  const int failing = Named(path, g_failList, g_failListCount);
  /* Entries handed out one call at a time by their offsets: the second
   * call fails. */
  if (failing && offset > 0) return -EIO;
  char real[PATH_MAX];
  SourcePath(real, path);
  DIR* dir = opendir(real);
  if (!dir) return -errno;
  struct dirent* entry;
  while ((entry = readdir(dir)) != NULL) {
    struct stat st;
    memset(&st, 0, sizeof st);
    st.st_ino = entry->d_ino;
    st.st_mode = g_noTypes ? 0 : (mode_t)entry->d_type << 12;
    if (failing) {
      if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
      fill(buffer, entry->d_name, &st, 1, 0);
      break;
    }
    if (fill(buffer, entry->d_name, &st, 0, 0)) break;
  }
  closedir(dir);
  return 0;
}

static const struct fuse_operations kOperations = {
    .getattr = DoGetattr,
    .open = DoOpen,
    .read = DoRead,
    .readlink = DoReadlink,
    .release = DoRelease,
    .readdir = DoReaddir,
};

static void* Announce(struct fuse_conn_info* conn, struct fuse_config* cfg) {
  (void)conn;
  cfg->entry_timeout = 0;
  cfg->attr_timeout = 0;
  printf("ready\n");
  fflush(stdout);
  return NULL;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr,
            "usage: %s SOURCE MOUNTPOINT [--stall-read|--stall-stat|--stall-list|--fail-list NAME]... "
            "[--stall-read-past BYTES] [--no-types]\n",
            argv[0]);
    return 2;
  }
  if (!realpath(argv[1], g_source)) {
    perror(argv[1]);
    return 2;
  }
  for (int i = 3; i < argc; i += 2) {
    if (strcmp(argv[i], "--no-types") == 0) {
      g_noTypes = 1;
      --i;
    } else if (i + 1 >= argc) {
      fprintf(stderr, "option %s wants a value\n", argv[i]);
      return 2;
    } else if (strcmp(argv[i], "--read-rate") == 0) {
      g_readRate = atoll(argv[i + 1]);
    } else if (strcmp(argv[i], "--stall-read-past") == 0) {
      g_stallReadPast = atoll(argv[i + 1]);
    } else if (strcmp(argv[i], "--stall-read") == 0 && g_stallReadCount < kMaxNames) {
      g_stallRead[g_stallReadCount++] = argv[i + 1];
    } else if (strcmp(argv[i], "--stall-stat") == 0 && g_stallStatCount < kMaxNames) {
      g_stallStat[g_stallStatCount++] = argv[i + 1];
    } else if (strcmp(argv[i], "--fail-list") == 0 && g_failListCount < kMaxNames) {
      g_failList[g_failListCount++] = argv[i + 1];
    } else if (strcmp(argv[i], "--stall-list") == 0 && g_stallListCount < kMaxNames) {
      g_stallList[g_stallListCount++] = argv[i + 1];
    } else {
      fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  struct sigaction release;
  memset(&release, 0, sizeof release);
  release.sa_handler = OnRelease;
  sigaction(SIGUSR1, &release, NULL);
  sigaction(SIGUSR2, &release, NULL);
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGUSR2);
  if (getppid() != parent) raise(SIGUSR2);
  pthread_t watcher;
  pthread_create(&watcher, NULL, ReleaseWatcher, NULL);
  pthread_detach(watcher);

  struct fuse_operations operations = kOperations;
  operations.init = Announce;
  /* Foreground, several threads (a stalled call holds one), others may enter
   * (the player may run as another user than the test). */
  char* fuseArgs[] = {argv[0], "-f", "-o", "ro,default_permissions,max_threads=32", argv[2], NULL};
  if (getuid() == 0) {
    static char allow[] = "ro,default_permissions,max_threads=32,allow_other";
    fuseArgs[3] = allow;
  }
  return fuse_main(5, fuseArgs, &operations, NULL);
}
