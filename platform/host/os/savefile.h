// Durable replacement of small files: the new bytes go to a temporary file in
// the same folder, which is flushed to disk, closed and renamed over the old
// file, and then the folder itself is flushed. A process killed at any moment
// leaves either the old file or the new one, never a mix.
//
// Each step can be made to fail, or be watched, by tests.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>

namespace host {

// linkAside and syncAside run only in commitFileKeepingOld, between closeFile
// and rename.
enum class SaveStep : int { openTemp = 0, write, syncFile, closeFile, rename, syncFolder, linkAside, syncAside, count };

// The temporary is only ever made new (never opened through a link or over
// something that stands at its name), so the bytes land in a regular file
// inside the folder and nowhere else.
//
// Writes `size` bytes to `path` as above. False when a step failed: the
// temporary file is then removed and the old file is left as it was; errno
// holds the failed step's reason.
bool commitFile(const std::string& path, const void* data, size_t size);

// As commitFile, but the file standing at `path` is kept under another name:
// once the new bytes are whole in the temporary, the old file gets a second
// name, the first free one of "<path>.damaged", "<path>.damaged.2", ... (never
// over an earlier one; a name that already is the old file, left by a run that
// ended here, is taken again), and the folder is flushed; only then does the
// temporary replace `path`. So `path` always holds the old file or the new one,
// and once it holds the new one the old is under `aside`. Where the file system
// has no second names, the old bytes are copied to the aside name instead.
// `aside` gets the name ("" when nothing stood at `path`). False when a step
// failed (`path` as it was; errno the reason).
bool commitFileKeepingOld(const std::string& path, const void* data, size_t size, std::string& aside);

// The n-th set-aside name for a damaged file (n from 1): "<path>.damaged", then
// "<path>.damaged.2", ... The save and the online database keep their damaged
// files under the same names.
std::string damagedAsideName(const std::string& path, int n);

// The first half of commitFile: the bytes go to the temporary file beside
// `path`, flushed and closed, and `path` is not touched. False (the temporary
// removed, errno the reason) when a step failed.
bool stageFile(const std::string& path, const void* data, size_t size);

// The temporary file commitFile and stageFile write beside `path`.
std::string commitTempPath(const std::string& path);

// Clears the temporary name beside `path` for a new temporary. A regular file
// there with no other name is removed quietly (it is ours). Anything else -- a
// hard link to a file that has other names, a symbolic link (never its
// target), a fifo, a socket, a device node or an empty folder -- is
// removed with a message on stderr; a folder that holds files is kept, with a
// message. False when something still stands there (errno the reason).
bool clearTempName(const std::string& path);

// Test hooks. The step fails once it has run `skip` more times successfully,
// with `error` as its reason; clearSaveFailures removes every injected failure.
void injectSaveFailure(SaveStep step, int skip = 0, int error = EIO);
void clearSaveFailures();
// Called before every step (null for none); a test may stop the process here.
using SaveStepWatcher = void (*)(SaveStep step);
void setSaveStepWatcher(SaveStepWatcher watcher);

}  // namespace host
