// wsSaveDevice: the save device over buffered stream files in the user's
// save folder ($XDG_DATA_HOME/Pelmar/<game title>/, else ~/.local/share/...).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/savedevice.h"
#include "engine/core/singleton.h"

class wsSaveDevice : public elSaveDevice, public elSingleton<elSaveDevice> {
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
    // slash. No directory is made here; `create` makes missing ones. Returns 0, or a non-zero code
    // with the folder left unchanged when no data folder can be found.
    int32_t resolveFolder();
    const std::string& getFolderPath() const { return folderPath; }

    bool exists(const char* name) override;
    bool create(const char* name, uint32_t size) override;
    bool open(const char* name, int32_t mode) override;
    bool close() override;
    uint32_t getSize() override;
    bool remove(const char* name) override;
    bool read(uint32_t offset, void* buffer, uint32_t length, uint32_t& bytesRead) override;
    bool write(uint32_t offset, const void* data, uint32_t length) override;

    // Set by the load/save flow while it works with the device; not read here.
    bool busy = false;

    // Error code of resolveFolder when no data folder is known.
    static constexpr int32_t errorNoDataFolder = -1;

private:
    // Full path of a file name in the save folder; false for names that are
    // not a plain file name (empty, "." or "..", or holding a path separator),
    // so a caller's name can never reach outside the folder.
    bool fullPath(const char* name, std::string& path) const;

    static wsSaveDevice* instance;

    int32_t openMode = 0;
    std::FILE* file = nullptr;
    std::string folderPath;
    std::string folderName;
};
