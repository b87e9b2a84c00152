// Watches the bytes of an Ogg stream on their way to the Vorbis decoder and refuses a
// stream whose setup header declares more codebook work than any real track needs.
//
// The decoder builds every declared codebook in full (entries × dimensions values and
// decode tables) before the first sample and frees it again at the end; a damaged or
// hostile file can declare hundreds of millions of values in a few hundred bytes. The
// guard reassembles each logical stream's third packet (the setup header) page by page,
// the way the decoder's Ogg layer does, and walks its codebooks before the page that
// completes it is handed on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class wsVorbisSetupGuard {
public:
    // Codebook values (entries × dimensions, summed over the codebooks) a setup header
    // may declare. Encoder output stays far below it.
    static constexpr uint64_t kMaxSetupValues = 1u << 22;
    // Bytes a setup header may occupy.
    static constexpr size_t kMaxSetupBytes = 1u << 20;
    // Logical streams that may run interleaved at one time.
    static constexpr size_t kMaxStreams = 8;

    // Forgets everything seen (the decoder starts on the stream afresh).
    void reset();
    // Looks at the next bytes of the stream; false once the stream is refused (then
    // `reason()` says why and every later call is false too).
    bool feed(const uint8_t* bytes, size_t n);
    bool refused() const { return m_reason != nullptr; }
    const char* reason() const { return m_reason; }

    // The codebook values a complete setup packet declares, as far as its codebooks
    // can be read (a packet that breaks off is left to the decoder to refuse).
    static uint64_t setupValues(const uint8_t* packet, size_t n);

private:
    struct stream {
        uint32_t serial = 0;
        uint32_t nextPage = 0;
        uint32_t packet = 0;    // index of the packet being assembled
        bool partial = false;   // a packet is open across the page boundary
        std::vector<uint8_t> setup;
    };
    void page(const uint8_t* p, size_t headerBytes, size_t bodyBytes);
    void refuse(const char* why) { m_reason = why; }

    std::vector<uint8_t> m_pending;
    std::vector<stream> m_streams;
    const char* m_reason = nullptr;
};
