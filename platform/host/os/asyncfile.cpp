/*
 * Wraps POSIX descriptors for the host: hostFile opens, reads, writes, seeks and resizes one
 * regular file and retries calls cut off by a signal. hostAsyncRead hands a positioned read to a
 * single detached helper thread, which runs queued reads one at a time in the order submitted. The
 * record and the thread share a job whose phase goes queued, running, finished, or queued to
 * dropped on cancel, always under the service mutex. The job keeps the raw descriptor and buffer,
 * so both must stay valid until poll collects the result or cancel returns. hostMappedView keeps a
 * read-only private mapping.
 */
#include "platform/host/os/asyncfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// ---------------------------------------------------------------- hostFile

hostFile::~hostFile() { close(); }

// Leaves the source at -1 so that only one destructor closes the descriptor.
hostFile::hostFile(hostFile&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

hostFile& hostFile::operator=(hostFile&& other) noexcept {
  // Without this check, a self-move would close the descriptor it then keeps.
  if (this != &other) {
    close();
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

bool hostFile::open(const char* path, bool write) {
  // Closing first means a failed open leaves the object closed rather than on its old file.
  close();
  if (path == nullptr || path[0] == '\0') return false;
  int fd;
  do {
    fd = ::open(path, (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st {};
  // Directories and devices can open successfully, so the type is checked afterwards and the
  // descriptor is closed to avoid leaking it.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

bool hostFile::create(const char* path) {
  close();
  if (path == nullptr || path[0] == '\0') return false;
  int fd;
  do {
    // An existing file is cut to zero length; 0644 is still reduced by the umask.
    fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void hostFile::close() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

int64_t hostFile::size() const {
  if (m_fd < 0) return -1;
  struct stat st {};
  if (fstat(m_fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// Loops until count bytes are read or the file ends, so a short result means end of file. For
// example, 10 bytes asked for at offset 4 of a 10-byte file gives 6. Each call is capped at
// INT_MAX, and pread leaves the file offset alone. An error after partial progress returns -1.
int64_t hostFile::readAt(void* buffer, size_t count, int64_t offset) const {
  if (m_fd < 0 || offset < 0) return -1;
  size_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (done < count) {
    size_t want = count - done;
    if (want > static_cast<size_t>(INT_MAX)) want = INT_MAX;
    ssize_t got = ::pread(m_fd, out + done, want, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

// A single call that may return fewer bytes than asked; 0 means end of file.
int64_t hostFile::read(void* buffer, size_t count) {
  if (m_fd < 0) return -1;
  for (;;) {
    ssize_t got = ::read(m_fd, buffer, count > static_cast<size_t>(INT_MAX) ? INT_MAX : count);
    if (got < 0 && errno == EINTR) continue;
    return got < 0 ? -1 : static_cast<int64_t>(got);
  }
}

int64_t hostFile::write(const void* buffer, size_t count) {
  if (m_fd < 0) return -1;
  for (;;) {
    ssize_t put = ::write(m_fd, buffer, count > static_cast<size_t>(INT_MAX) ? INT_MAX : count);
    if (put < 0 && errno == EINTR) continue;
    return put < 0 ? -1 : static_cast<int64_t>(put);
  }
}

int64_t hostFile::seek(int64_t distance, int origin) {
  if (m_fd < 0) return -1;
  // Origin 1 is the current position, 2 the end; any other value counts from the start.
  int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  off_t pos = ::lseek(m_fd, static_cast<off_t>(distance), whence);
  return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

bool hostFile::setSize(int64_t size) {
  if (m_fd < 0 || size < 0) return false;
  return ::ftruncate(m_fd, static_cast<off_t>(size)) == 0;
}

bool hostPathExists(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  struct stat st {};
  return ::stat(path, &st) == 0;
}

bool hostFileReadable(const char* path) {
  hostFile f;
  return f.open(path, false);
}

std::string hostWorkingDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return std::string();
  std::string dir(buffer);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// ------------------------------------------------------- asynchronous reads

// A queued read shared by its record and the helper thread.
struct hostAsyncRead::job {
  int fd = -1;
  uint8_t* buffer = nullptr;
  size_t count = 0;
  int64_t offset = 0;
  // Read and written only under the service mutex.
  enum class phase { queued, running, finished, dropped } state = phase::queued;
  int64_t result = 0;
  bool failed = false;
};

namespace {

// One helper thread serves every asynchronous read of the process in
// order. It is started on first use and lives until the process ends.
class asyncService {
 public:
  static asyncService& get() {
    static asyncService* service = new asyncService();  // never destroyed: the thread outlives statics
    return *service;
  }

  void submit(const std::shared_ptr<hostAsyncRead::job>& j) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(j);
    m_wake.notify_all();
  }

  // Waits until the job has finished (or was dropped).
  void waitFor(const std::shared_ptr<hostAsyncRead::job>& j) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] {
      return j->state == hostAsyncRead::job::phase::finished || j->state == hostAsyncRead::job::phase::dropped;
    });
  }

  // Drops a job that has not begun; waits for one that is running.
  void cancel(const std::shared_ptr<hostAsyncRead::job>& j) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // A job that has not begun is removed from the queue, so the thread never touches its buffer.
    if (j->state == hostAsyncRead::job::phase::queued) {
      j->state = hostAsyncRead::job::phase::dropped;
      for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->get() == j.get()) {
          m_queue.erase(it);
          break;
        }
      }
      return;
    }
    // A running job is writing into the caller's buffer, so cancel must block until it finishes.
    m_done.wait(lock, [&] {
      return j->state == hostAsyncRead::job::phase::finished || j->state == hostAsyncRead::job::phase::dropped;
    });
  }

  hostAsyncRead::job::phase state(const std::shared_ptr<hostAsyncRead::job>& j) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return j->state;
  }

  void hold(bool h) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hold = h;
    m_wake.notify_all();
  }

 private:
  asyncService() { std::thread([this] { run(); }).detach(); }

  void run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      // While held, jobs stay queued; tests use this to cancel a read before it starts.
      m_wake.wait(lock, [&] { return !m_hold && !m_queue.empty(); });
      std::shared_ptr<hostAsyncRead::job> j = m_queue.front();
      m_queue.pop_front();
      j->state = hostAsyncRead::job::phase::running;
      // The lock is released during I/O so that submit, state and cancel do not wait on the disk.
      lock.unlock();
      int64_t got = -1;
      {
        size_t done = 0;
        bool bad = false;
        while (done < j->count) {
          ssize_t n = ::pread(j->fd, j->buffer + done, j->count - done,
                              static_cast<off_t>(j->offset + static_cast<int64_t>(done)));
          if (n < 0) {
            if (errno == EINTR) continue;
            bad = true;
            break;
          }
          if (n == 0) break;
          done += static_cast<size_t>(n);
        }
        got = bad ? -1 : static_cast<int64_t>(done);
      }
      lock.lock();
      // A failed read reports 0 bytes and sets the flag instead.
      j->result = got < 0 ? 0 : got;
      j->failed = got < 0;
      j->state = hostAsyncRead::job::phase::finished;
      m_done.notify_all();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  std::deque<std::shared_ptr<hostAsyncRead::job>> m_queue;
  bool m_hold = false;
};

}  // namespace

hostAsyncRead::hostAsyncRead() = default;

hostAsyncRead::~hostAsyncRead() { cancel(); }

bool hostAsyncRead::start(const hostFile& file, void* buffer, size_t count, int64_t offset) {
  // A record holds at most one read; a new one starts only after poll has collected the last
  // result or cancel has run.
  if (m_job || !file.isOpen() || offset < 0) return false;
  auto j = std::make_shared<job>();
  j->fd = file.descriptor();
  j->buffer = static_cast<uint8_t*>(buffer);
  j->count = count;
  j->offset = offset;
  m_job = j;
  asyncService::get().submit(j);
  return true;
}

// True only for a finished read with no error. False with failed unset means it is still pending
// (without wait). Failed means there was no job or the read failed. Collecting the result frees
// the record.
bool hostAsyncRead::poll(bool wait, int64_t* bytes, bool* failed) {
  if (failed) *failed = false;
  if (bytes) *bytes = 0;
  if (!m_job) {
    if (failed) *failed = true;
    return false;
  }
  asyncService& service = asyncService::get();
  if (wait) {
    service.waitFor(m_job);
  } else if (service.state(m_job) != job::phase::finished) {
    return false;
  }
  std::shared_ptr<job> j = std::move(m_job);
  m_job.reset();
  if (j->failed) {
    if (failed) *failed = true;
    return false;
  }
  if (bytes) *bytes = j->result;
  return true;
}

// Blocks while the read is running, so a destructor or cancel makes the buffer free to reuse.
void hostAsyncRead::cancel() {
  if (!m_job) return;
  asyncService::get().cancel(m_job);
  m_job.reset();
}

bool hostAsyncRead::isPending() const { return static_cast<bool>(m_job); }

void hostAsyncHoldForTests(bool hold) { asyncService::get().hold(hold); }

// ------------------------------------------------------------ mapped views

hostMappedView::~hostMappedView() { unmap(); }

bool hostMappedView::map(const hostFile& file, size_t size) {
  unmap();
  if (!file.isOpen() || size == 0) return false;
  // Maps from offset 0; pages lying wholly past the end of the file raise SIGBUS when touched, so
  // size should not exceed the file length.
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.descriptor(), 0);
  if (p == MAP_FAILED) return false;
  m_data = static_cast<const uint8_t*>(p);
  m_size = size;
  return true;
}

void hostMappedView::unmap() {
  if (m_data != nullptr) {
    ::munmap(const_cast<uint8_t*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
  }
}

// Fails for a null or empty path or when unlink fails.
bool hostDeleteFile(const char* path) { return path != nullptr && path[0] != '\0' && ::unlink(path) == 0; }
