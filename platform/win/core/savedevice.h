// wsSaveDevice: the save device over files in the user's save folder
// ($XDG_DATA_HOME/Pelmar/<game title>/, else ~/.local/share/...).
//
// Writes never touch the live file: opening for writing reads the file into a
// working copy, writes change the copy, and `close` commits it with a durable
// replace (temporary file, flush, rename, folder flush). A copy that saw a
// failed write is thrown away, so the file keeps its old contents.
//
// `create` is no write of its own: the file of zeros it makes lives as the
// temporary beside the name until the first commit of a write, so a process
// killed between the two never leaves a file of zeros under the name. Until
// then the device answers for the made file (exists, open, read) from the
// temporary. A refused write forgets the made file: the name answers for what
// stands on disk again.
//
// A write never goes through a symbolic link at a name (it could lead out of
// the folder): the commit puts the file itself in its place, and stderr says
// once, as it happens, where the link pointed.
//
// Files are opened for reading without waiting (a fifo or a device at a name
// would hold the open) and only a regular file is taken. A file that stands at
// its name but cannot be opened or read whole is told apart from one that is
// not there (lookUp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/core/files/savedevice.h"
#include "engine/core/singleton.h"

class wsSaveDevice : public elSaveDevice, public elSingleton<elSaveDevice>, public elSaveDevicePC {
public:
    // Makes the one save device when it does not exist yet; returns it (null
    // when the allocation fails).
    static wsSaveDevice* create();
    static wsSaveDevice* get() { return instance; }

    wsSaveDevice();
    ~wsSaveDevice() override;
    wsSaveDevice(const wsSaveDevice&) = delete;
    wsSaveDevice& operator=(const wsSaveDevice&) = delete;

    // Sets the save folder to the user's data folder, then the folder name
    // (or "Pelmar" and the game's title when none was set), then a closing
    // slash. No directory is made here; `create` makes missing ones. Returns
    // 0, or a non-zero code with the folder left unchanged when no data
    // folder can be found.
    int32_t resolveFolder();
    const std::string& getFolderPath() const { return folderPath; }

    bool exists(const char* name) override;
    elSaveFileState lookUp(const char* name, std::string* reason) override;
    bool keepAsideOnReplace(const char* name) override;
    bool create(const char* name, uint32_t size) override;
    bool open(const char* name, int32_t mode) override;
    bool close() override;
    uint32_t getSize() override;
    bool remove(const char* name) override;
    bool read(uint32_t offset, void* buffer, uint32_t length, uint32_t& bytesRead) override;
    bool write(uint32_t offset, const void* data, uint32_t length) override;

    elSaveAccountService* getAccountService() override { return nullptr; }
    elSaveBannerService* getBannerService() override { return nullptr; }
    elSaveErrorService* getErrorService() override { return nullptr; }
    int32_t initialisePlatform() override { return 0; }
    elSaveLogoService* getLogoService() override { return nullptr; }
    elSaveDevicePC* getPCInterface() override { return this; }

    int32_t setFolderName(const char* name) override;
    const char* getLastFailure() override { return lastFailure.c_str(); }

    // Error code of resolveFolder when no data folder is known.
    static constexpr int32_t errorNoDataFolder = -1;
    // Error code of setFolderName for a name that is not a plain folder name.
    static constexpr int32_t errorBadFolderName = -2;
    // Largest file opened for writing; save files are far smaller.
    static constexpr uint32_t maxWritableSize = 64u << 20;

    // Test hooks: read faults, once. The fault hits the step's run on the file
    // named `file` (any file when null) after `skip` good ones: `open`
    // (opening a file to read it, in lookUp, exists and open) fails with
    // `error`; `read` (in lookUp and read) fails with `error`, or with error 0
    // gives half the bytes asked without an error.
    enum class ReadStep : int { open = 0, read, count };
    static void injectReadFault(ReadStep step, int error, int skip = 0, const char* file = nullptr);
    static void clearReadFaults();
    // The test switch PELMAR_SAVE_READ_FAULT:
    // "<file>:<open|read>:<cause>[:<skip>]", the cause an error name (EACCES,
    // EIO, EISDIR, EMFILE, ...) or "short" for a read. Null or empty: nothing.
    // A text it cannot take is ignored with `error` set to why; true when a
    // fault was set.
    static bool injectReadFaultFromText(const char* text, std::string* error);

private:
    // Full path of a file name in the save folder; false for names that are
    // not a plain file name (empty, "." or "..", or holding a path separator),
    // so a caller's name can never reach outside the folder.
    bool fullPath(const char* name, std::string& path) const;
    static bool isPlainName(const char* name);

    static wsSaveDevice* instance;

    // fullPath, after the stale temporary of the file is gone (see below).
    bool settledPath(const char* name, std::string& path);

    int32_t openMode = 0;
    // Open for reading: the stream. Open for writing: the working copy.
    std::FILE* file = nullptr;
    std::vector<uint8_t> copy;
    std::string copyPath;
    // Open for reading: the file's full path, for the failures told.
    std::string readPath;
    // Full paths of the files whose next committed write keeps the old file
    // aside.
    std::set<std::string> keepAside;
    // Full paths of the files `create` made this run that no commit has put
    // under their names yet; each lives as its temporary.
    std::set<std::string> madeFiles;
    // Files whose stale temporary was looked for this run.
    std::set<std::string> tempsChecked;
    bool copyChanged = false;
    bool copyWriteFailed = false;
    std::string folderPath;
    std::string folderName;
    std::string lastFailure;
    // Keeps "<path>: <reason>" for getLastFailure.
    void noteFailure(const std::string& path, int error);
    // Opens the regular file at `source` for reading without waiting on it;
    // null with `reason` ("<path>: <why>", naming `path`) and `error` (ENOENT
    // when nothing stands there) on a failure.
    static std::FILE* openRegular(const std::string& source, const std::string& path, std::string& reason, int& error);
    // Keeps why a name was refused: no folder known, or not a plain name.
    void noteRefusedName(const char* name);
    // A temporary left by a run that ended before its rename was never
    // committed: the file is what stands under its name, or missing. The first
    // time a run names the file, whatever stands there, the temporary goes.
    void removeStaleTemp(const std::string& path);
    // Forgets a made file and removes its temporary.
    void dropMadeFile(const std::string& path);
    // Where the symbolic link at `path` points; empty when no link stands there.
    static std::string symbolicLinkTarget(const std::string& path);
};
