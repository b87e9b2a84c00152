/*
 * Resolves game paths to host files under the working directory ("hst:"), loose files under the
 * data root ("raw:") or entries in the mounted packs. A loader thread of its own serves queued
 * reads. Callers queue a read, poll its state by id and can cancel it. The request list and the
 * finished list each have their own lock, shared with that thread. Load clients are polled once
 * per dispatch, and one of them at a time is given its asynchronous load.
 */
#include "platform/win/core/filemanager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/host/os/asyncfile.h"
#include "platform/host/os/fixedstep.h"
#include "platform/host/os/fixedstepwait.h"
#include "platform/host/os/slowloads.h"
#include "platform/host/os/thread.h"
#include "platform/win/core/hostfile.h"
#include "platform/win/core/packedfile.h"
#include "platform/win/core/packstream.h"
#include "platform/win/core/rawfile.h"

namespace {
// Set by the constructor and cleared by the destructor. create refuses to make a second manager
// while it is set.
wsFileManager* g_fileManager = nullptr;
const char kNoDataText[] = "Failed to find data packfile!";
const char kNoZipText[] = "Failed to read from zipfile!";
// A poll's wait for its read with the fixed step.
host::FixedStepWait g_readWait("a file read");

// Reads a file into bytes in one go. It fails on a missing file, a negative size, a size above
// 0x10000000 bytes or a short read.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  hostFile f;
  if (!f.open(path.c_str())) return false;
  int64_t size = f.size();
  if (size < 0 || size > 0x10000000) return false;
  bytes.resize(static_cast<size_t>(size));
  return f.readAt(bytes.data(), bytes.size(), 0) == size;
}
}  // namespace

wsPackRecord::wsPackRecord() = default;
wsPackRecord::~wsPackRecord() = default;
wsPackRecord::wsPackRecord(wsPackRecord&&) noexcept = default;
wsPackRecord& wsPackRecord::operator=(wsPackRecord&&) noexcept = default;

// Strips a case-insensitive "raw:" prefix and reports whether one was there. It lowercases ASCII
// letters, turns slashes into backslashes and cuts at kMaxPathLength. For example,
// "RAW:Audio/Theme.ogg" gives "audio\theme.ogg" and returns true. A null path gives an empty
// string and false.
bool wsPreparePath(const char* path, char (&out)[kMaxPathLength + 1]) {
  out[0] = '\0';
  if (path == nullptr) return false;
  bool raw = (path[0] | 0x20) == 'r' && (path[1] | 0x20) == 'a' && (path[2] | 0x20) == 'w' && path[3] == ':';
  if (raw) path += 4;
  size_t n = 0;
  for (; n < kMaxPathLength && path[n] != '\0'; ++n) {
    char c = path[n];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '/') c = '\\';
    out[n] = c;
  }
  out[n] = '\0';
  return raw;
}

wsFileManager* wsFileManager::create() {
  if (g_fileManager != nullptr) return nullptr;
  return new wsFileManager();
}

wsFileManager* wsFileManager::instance() { return g_fileManager; }

wsFileManager::wsFileManager()
    : elSingleton<elFileManager>(this), m_wake(std::make_unique<host::Event>(false, false)) {
  priority = 2;  // above normal
  g_fileManager = this;
}

wsFileManager::~wsFileManager() {
  shutdown();
  if (g_fileManager == this) g_fileManager = nullptr;
}

// ------------------------------------------------------------- data root

bool wsFileManager::findDataRoot() {
  std::string cwd = hostWorkingDirectory();
  // The whole working directory is used: cutting a long one could name a
  // different folder.
  if (cwd.empty()) return false;
  // The root "/" keeps its slash, so the paths below never start with "//".
  if (cwd.size() > 1 && cwd.back() == '/') cwd.pop_back();
  // The nested layout is tried first. A folder counts as the root only if its vfs.zip is readable.
  std::string nested = cwd + "/Data/Target/HostWs/";
  if (hostFileReadable((nested + "vfs.zip").c_str())) {
    m_dataRoot = nested;
    return true;
  }
  std::string plain = cwd == "/" ? cwd : cwd + "/";
  if (hostFileReadable((plain + "vfs.zip").c_str())) {
    m_dataRoot = plain;
    return true;
  }
  return false;
}

