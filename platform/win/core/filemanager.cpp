#include "platform/win/core/filemanager.h"

#include "platform/host/os/asyncfile.h"

namespace {
wsFileManager* g_fileManager = nullptr;
const char kNoDataText[] = "Failed to find data packfile!";
}  // namespace

wsFileManager* wsFileManager::create() {
  if (g_fileManager != nullptr) return nullptr;
  return new wsFileManager();
}

wsFileManager* wsFileManager::instance() { return g_fileManager; }

wsFileManager::wsFileManager() { g_fileManager = this; }

wsFileManager::~wsFileManager() {
  shutdown();
  if (g_fileManager == this) g_fileManager = nullptr;
}

bool wsFileManager::findDataRoot() {
  std::string cwd = hostWorkingDirectory();
  if (cwd.empty()) return false;
  if (cwd.size() > 260) cwd.resize(260);
  if (cwd.size() > 1 && cwd.back() == '/') cwd.pop_back();
  std::string nested = cwd + "/Data/Target/HostWs/";
  if (hostFileReadable((nested + "vfs.zip").c_str())) {
    m_dataRoot = nested;
    return true;
  }
  std::string plain = cwd + "/";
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

bool wsFileManager::mountPacks() {
  m_errorText = kNoDataText;
  return false;
}

void wsFileManager::dispatchLoadClients() {}

void wsFileManager::shutdown() {}
