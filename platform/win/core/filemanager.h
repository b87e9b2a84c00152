// The file manager of this platform: finds the data root, mounts the layered
// packs, opens files by path and serves asynchronous read requests on its
// loader thread; it also starts the load clients one at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/files/filemanager.h"
#include "engine/core/files/resourcefileinstancebase.h"
#include "engine/core/singleton.h"
#include "platform/host/os/criticalsection.h"
#include "platform/host/os/event.h"
#include "platform/win/core/packdirectory.h"
#include "platform/win/core/thread.h"

class packStream;
class wsRawFile;

// One mounted pack level.
struct wsPackRecord {
  std::unique_ptr<packStream> callerStream;  // files opened by callers
  std::unique_ptr<packStream> loaderStream;  // files read by the loader thread
  packDirectory directory;
  // Per entry: 1 once a whole read of the member matched the zip
  // directory's CRC (both streams share it; it lasts while the pack is mounted).
  std::unique_ptr<std::atomic<uint8_t>[]> checked;
  int32_t level = 0;
  wsPackRecord();
  ~wsPackRecord();
  wsPackRecord(wsPackRecord&&) noexcept;
  wsPackRecord& operator=(wsPackRecord&&) noexcept;
};

// One asynchronous read request. The flags are touched by both threads.
struct wsReadRequest {
  elFile* file = nullptr;  // not counted: the caller keeps it open
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  bool chunked = false;
  std::atomic<bool> cancel{false};
  std::atomic<bool> finished{false};  // set under the finished lock
  int32_t id = 0;
};

// Largest path text after the prefix; a longer one is cut.
constexpr size_t kMaxPathLength = 127;
// A chunked request reads at most this much at a time, so a cancellation is
// seen between pieces.
constexpr uint32_t kReadPieceSize = 65536;

// Copies the path without a leading "raw:" (any case), cut to 127
// characters, lower-cased, with "/" turned into "\". Returns whether the
// prefix was there.
bool wsPreparePath(const char* path, char (&out)[kMaxPathLength + 1]);
// "hst:" paths name host files relative to the working directory; open mode
// 4 makes (or empties) one for writing, any other mode reads it.
constexpr uint8_t kOpenHostForWriting = 4;
// Whether the part after "hst:" may be opened: relative, no "..", at most
// 255 characters.
bool wsHostPathAllowed(const char* rest);

class wsFileManager : public elFileManager, public elSingleton<elFileManager>, public wsThread {
 public:
  // Makes the one file manager of the process (null when one exists).
  static wsFileManager* create();
  static wsFileManager* instance();

  wsFileManager();
  ~wsFileManager() override;

  // Finds the folder that holds "vfs.zip": the working directory's
  // "Data/Target/HostWs/" sub-folder first, then the working directory
  // itself. On failure the error text is "Failed to find data packfile!".
  bool initDataRoot();

  // Mounts the packs (levels 10 down to 0) and starts the loader thread.
  bool mountPacks();

  // Stops the loader and frees the packs.
  void shutdown();

  // A loose file under the data root opened for overlapped reads; null for a
  // path of 128 characters or more. The prefix is not recognised here.
  elSSP<wsRawFile> openStreamFile(const char* path);

  void addLoadClient(elResourceFileInstanceBase* client);
  void removeLoadClient(elResourceFileInstanceBase* client);
  // Polls the load clients and starts the next one; once a frame.
  void dispatchLoadClients();
  elResourceFileInstanceBase* activeLoadClient() const { return m_activeClient; }

  // elFileManager
  elSSP<elFile> open(const char* path, uint8_t synchronous) override;
  bool query(int32_t) override { return false; }
  uint32_t getReadBlock() override { return m_readBlock; }
  void listPacks(std::vector<int32_t>& levels) override;
  bool exists(const char* path) override;
  int32_t fileSize(const char* path) override;
  int32_t queueRead(elFile* file, void* buffer, uint32_t size, uint8_t chunked) override;
  int32_t readStatus(int32_t id) override;
  bool cancelRead(int32_t id, uint8_t noWait) override;
  bool isBusy() override;
  void findFiles(const char* directory, std::vector<std::string>& names) override;
  void setSwitch(uint8_t value) override { m_switch = value; }
  void hint(int32_t) override {}

  // Pack lookup: the index of the first pack (highest level) holding the
  // prepared path, with its entry; -1 when none does.
  int findInPacks(const char* path, const packEntry** entry) const;
  wsPackRecord& packRecord(int index) { return m_packs[static_cast<size_t>(index)]; }
  size_t packCount() const { return m_packs.size(); }
  bool readPackDirectory(const char* datName, const char* binName, wsPackRecord& pack);

  const char* getErrorText() const { return m_errorText.c_str(); }
  const std::string& getDataRoot() const { return m_dataRoot; }
  // Lets tests place the data root without a working-directory search.
  void setDataRoot(const std::string& folder);

 private:
  bool findDataRoot();
  std::string hostPath(const char* prepared) const;
  // The loader thread: serves the queued requests in order.
  uint32_t run() override;
  void serve(wsReadRequest& request);
  int32_t takeFinished(int32_t id, bool* known);

  uint32_t m_readBlock = 0;
  std::string m_dataRoot;   // always ends in a separator
  std::string m_errorText;  // last mounting or root error
  std::vector<wsPackRecord> m_packs;
  uint8_t m_switch = 0;
  std::vector<std::unique_ptr<wsReadRequest>> m_incoming;
  std::vector<std::unique_ptr<wsReadRequest>> m_working;
  std::vector<std::pair<int32_t, int32_t>> m_finished;
  std::vector<elResourceFileInstanceBase*> m_clients;
  std::vector<elResourceFileInstanceBase*> m_deferredRemovals;
  std::vector<elResourceFileInstanceBase*> m_lateAdditions;
  host::CriticalSection m_requestLock;
  host::CriticalSection m_finishedLock;
  std::unique_ptr<host::Event> m_wake;
  elResourceFileInstanceBase* m_activeClient = nullptr;
  int32_t m_nextId = 1;
  bool m_polling = false;
  std::atomic<bool> m_stop{false};
  bool m_loaderStarted = false;
};