// The data root is never made a library search directory: game data must not
// decide which shared libraries the process loads.
bool wsFileManager::initDataRoot() {
  if (!findDataRoot()) {
    m_errorText = kNoDataText;
    return false;
  }
  return true;
}

void wsFileManager::setDataRoot(const std::string& folder) {
  m_dataRoot = folder;
  // Paths are later appended directly to the root, so it must end in '/'. An empty folder becomes
  // "/".
  if (m_dataRoot.empty() || m_dataRoot.back() != '/') m_dataRoot.push_back('/');
}

std::string wsFileManager::hostPath(const char* prepared) const {
  std::string path = m_dataRoot;
  // Prepared paths use backslashes, and the host path turns them back into slashes.
  for (const char* p = prepared; *p; ++p) path.push_back(*p == '\\' ? '/' : *p);
  return path;
}

// ----------------------------------------------------------------- packs

bool wsFileManager::readPackDirectory(const char* datName, const char* binName, wsPackRecord& pack) {
  // The .dat file holds the header that parsing the .bin directory needs, so it is read first.
  std::vector<uint8_t> dat;
  if (!readWholeFile(m_dataRoot + datName, dat)) return false;
  packHeader header;
  if (!packParseHeader(dat.data(), dat.size(), header)) return false;
  std::vector<uint8_t> bin;
  if (!readWholeFile(m_dataRoot + binName, bin)) return false;
  return packParseDirectory(bin.data(), bin.size(), header, pack.directory);
}

bool wsFileManager::mountPacks() {
  m_packs.clear();
  // Levels are mounted from 10 down to 0, so m_packs runs highest level first. findInPacks takes
  // the first match, so a higher level shadows a lower one. Level 10 is named "vfs0a.dat". Missing
  // higher levels are skipped, but level 0 is required.
  for (int level = 10; level >= 0; --level) {
    char dat[16], bin[16], zip[16];
    if (level == 0) {
      std::snprintf(dat, sizeof dat, "vfs.dat");
      std::snprintf(bin, sizeof bin, "vfs.bin");
      std::snprintf(zip, sizeof zip, "vfs.zip");
    } else {
      std::snprintf(dat, sizeof dat, "vfs%02x.dat", level);
      std::snprintf(bin, sizeof bin, "vfs%02x.bin", level);
      std::snprintf(zip, sizeof zip, "vfs%02x.zip", level);
    }
    wsPackRecord pack;
    if (!readPackDirectory(dat, bin, pack)) {
      if (level > 0) continue;
      m_errorText = kNoDataText;
      return false;
    }
    // Two separate streams are opened on the same zip file. If either fails to open, every pack
    // mounted so far is dropped.
    pack.callerStream = std::make_unique<packStream>();
    pack.loaderStream = std::make_unique<packStream>();
    std::string zipPath = m_dataRoot + zip;
    if (!pack.callerStream->open(zipPath.c_str()) || !pack.loaderStream->open(zipPath.c_str())) {
      m_errorText = kNoZipText;
      m_packs.clear();
      return false;
    }
    // One flag per directory entry, all zero at first.
    pack.checked = std::make_unique<std::atomic<uint8_t>[]>(pack.directory.entries.size());
    for (size_t i = 0; i < pack.directory.entries.size(); ++i) pack.checked[i].store(0);
    pack.level = level;
    m_packs.push_back(std::move(pack));
  }
  // The loader thread is started only once, however often the packs are mounted.
  if (!m_loaderStarted) {
    m_stop = false;
    m_loaderStarted = start(false);
  }
  return true;
}

// Returns the index of the first pack holding the path and sets its entry, or returns -1 and a
// null entry.
int wsFileManager::findInPacks(const char* path, const packEntry** entry) const {
  for (size_t i = 0; i < m_packs.size(); ++i) {
    const packEntry* e = packLookup(path, m_packs[i].directory);
    if (e != nullptr) {
      if (entry) *entry = e;
      return static_cast<int>(i);
    }
  }
  if (entry) *entry = nullptr;
  return -1;
}

