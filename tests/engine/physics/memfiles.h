/*
 * Serves files from byte vectors held in memory through the engine's file interfaces.
 * MemFileManager hands itself to elSingleton<elFileManager> when built, and add stores bytes under
 * a normalised path. open hands back a MemFile that reads the stored vector in place, so an entry
 * must stay in the map while a file opened on it is read. Writing, seeking and queued reads fail,
 * pack and file listings come back empty, and opens counts the calls to open.
 */
#pragma once
// A file manager over files held in memory, standing in for the packs in the
// physics tests. Paths are matched after lower-casing and turning "/" into "\".

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/filemanager.h"
#include "engine/core/singleton.h"

class MemFile : public elFile {
public:
    explicit MemFile(const std::vector<uint8_t>* data) : m_data(data) {}
    bool isOpen() const override { return m_data != nullptr; }
    // Copies up to count bytes from the current position and advances it. With 10 bytes, position
    // 8 and count 4 it copies 2; at the end it returns 0, and a closed or missing file gives -1.
    int32_t read(void* buffer, uint32_t count) override {
        if (!m_data) return -1;
        const size_t n = std::min<size_t>(count, m_data->size() - m_pos);
        if (n) std::memcpy(buffer, m_data->data() + m_pos, n);
        m_pos += n;
        return int32_t(n);
    }
    int32_t write(const void*, uint32_t) override { return -1; }
    bool seek(int32_t, int32_t) override { return false; }
    void close() override { m_data = nullptr; }
    uint32_t size() const override { return m_data ? uint32_t(m_data->size()) : 0; }

private:
    const std::vector<uint8_t>* m_data;
    size_t m_pos = 0;
};

class MemFileManager : public elFileManager, public elSingleton<elFileManager> {
public:
    MemFileManager() : elSingleton<elFileManager>(this) {}

    static std::string normalise(const char* path) {
        std::string p(path ? path : "");
        for (char& c : p) {
            // Only ASCII A to Z are lowered, by adding 32.
            if (c >= 'A' && c <= 'Z') c = char(c + 32);
            if (c == '/') c = '\\';
        }
        return p;
    }
    void add(const char* path, std::vector<uint8_t> bytes) { m_files[normalise(path)] = std::move(bytes); }
    void remove(const char* path) { m_files.erase(normalise(path)); }
    int opens = 0;

    // Always returns a MemFile, even for an unknown path, where its isOpen is false; the call is
    // counted either way.
    elSSP<elFile> open(const char* path, uint8_t) override {
        ++opens;
        auto it = m_files.find(normalise(path));
        return elSSP<elFile>(new MemFile(it == m_files.end() ? nullptr : &it->second));
    }
    bool query(int32_t) override { return false; }
    uint32_t getReadBlock() override { return 0; }
    void listPacks(std::vector<int32_t>& levels) override { levels.clear(); }
    bool exists(const char* path) override { return m_files.count(normalise(path)) != 0; }
    int32_t fileSize(const char* path) override {
        auto it = m_files.find(normalise(path));
        return it == m_files.end() ? -1 : int32_t(it->second.size());
    }
    int32_t queueRead(elFile*, void*, uint32_t, uint8_t) override { return -1; }
    int32_t readStatus(int32_t) override { return 0; }
    bool cancelRead(int32_t, uint8_t) override { return false; }
    bool isBusy() override { return false; }
    void findFiles(const char*, std::vector<std::string>& names) override { names.clear(); }
    void setSwitch(uint8_t) override {}
    void hint(int32_t) override {}

private:
    std::map<std::string, std::vector<uint8_t>> m_files;
};
