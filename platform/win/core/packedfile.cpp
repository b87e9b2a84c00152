#include "platform/win/core/packedfile.h"

#include <minizip/unzip.h>

#include "platform/win/core/filemanager.h"
#include "platform/win/core/packstream.h"

wsPackedFile::wsPackedFile(wsFileManager& manager, const char* path, bool loader)
    : m_manager(manager), m_loader(loader) {
  const packEntry* entry = nullptr;
  int packIndex = manager.findInPacks(path, &entry);
  if (packIndex < 0 || entry == nullptr) return;
  wsPackRecord& pack = manager.packRecord(packIndex);
  packStream* stream = loader ? pack.loaderStream.get() : pack.callerStream.get();

  unzFile zip = unzOpen2_64(stream, stream->fileFunctions());
  if (zip == nullptr) return;
  m_zip = zip;

  // The central directory's start is where the reader stands after opening.
  unz64_file_pos first{};
  if (unzGetFilePos64(zip, &first) != UNZ_OK) {
    close();
    return;
  }
  unz64_file_pos pos{};
  pos.pos_in_zip_directory = first.pos_in_zip_directory + entry->centralOffset;
  pos.num_of_file = static_cast<ZPOS64_T>(entry - pack.directory.entries.data());
  if (unzGoToFilePos64(zip, &pos) != UNZ_OK) {
    close();
    return;
  }

  stream->setBlockSize(packStream::blockSizeFor(entry->compressedSize));
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    close();
    return;
  }
  m_open = true;
  m_size = entry->size;
  m_position = 0;
}

wsPackedFile::~wsPackedFile() { close(); }

int32_t wsPackedFile::read(void* buffer, uint32_t count) {
  if (!m_open) return 0;
  if (m_manager.getReadBlock() != 0) return -1;
  if (count == 0) return 0;
  if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;
  int got = unzReadCurrentFile(static_cast<unzFile>(m_zip), buffer, count);
  if (got <= 0) return -1;
  m_position += static_cast<uint32_t>(got);
  return got;
}

void wsPackedFile::close() {
  if (m_zip != nullptr) {
    if (m_open) unzCloseCurrentFile(static_cast<unzFile>(m_zip));
    unzClose(static_cast<unzFile>(m_zip));
    m_zip = nullptr;
  }
  m_open = false;
  m_size = 0xFFFFFFFFu;
}
