/*
 * Reads a script file whole into a heap buffer that the elScript owns. scriptPath picks the path,
 * trying the scripts folder before the bare name. Both exists and load use it, so they agree on
 * which file counts.
 */
#include "engine/core/scripts/script.h"

#include <cstring>
#include <new>

#include "engine/core/files/filemanager.h"
#include "engine/core/singleton.h"
#include "engine/core/utilities.h"

namespace {

// The path of the first existing form of the name, or false.
bool scriptPath(const char* name, char (&path)[256]) {
  elFileManager* fm = elSingleton<elFileManager>::instance();
  if (fm == nullptr || name == nullptr) return false;
  formatString(sizeof path, path, "scripts/%s.luac", name);
  if (fm->exists(path)) return true;
  formatString(sizeof path, path, "%s.luac", name);
  return fm->exists(path);
}

}  // namespace

elScript::~elScript() {
  ::operator delete(m_data, std::nothrow);
  m_data = nullptr;
}

elSSP<elScript> elScript::create(const elResource& token, bool) {
  return elCreateFileResource<elScript>(token, false, [](elScript&) {});
}

bool elScript::exists(const char* name) {
  char path[256];
  return scriptPath(name, path);
}

bool elScript::load(const char* name) {
  char path[256];
  if (!scriptPath(name, path)) return false;
  elSSP<elFile> file = elSingleton<elFileManager>::instance()->open(path, 1);
  if (!file || !file->isOpen()) {
    m_size = 0;
    return false;
  }
  uint32_t size = file->size();
  // Below 0x7FFFFFFF, size+1 cannot wrap and the size fits in m_size's int32_t.
  if (size >= 0x7FFFFFFFu) {
    m_size = 0;
    return false;
  }
  m_data = static_cast<char*>(::operator new(size + 1, std::nothrow));
  if (m_data == nullptr) {
    m_size = 0;
    return false;
  }
  uint32_t done = 0;
  // Reads may return fewer bytes than asked, so this loops; a count of 0 or less stops it, and the
  // check below then fails the load.
  while (done < size) {
    int32_t got = file->read(m_data + done, size - done);
    if (got <= 0) break;
    done += static_cast<uint32_t>(got);
  }
  if (done != size) {
    m_size = 0;
    return false;
  }
  m_size = static_cast<int32_t>(size);
  static const char kSignature[4] = {0x1B, 'L', 'u', 'a'};
  // Only a buffer that does not start with Lua's precompiled-chunk signature gets the NUL; a file
  // under 4 bytes, even an empty one, counts as source.
  if (size < 4 || std::memcmp(m_data, kSignature, 4) != 0) m_data[size] = '\0';
  return true;
}
