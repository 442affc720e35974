# The library's build, for this folder and for the builds of tests and harnesses that need the
# library with shortened time limits (transfer/time_limits.h).

# Without exceptions and RTTI the library needs no C++ runtime.
macro(vantor_options_into var)
  set(${var} -fno-exceptions -fno-rtti)
  if(MSVC)
    set(${var})
  endif()
endmacro()

# vantor_add_core(NAME [DEFINITIONS d...]): the protocol and its exchanges as the static NAME,
# which the library links and the tests that feed them hostile replies link directly.
function(vantor_add_core name)
  cmake_parse_arguments(V "" "" "DEFINITIONS" ${ARGN})
  set(dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  vantor_options_into(options)
  add_library(${name} STATIC
    ${dir}/sockets.cpp ${dir}/readiness.cpp ${dir}/protocol.cpp ${dir}/codec.cpp
    ${dir}/connection.cpp ${dir}/diagnostic.cpp ${dir}/closing_exchange.cpp ${dir}/store.cpp
    ${dir}/fetch.cpp ${dir}/remove.cpp)
  if(WIN32)
    target_sources(${name} PRIVATE
      ${dir}/local_file_windows.cpp ${dir}/wide_path.cpp ${dir}/owner_only_security.cpp)
  else()
    target_sources(${name} PRIVATE ${dir}/local_file_posix.cpp)
  endif()
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${name} PRIVATE ${options})
  if(V_DEFINITIONS)
    target_compile_definitions(${name} PUBLIC ${V_DEFINITIONS})
  endif()
  target_include_directories(${name} PUBLIC ${dir}/..)
  if(WIN32)
    target_link_libraries(${name} PUBLIC ws2_32)
  endif()
endfunction()

# vantor_add_library(NAME [DEFINITIONS d...]): the shared library NAME over its own core NAME_core.
function(vantor_add_library name)
  vantor_add_core(${name}_core ${ARGN})
  set(dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  vantor_options_into(options)
  add_library(${name} SHARED
    ${dir}/put_file.cpp ${dir}/get_file.cpp ${dir}/delete_file.cpp ${dir}/dll_main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_core)
  target_include_directories(${name} PUBLIC ${dir}/..)
  target_compile_definitions(${name} PRIVATE VANTOR_BUILDING)
  target_compile_options(${name} PRIVATE ${options})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON PREFIX "lib")
  if(WIN32)
    set_target_properties(${name} PROPERTIES PREFIX "")
    if(MINGW)
      # No Windows machine has the compiler's runtime DLLs: link them in, so the DLL imports
      # system libraries alone.
      target_link_options(${name} PRIVATE -static-libgcc -static-libstdc++)
    endif()
  elseif(NOT APPLE)
    # libvantor.so.1 by its SONAME; the version follows the project's.
    set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION 1)
    # Only the three operations are visible, and no C++ runtime is pulled in.
    target_link_options(${name} PRIVATE
      -Wl,--version-script=${dir}/exports.map -Wl,--as-needed -Wl,-z,defs)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${dir}/exports.map)
  endif()
endfunction()