void wsFileManager::shutdown() {
  // The loader thread is woken, told to stop and waited for before the packs are cleared.
  if (m_loaderStarted) {
    m_stop = true;
    m_wake->set();
    waitForExit(host::kWaitForever);
    m_loaderStarted = false;
  }
  m_packs.clear();
}

// ------------------------------------------------------------ opening files

// A host path names a file in the working directory or below it: no
// absolute path, no ".." part, nothing empty.
bool wsHostPathAllowed(const char* rest) {
  // For example, "saves/a.txt" and "..." pass, while "../x", "a/..\b", "/x" and any path over 255
  // characters fail.
  if (rest == nullptr || rest[0] == '\0' || rest[0] == '/' || rest[0] == '\\') return false;
  if (std::strlen(rest) > 255) return false;
  const char* part = rest;
  for (const char* p = rest;; ++p) {
    if (*p == '/' || *p == '\\' || *p == '\0') {
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
      if (*p == '\0') break;
      part = p + 1;
    }
  }
  return true;
}

elSSP<elFile> wsFileManager::open(const char* path, uint8_t synchronous) {
  // "hst:" names a file relative to the working directory. It opens for writing only when
  // synchronous is kOpenHostForWriting. A file that fails to open gives an empty pointer.
  if (path != nullptr && (path[0] | 0x20) == 'h' && (path[1] | 0x20) == 's' && (path[2] | 0x20) == 't' && path[3] == ':') {
    if (!wsHostPathAllowed(path + 4)) return elSSP<elFile>();
    elSSP<elFile> file(new wsHostFile(path + 4, synchronous == kOpenHostForWriting ? wsHostFile::Mode::create
                                                                                   : wsHostFile::Mode::read));
    if (!file->isOpen()) return elSSP<elFile>();
    return file;
  }
  char prepared[kMaxPathLength + 1];
  if (wsPreparePath(path, prepared)) {
    return elSSP<elFile>(new wsRawFile(hostPath(prepared).c_str(), false));
  }
  // A pack path with no packs mounted gives an empty pointer.
  if (m_packs.empty()) return elSSP<elFile>();
  return elSSP<elFile>(new wsPackedFile(*this, prepared, synchronous == 0));
}

elSSP<wsRawFile> wsFileManager::openStreamFile(const char* path) {
  // Unlike wsPreparePath, this refuses an over-long path instead of cutting it and does not look
  // for a "raw:" prefix.
  if (path == nullptr || std::strlen(path) >= kMaxPathLength + 1) return elSSP<wsRawFile>();
  char prepared[kMaxPathLength + 1];
  size_t n = 0;
  for (; path[n] != '\0'; ++n) {
    char c = path[n];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    prepared[n] = c == '/' ? '\\' : c;
  }
  prepared[n] = '\0';
  return elSSP<wsRawFile>(new wsRawFile(hostPath(prepared).c_str(), true));
}

bool wsFileManager::exists(const char* path) {
  char prepared[kMaxPathLength + 1];
  if (wsPreparePath(path, prepared)) return hostPathExists(hostPath(prepared).c_str());
  return findInPacks(prepared, nullptr) >= 0;
}

// Kept as is: a loose file's size is looked up relative to the working
// directory, not under the data root; callers rely on that lookup.
int32_t wsFileManager::fileSize(const char* path) {
  char prepared[kMaxPathLength + 1];
  if (wsPreparePath(path, prepared)) {
    std::string local;
    for (const char* p = prepared; *p; ++p) local.push_back(*p == '\\' ? '/' : *p);
    hostFile f;
    if (!f.open(local.c_str())) return 0;
    // The size is found by seeking to the end, and 0 is returned when the file cannot be opened. A
    // path missing from the packs gives -1.
    int64_t size = f.seek(0, 2);
    return size < 0 ? 0 : static_cast<int32_t>(size);
  }
  if (m_packs.empty()) return -1;
  const packEntry* entry = nullptr;
  if (findInPacks(prepared, &entry) < 0) return -1;
  return static_cast<int32_t>(entry->size);
}

