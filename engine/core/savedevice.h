// elSaveDevice: the engine's interface for persistent files.
//
// Files are named relative to one save folder and are read and written at
// explicit offsets, one open file at a time. Every operation reports failure
// through its result; none throws. The one instance is reached through
// elSingleton<elSaveDevice>::instance().
#pragma once

#include <cstdint>

class elSaveDevice {
public:
    // Open modes: 1 reads, 2 and 3 read and write without truncating.
    enum : int32_t { modeRead = 1, modeReadWrite = 2, modeReadWriteAlt = 3 };

    virtual ~elSaveDevice();

    // True when the file can be opened for reading; it is closed again.
    virtual bool exists(const char* name) = 0;
    // Makes missing folders, then a file of `size` zero bytes (truncating an
    // existing one); true when every byte was written.
    virtual bool create(const char* name, uint32_t size) = 0;
    // Opens an existing file with one of the modes above; any other mode fails.
    virtual bool open(const char* name, int32_t mode) = 0;
    // Closes the open file, if any; always true.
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

protected:
    elSaveDevice() = default;
};
