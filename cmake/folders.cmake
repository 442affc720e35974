# quorlin_add_folders(dir...): add_subdirectory for each listed folder, one per line at the caller.
# A listed folder without a CMakeLists.txt stops the configuration, so a misspelt or removed
# folder cannot drop its code or its tests without a word.
function(quorlin_add_folders)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt does not exist; "
                          "add the folder or take it off the list in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
    # A build without Qt (a cross build for Windows) makes the library and its tools alone.
    if(NOT QUORLIN_WITH_QT AND NOT dir IN_LIST QUORLIN_QT_FREE_FOLDERS)
      continue()
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()
