// High-resolution captures of the render device: a frame drawn again as an
// N x N grid of tiles, each read back into host files and joined into one
// BMP (with the depth and velocity images the offline passes need), and
// cube maps of six such captures written as one DDS file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct wsRenderView;
struct wsFrameRecord;

// The frame's view a capture works on: the base of every file name, the
// tiles per side, the clear colour, the post-processing mask and the
// recorded render views.
struct wsCaptureView {
    std::string name;
    int32_t tiles = 1;
    uint32_t clearColour = 0;
    uint32_t postMask = 0;
    std::vector<wsRenderView*>* renderViews = nullptr;
};
wsCaptureView captureViewOf(wsFrameRecord& frame);

// The most pixels a capture may hold.
constexpr uint64_t kCaptureMaxPixels = 0x7FFC0000ull;
// The largest cube face side a capture accepts: the DDS is assembled from each
// face's whole image read back into memory, several copies of it at once, and a
// face of 8192 (256 MiB a copy) would not fit the engine heap beside the game.
constexpr int32_t kCaptureMaxCubeFace = 4096;
// The largest host file a pass output may be: its length is set up front.
constexpr uint64_t kCaptureMaxFileBytes = 0x7FFFFFFEull;

// Tiles per side for a width x height tile: the view's count lowered until
// N^2 x W x H is at most kCaptureMaxPixels (computed in 64 bits); at least 1.
int32_t captureGridFor(int32_t tiles, uint32_t width, uint32_t height);

// Bands of rows: worker i of n computes rows [i x b, min((i + 1) x b, rows))
// with b = ceil(rows / n).
void captureBand(uint32_t rows, uint32_t workers, uint32_t worker, uint32_t& firstRow, uint32_t& endRow);

// The file names of a capture of a view named `name`.
std::string captureTileName(const std::string& name, int32_t tile, const char* suffix);

class wsHostFile;
template <class T>
class elSSP;
// Opens "hst:" + name for writing (made or emptied) through the file
// manager, or directly without one; none when it cannot be opened.
elSSP<wsHostFile> createHostFile(const std::string& name);
void deleteCaptureFile(const std::string& name);

// Joins N x N tiles (row by row of the grid, each at `firstPixel`) into `out`
// after its headers: for every grid row, each tile row from the tiles left
// to right. Tiles are read in runs of rows through a bounded buffer and the
// joined rows leave in runs: the same bytes as one row at a time.
bool joinCaptureTiles(const std::vector<elSSP<wsHostFile>>& tiles, wsHostFile& out, int32_t n, uint32_t tileWidth,
                      uint32_t tileHeight, uint64_t firstPixel);

// The face suffixes of a cube map, in the order written.
extern const char* const kCubeFaceSuffixes[6];
