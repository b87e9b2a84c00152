// The file manager of this platform: finds the data root, mounts the layered
// packs and serves asynchronous read requests on its loader thread.
#pragma once

#include <cstdint>
#include <string>

class wsFileManager {
 public:
  // Makes the one file manager of the process (null when one exists).
  static wsFileManager* create();
  static wsFileManager* instance();

  wsFileManager();
  virtual ~wsFileManager();

  // Finds the folder that holds "vfs.zip": the working directory's
  // "Data/Target/HostWs/" sub-folder first, then the working directory
  // itself. On failure the error text is "Failed to find data packfile!".
  bool initDataRoot();

  // Mounts the packs and starts the loader thread.
  bool mountPacks();

  // Polls the load clients and starts the next one; once a frame.
  void dispatchLoadClients();

  // Stops the loader and frees the packs.
  void shutdown();

  const char* getErrorText() const { return m_errorText.c_str(); }
  const std::string& getDataRoot() const { return m_dataRoot; }

 private:
  bool findDataRoot();

  std::string m_dataRoot;   // always ends in a separator
  std::string m_errorText;  // last mounting or root error
};
