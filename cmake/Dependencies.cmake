# Debian packages the engine calls (installed by scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
find_package(ZLIB REQUIRED)
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)

# Bullet's world importer lives beside the core libraries, not in bullet.pc.
find_library(BULLET_WORLD_IMPORTER BulletWorldImporter REQUIRED)
find_library(BULLET_FILE_LOADER BulletFileLoader REQUIRED)
add_library(pelmar_bullet INTERFACE)
target_link_libraries(pelmar_bullet INTERFACE ${BULLET_WORLD_IMPORTER} ${BULLET_FILE_LOADER} PkgConfig::BULLET)
target_include_directories(pelmar_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS} /usr/include/bullet/BulletWorldImporter)

find_program(LUAC51 NAMES luac5.1 REQUIRED)

if(PELMAR_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(PELMAR_BENCH)
  find_package(benchmark REQUIRED)
endif()
