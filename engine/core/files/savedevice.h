// elSaveDevice: the engine's interface for persistent files.
//
// Files are named relative to one save folder and are read and written at
// explicit offsets, one open file at a time. Every operation reports failure
// through its result; none throws. The one instance is reached through
// elSingleton<elSaveDevice>::instance().
#pragma once

#include <cstdint>
#include <string>

// Platform services a save device may offer; none is offered on this
// platform, and callers treat a null answer as "not offered".
class elSaveAccountService;
class elSaveBannerService;
class elSaveErrorService;
class elSaveLogoService;

// The desktop-only side of a save device: naming the save folder.
class elSaveDevicePC {
public:
    // Sets the folder below the user's data folder and resolves the save
    // folder again; returns 0 or the error code of the resolution. Only a
    // plain folder name is taken (not empty, ".", ".." or holding a path
    // separator); anything else fails and leaves the folder as it was.
    virtual int32_t setFolderName(const char* name) = 0;
    // The last failure to make, write or read a file: the path and the
    // system's reason ("<path>: <reason>"), or "" when none happened yet.
    virtual const char* getLastFailure() = 0;

protected:
    ~elSaveDevicePC() = default;
};

// What stands at a file's name, for reading it.
enum class elSaveFileState : int32_t {
    // Nothing stands there (not found).
    absent = 0,
    // Something stands there that cannot be opened or read whole: no right to
    // read it, an input/output error, a folder, a fifo or anything else that is
    // not a regular file, no file handle left, fewer bytes than its size.
    unreadable,
    // A file that was opened and read whole.
    readable
};

class elSaveDevice {
public:
    // Open modes: 1 reads, 2 and 3 read and write without truncating.
    enum : int32_t { modeRead = 1, modeReadWrite = 2, modeReadWriteAlt = 3 };

    virtual ~elSaveDevice();

    // Set by the load/save flow while it works with the device.
    bool busy = false;

    // True when the file can be opened for reading; it is closed again.
    virtual bool exists(const char* name) = 0;
    // Tells a file that is not there from one that is there but cannot be
    // read; `reason`, when given, gets "<path>: <reason>" for an unreadable
    // one. A device that cannot tell answers from `exists`.
    virtual elSaveFileState lookUp(const char* name, std::string* reason);
    // Makes missing folders, then a file of `size` zero bytes (replacing an
    // existing one); true when every byte was written.
    virtual bool create(const char* name, uint32_t size) = 0;
    // Opens an existing file with one of the modes above; any other mode fails.
    virtual bool open(const char* name, int32_t mode) = 0;
    // Closes the open file, if any. A file opened for writing is committed
    // here; false when that failed (the file then keeps its old contents).
    virtual bool close() = 0;
    // Size of the open file in bytes; 0 when none is open or a seek fails.
    virtual uint32_t getSize() = 0;
    // Deletes the file; true on success.
    virtual bool remove(const char* name) = 0;
    // Reads up to `length` bytes from `offset` of the open file. Without an
    // open file or on a failed seek: bytesRead 0 and false.
    virtual bool read(uint32_t offset, void* buffer, uint32_t length, uint32_t& bytesRead) = 0;
    // Writes `length` bytes at `offset`; fails without an open file or when
    // the range would end past the file's size (a write never grows a file).
    virtual bool write(uint32_t offset, const void* data, uint32_t length) = 0;
    // The file at `name` was read whole and found damaged: the write that
    // next replaces it keeps the old file under a name of its own beside it
    // (told on stderr). False where the device cannot keep one.
    virtual bool keepAsideOnReplace(const char* name);

    // Platform service hooks, each answering none where not offered: the
    // storage account (asked before checking and loading), the banner and
    // free space (when a save is created or an error shown), error messages,
    // the initialisation the save game asks for once when it is built, and a
    // service of the logo sequence.
    virtual elSaveAccountService* getAccountService() = 0;
    virtual elSaveBannerService* getBannerService() = 0;
    virtual elSaveErrorService* getErrorService() = 0;
    virtual int32_t initialisePlatform() = 0;
    virtual elSaveLogoService* getLogoService() = 0;

    // The desktop interface of the device, or null.
    virtual elSaveDevicePC* getPCInterface() = 0;

protected:
    elSaveDevice() = default;
};
