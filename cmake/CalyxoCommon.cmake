# Shared compile settings and helpers for every target of the tree.

# Debug information: line tables only (-g1). Backtraces under Wine need file and line, and
# nothing here reads local variables or types from the debug information; full -g made the build
# folder several times larger (the benchmark program alone about 146 MB).
# DWARF version 4: Wine's debug helper does not read the version 5 that GCC writes by default,
# and a backtrace then names neither function nor line. -gdwarf-4 comes first because it also
# sets the level (2) when it follows -g1.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -gdwarf-4 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -gdwarf-4 -g1 -DNDEBUG")

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
set(CALYXO_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers -Wno-cast-function-type)
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${CALYXO_WARNINGS}>")
add_compile_options("$<$<COMPILE_LANGUAGE:C>:-Wall>")

# calyxo_warnings_as_errors(<folder>): every target compiled from the tree's own sources, in
# <folder> and the folders below it, fails on a compiler warning, so a warning cannot come back
# on a later build that recompiles the file. Called once, after the whole tree is added; it
# walks the folders, so a new target is covered without being named here. Third-party code
# never fails it: googletest (added from /usr/src, outside the tree) keeps warnings as warnings,
# the cross-built libraries are built apart by scripts/setup.sh, and their headers, gtest's and
# the mingw sysroot's are all included as system headers, in which GCC reports nothing of their
# own. What fails is a warning in our code, or one GCC finds in a library template only as our
# code instantiates it; the fix belongs in our code (or, for a compiler false positive that
# cannot be avoided, a pragma at the line with its reason). C and C++ only: resources are
# compiled by windres.
function(calyxo_warnings_as_errors dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${t} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:-Werror>")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    string(FIND "${sub}/" "${PROJECT_SOURCE_DIR}/" at)
    if(at EQUAL 0)
      calyxo_warnings_as_errors(${sub})
    endif()
  endforeach()
endfunction()

# Programs carry no mingw DLL dependency. --discard-all leaves the local symbols (static
# functions, section labels) out of the symbol table: backtraces take names, files and lines from
# the debug information, and the table was a fifth of a test program's size.
set(CALYXO_STATIC_LINK -static -static-libgcc -static-libstdc++ -Wl,--discard-all)

# zlib: Debian's mingw package ships libz.a and libz.dll.a; name the static one.
find_library(CALYXO_ZLIB NAMES libz.a REQUIRED)
find_path(CALYXO_ZLIB_INCLUDE zlib.h REQUIRED)
add_library(calyxo_zlib INTERFACE)
target_link_libraries(calyxo_zlib INTERFACE ${CALYXO_ZLIB})
target_include_directories(calyxo_zlib SYSTEM INTERFACE ${CALYXO_ZLIB_INCLUDE})

# Cross-built libraries from the dependency cache (scripts/setup.sh). Their headers are system
# headers to us (-isystem), so nothing in them is reported, which warnings as errors needs.
if(CALYXO_DEPS_PREFIX)
  set(_deps ${CALYXO_DEPS_PREFIX})
  add_library(calyxo_vorbis INTERFACE)
  target_include_directories(calyxo_vorbis SYSTEM INTERFACE ${_deps}/include)
  target_link_libraries(calyxo_vorbis INTERFACE ${_deps}/lib/libvorbisfile.a ${_deps}/lib/libvorbis.a ${_deps}/lib/libogg.a)
  add_library(calyxo_vorbisenc INTERFACE)
  target_link_libraries(calyxo_vorbisenc INTERFACE ${_deps}/lib/libvorbisenc.a calyxo_vorbis)
  add_library(calyxo_crypto INTERFACE)
  target_include_directories(calyxo_crypto SYSTEM INTERFACE ${_deps}/include)
  target_link_libraries(calyxo_crypto INTERFACE ${_deps}/lib/libcrypto.a ws2_32 crypt32 bcrypt)
else()
  message(FATAL_ERROR "CALYXO_DEPS_PREFIX is not set: run scripts/setup.sh and pass its cache folder")
endif()

# The Windows libraries the client talks to.
set(CALYXO_WIN_LIBS d3d9 d3dx9_43 dsound dinput8 dxguid wininet ws2_32 imm32 winmm ole32 oleaut32
    uuid shlwapi comdlg32 winspool gdi32 user32 advapi32 shell32 kernel32)

# calyxo_glob_sources(<var> <folder>...) collects the .cpp and .c files directly inside each folder.
function(calyxo_glob_sources out)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# calyxo_glob_tree(<var> <folder>) collects .cpp/.c files in a folder and all its subfolders.
function(calyxo_glob_tree out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# calyxo_program(<name> WIN32 SOURCES ... LIBS ...): a Windows program linked statically.
function(calyxo_program name)
  cmake_parse_arguments(P "WIN32;CONSOLE" "" "SOURCES;LIBS" ${ARGN})
  if(CALYXO_OBJECTS_ONLY)
    add_library(${name} OBJECT ${P_SOURCES})
    target_link_libraries(${name} PRIVATE ${P_LIBS})
    calyxo_check_batches(${name} ${P_SOURCES})
    return()
  endif()
  if(P_WIN32)
    add_executable(${name} WIN32 ${P_SOURCES})
  else()
    add_executable(${name} ${P_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_link_options(${name} PRIVATE ${CALYXO_STATIC_LINK})
endfunction()

# The Windows and Direct3D headers and the standard containers, which most sources read, are
# parsed once into one precompiled header that every library reuses: about half of a library
# file's compile time. It is built by a target of its own (calyxo_pch), compiled with the flags
# and definitions all libraries share, so that one header serves them all; a header per library
# cost about 126 MB of the build folder each. The files that must compile without <windows.h>
# (the no-windows-h lines of cmake/Layers.txt) keep to what they include themselves. The 32-bit
# check build has no precompiled header, so there every file still compiles from its own
# includes alone.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/Layers.txt _calyxo_no_windows_lines REGEX "^no-windows-h ")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/Layers.txt)
set(CALYXO_NO_WINDOWS_H)
foreach(line ${_calyxo_no_windows_lines})
  string(REGEX REPLACE "^no-windows-h +" "" line "${line}")
  string(REPLACE "," ";" entries "${line}")
  foreach(e ${entries})
    string(STRIP "${e}" e)
    # "Folder/" covers the folder and below; "Name.*" and "Name*" the files starting so.
    string(REGEX REPLACE "\\*$" "" e "${e}")
    list(APPEND CALYXO_NO_WINDOWS_H "${PROJECT_SOURCE_DIR}/${e}")
  endforeach()
endforeach()
# calyxo_starts_with_any(<out> <path> <prefix>...): whether the path starts with one of the prefixes.
function(calyxo_starts_with_any out path)
  set(found OFF)
  foreach(prefix ${ARGN})
    string(FIND "${path}" "${prefix}" at)
    if(at EQUAL 0)
      set(found ON)
      break()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

if(NOT CALYXO_OBJECTS_ONLY)
  set(_calyxo_pch_anchor ${CMAKE_BINARY_DIR}/generated/PrecompiledHeaderAnchor.cpp)
  if(NOT EXISTS ${_calyxo_pch_anchor})
    file(WRITE ${_calyxo_pch_anchor} "// The object that carries the libraries' shared precompiled header.\n")
  endif()
  add_library(calyxo_pch STATIC ${_calyxo_pch_anchor})
  set(_calyxo_pch_headers)
  foreach(h windows.h d3d9.h string vector map memory functional algorithm)
    list(APPEND _calyxo_pch_headers "$<$<COMPILE_LANGUAGE:CXX>:<${h}>>")
  endforeach()
  target_precompile_headers(calyxo_pch PRIVATE ${_calyxo_pch_headers})
endif()

# calyxo_library_pch(<name> <source>...): the library reuses the shared precompiled header, but
# for its no-windows-h files.
function(calyxo_library_pch name)
  set(users 0)
  foreach(src ${ARGN})
    get_filename_component(src "${src}" ABSOLUTE)
    calyxo_starts_with_any(skip "${src}" ${CALYXO_NO_WINDOWS_H})
    if(skip)
      set_source_files_properties(${src} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    else()
      math(EXPR users "${users} + 1")
    endif()
  endforeach()
  if(users GREATER 0)
    target_precompile_headers(${name} REUSE_FROM calyxo_pch)
  endif()
endfunction()

# The 32-bit check build compiles each target's files in batches of eight (CMake's unity build):
# it only checks that the code compiles, and a batch reads the Windows headers and the standard
# library once instead of eight times (about a fifth of the work). Files whose file-local names
# (anonymous namespaces, static functions) meet a same-named one of another file of their target
# compile alone: the lines of cmake/CheckBuildAlone.txt. So do the files that must compile without
# <windows.h>, so that no batch neighbour's Windows macros reach them.
if(CALYXO_OBJECTS_ONLY)
  file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/CheckBuildAlone.txt _calyxo_alone_lines REGEX "^[^#]")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/CheckBuildAlone.txt)
  set(CALYXO_CHECK_ALONE)
  foreach(line ${_calyxo_alone_lines})
    string(STRIP "${line}" line)
    list(APPEND CALYXO_CHECK_ALONE "${PROJECT_SOURCE_DIR}/${line}")
  endforeach()
endif()
function(calyxo_check_batches name)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  foreach(src ${ARGN})
    get_filename_component(src "${src}" ABSOLUTE)
    calyxo_starts_with_any(alone_by_header "${src}" ${CALYXO_NO_WINDOWS_H})
    if(alone_by_header OR src IN_LIST CALYXO_CHECK_ALONE)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# calyxo_library(<name> [OWN_PCH] SOURCES ... LIBS ...): a static library, or an interface library
# while the folder holds no source yet, so that dependents link either way. The objects-only build
# archives nothing (its objects are empty files). OWN_PCH: the library compiles with flags of its
# own and sets up its precompiled header itself instead of reusing the shared one.
function(calyxo_library name)
  cmake_parse_arguments(L "OWN_PCH" "" "SOURCES;LIBS" ${ARGN})
  if(L_SOURCES AND CALYXO_OBJECTS_ONLY)
    add_library(${name} OBJECT ${L_SOURCES})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    calyxo_check_batches(${name} ${L_SOURCES})
  elseif(L_SOURCES)
    add_library(${name} STATIC ${L_SOURCES})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    if(NOT L_OWN_PCH)
      calyxo_library_pch(${name} ${L_SOURCES})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_LIBS})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# calyxo_shader(<out_var> <source> ...): assembles each shader source with ShaderBuild (under
# Wine) into ${CMAKE_BINARY_DIR}/bin/shaders/<name>.bin and appends the outputs to <out_var>.
function(calyxo_shader out_var)
  set(outs ${${out_var}})
  foreach(src ${ARGN})
    get_filename_component(n ${src} NAME_WE)
    set(o ${CMAKE_BINARY_DIR}/bin/shaders/${n}.bin)
    add_custom_command(OUTPUT ${o}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/shaders
      COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:ShaderBuild> ${src} ${o}
      DEPENDS ShaderBuild ${src}
      COMMENT "Assembling shader ${n}" VERBATIM)
    list(APPEND outs ${o})
  endforeach()
  set(${out_var} ${outs} PARENT_SCOPE)
endfunction()

# calyxo_shader_pack(<out_var> <manifest> ...): packs each shader-file manifest (*.shm) with
# ShaderBuild into ${CMAKE_BINARY_DIR}/bin/shaders/<name>.lhsk; the programs it names are the
# shader sources beside it.
function(calyxo_shader_pack out_var)
  set(outs ${${out_var}})
  foreach(src ${ARGN})
    get_filename_component(n ${src} NAME_WE)
    get_filename_component(dir ${src} DIRECTORY)
    file(GLOB deps ${dir}/*.vsa ${dir}/*.psa)
    set(o ${CMAKE_BINARY_DIR}/bin/shaders/${n}.lhsk)
    add_custom_command(OUTPUT ${o}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/shaders
      COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:ShaderBuild> --pack ${src} ${o}
      DEPENDS ShaderBuild ${src} ${deps}
      COMMENT "Packing shader file ${n}" VERBATIM)
    list(APPEND outs ${o})
  endforeach()
  set(${out_var} ${outs} PARENT_SCOPE)
endfunction()
