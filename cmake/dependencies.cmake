# Third-party libraries, each as a target deps::NAME.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(GTest CONFIG QUIET) # The module builds without it.
find_program(PROTOC protoc REQUIRED)

function(lvrx_shared_dependency name package)
  pkg_check_modules(${name} REQUIRED QUIET IMPORTED_TARGET GLOBAL ${package})
  add_library(deps::${name} ALIAS PkgConfig::${name})
endfunction()

function(lvrx_dependency name file)
  find_library(${name}_FILE ${file} REQUIRED)
  add_library(deps::${name} UNKNOWN IMPORTED GLOBAL)
  set_target_properties(deps::${name} PROPERTIES IMPORTED_LOCATION ${${name}_FILE})
  target_link_libraries(deps::${name} INTERFACE ${ARGN})
endfunction()

lvrx_shared_dependency(jsoncpp jsoncpp)
lvrx_shared_dependency(curl libcurl)
lvrx_shared_dependency(protobuf protobuf-lite)
lvrx_dependency(gloox gloox)
lvrx_dependency(mimetic mimetic)
lvrx_dependency(zen zen)
lvrx_dependency(mediainfo mediainfo deps::zen)

# Node exports its own OpenSSL, zlib and (lately) SQLite. A module linked to the shared libraries
# would silently run the host's copies, so these are linked statically and their symbols hidden.
lvrx_dependency(crypto libcrypto.a ${CMAKE_DL_LIBS} Threads::Threads)
lvrx_dependency(sqlite libsqlite3.a ${CMAKE_DL_LIBS} Threads::Threads m)
lvrx_dependency(zlib libz.a)
lvrx_dependency(minizip libminizip.a deps::zlib)
target_compile_definitions(deps::crypto INTERFACE OPENSSL_NO_DEPRECATED)
target_compile_definitions(deps::sqlite INTERFACE SQLITE_ENABLE_PREUPDATE_HOOK)

# Comes with GCC. Names the frames of a crash without using the heap.
find_library(backtrace_FILE libbacktrace.a HINTS ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES} REQUIRED)
lvrx_dependency(backtrace libbacktrace.a)