void wsFileManager::listPacks(std::vector<int32_t>& levels) {
  levels.clear();
  for (const auto& p : m_packs) levels.push_back(p.level);
}

void wsFileManager::findFiles(const char* directory, std::vector<std::string>& names) {
  names.clear();
  if (directory == nullptr) return;
  // The directory name is read up to at most 511 characters, and each pack is listed in level
  // order.
  std::string dir(directory, strnlen(directory, 511));
  for (const auto& p : m_packs) packListDirectory(dir.c_str(), p.directory, names);
}

// ------------------------------------------------------------ read requests

int32_t wsFileManager::queueRead(elFile* file, void* buffer, uint32_t size, uint8_t chunked) {
  // Ids count up from m_nextId. The loader thread writes into buffer, so the buffer must stay
  // valid until the request's finished state is taken or it is removed from the queue.
  int32_t id = m_nextId++;
  auto request = std::make_unique<wsReadRequest>();
  request->file = file;
  request->buffer = static_cast<uint8_t*>(buffer);
  request->size = size;
  request->chunked = chunked != 0;
  request->id = id;
  {
    host::CriticalSectionLock lock(m_requestLock);
    m_incoming.push_back(std::move(request));
  }
  m_wake->set();
  return id;
}

uint32_t wsFileManager::run() {
  // The thread sleeps until the first request or stop. Each pass takes the whole queue under the
  // lock and drops the previous batch.
  m_wake->wait(host::kWaitForever);
  while (!m_stop) {
    {
      host::CriticalSectionLock lock(m_requestLock);
      m_working.clear();
      m_working.swap(m_incoming);
    }
    for (auto& request : m_working) {
      if (m_stop) break;
      serve(*request);
    }
    m_wake->wait(host::kWaitForever);
  }
  return 0;
}

void wsFileManager::serve(wsReadRequest& r) {
  // An optional artificial delay before every read.
  if (const uint32_t slow = host::slowLoadsMilliseconds()) host::sleepMilliseconds(slow);
  uint32_t done = 0;
  if (r.file == nullptr) {
    // nothing can be read
  } else if (r.chunked) {
    // Chunked reads go in pieces of at most kReadPieceSize, so a cancel is noticed between pieces.
    // A read returning nothing ends the loop early.
    while (done < r.size && !r.cancel) {
      uint32_t piece = std::min(kReadPieceSize, r.size - done);
      int32_t got = r.file->read(r.buffer + done, piece);
      if (got <= 0) break;
      done += std::min(static_cast<uint32_t>(got), piece);
    }
  } else {
    int32_t got = r.file->read(r.buffer, r.size);
    done = got > 0 ? static_cast<uint32_t>(got) : 0;
  }
  // A cancel wins over a full read. For example, 60 of 100 bytes read without a cancel gives
  // kReadShort.
  int32_t state = r.cancel ? kReadCancelled : done == r.size ? kReadDone : kReadShort;
  host::CriticalSectionLock lock(m_finishedLock);
  m_finished.emplace_back(r.id, state);
  // The request stays in m_working, marked finished, until the next batch replaces it.
  r.finished = true;
}

// Under the finished lock: the finished state of an id (removed), or 0.
int32_t wsFileManager::takeFinished(int32_t id, bool* known) {
  host::CriticalSectionLock lock(m_finishedLock);
  for (auto it = m_finished.begin(); it != m_finished.end(); ++it) {
    if (it->first == id) {
      int32_t state = it->second;
      m_finished.erase(it);
      return state;
    }
  }
  // Set only when the caller asks, and taken under the request lock as well.
  if (known != nullptr) {
    // Still known when it is queued, or being read and not yet finished.
    host::CriticalSectionLock requests(m_requestLock);
    bool found = false;
    for (const auto& r : m_incoming) found = found || r->id == id;
    for (const auto& r : m_working) found = found || (r->id == id && !r->finished);
    *known = found;
  }
  return 0;
}

int32_t wsFileManager::readStatus(int32_t id) {
  // Each finished state is handed out once, since taking it removes it.
  if (id < 0) return kReadInvalid;
  int32_t state = takeFinished(id, nullptr);
  if (state != 0) return state;
  // With the fixed step a read is over at its first poll: how many frames a
  // load takes must not depend on how fast the loader thread gets through
  // its queue. The bound only keeps a stuck reader from hanging the game.
  if (host::fixedStep().on) {
    // The wait ends when the read finishes or the id is no longer queued or being read.
    g_readWait.wait([&] {
      bool known = false;
      state = takeFinished(id, &known);
      return state != 0 || !known;
    });
    if (state != 0) return state;
  }
  // An id neither finished nor queued is reported busy.
  host::CriticalSectionLock lock(m_requestLock);
  for (const auto& r : m_incoming) {
    if (r->id == id) return kReadQueued;
  }
  return kReadBusy;
}

bool wsFileManager::cancelRead(int32_t id, uint8_t noWait) {
  bool known = false;
  {
    host::CriticalSectionLock lock(m_requestLock);
    // A request still queued is removed before any byte is read, and true is returned.
    for (auto it = m_incoming.begin(); it != m_incoming.end(); ++it) {
      if ((*it)->id == id) {
        m_incoming.erase(it);
        return true;
      }
    }
    for (auto& r : m_working) {
      if (r->id == id) {
        // A request being read only gets its cancel flag. serve checks the flag between chunked
        // pieces.
        r->cancel = true;
        known = true;
      }
    }
  }
  if (noWait) return false;
  // Waits for the request to end; an id that is not being read (unknown, or
  // already consumed) would never end, so it reports false at once.
  if (!known) return false;
  // Spins with zero-length sleeps until the loader records the request's end. That finished state
  // is taken here, so a later readStatus no longer sees it.
  for (;;) {
    bool stillKnown = false;
    int32_t state = takeFinished(id, &stillKnown);
    if (state != 0) return true;
    if (!stillKnown) return false;
    host::sleepMilliseconds(0);
  }
}

bool wsFileManager::isBusy() {
  host::CriticalSectionLock lock(m_requestLock);
  // Busy while anything is queued or a request of the current batch is still being read.
  if (!m_incoming.empty()) return true;
  for (const auto& r : m_working) {
    if (!r->finished) return true;
  }
  return false;
}

// ------------------------------------------------------------- load clients

void wsFileManager::addLoadClient(elResourceFileInstanceBase* client) {
  // Clients added during a dispatch are held back and first polled in the next one.
  if (m_polling) {
    m_lateAdditions.push_back(client);
  } else {
    m_clients.push_back(client);
  }
}

void wsFileManager::removeLoadClient(elResourceFileInstanceBase* client) {
  // A removed client is never left active. While polling, it is removed from m_clients only after
  // the loop.
  if (m_activeClient == client) m_activeClient = nullptr;
  auto it = std::find(m_clients.begin(), m_clients.end(), client);
  if (it != m_clients.end()) {
    if (m_polling) {
      m_deferredRemovals.push_back(client);
    } else {
      m_clients.erase(it);
    }
    return;
  }
  auto late = std::find(m_lateAdditions.begin(), m_lateAdditions.end(), client);
  if (late != m_lateAdditions.end()) m_lateAdditions.erase(late);
}

void wsFileManager::dispatchLoadClients() {
  // The flag makes additions and removals wait, so m_clients does not change while it is walked.
  m_polling = true;
  for (size_t i = 0; i < m_clients.size(); ++i) m_clients[i]->pollAsyncLoad();
  m_polling = false;
  m_clients.insert(m_clients.end(), m_lateAdditions.begin(), m_lateAdditions.end());
  m_lateAdditions.clear();
  for (auto* gone : m_deferredRemovals) {
    auto it = std::find(m_clients.begin(), m_clients.end(), gone);
    if (it != m_clients.end()) m_clients.erase(it);
  }
  m_deferredRemovals.clear();
  // Only one client at a time is given its asynchronous load. The front client is started once the
  // active one has been removed.
  if (m_activeClient == nullptr && !m_clients.empty()) {
    m_activeClient = m_clients.front();
    m_activeClient->startAsyncLoad();
  }
}
