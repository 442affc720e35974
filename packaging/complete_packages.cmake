# What CPack cannot write, written into the packages after it has made them
# (CPACK_POST_BUILD_SCRIPTS):
# - the -dbgsym packages made Debian's kind: each one's documents are its package's (a link, as
#   debhelper makes it), and its md5sums name its own files (CPack lists them by the paths of its
#   staging folder);
# - Multi-Arch: same for the packages named in CPACK_QUORLIN_MULTIARCH_SAME (and their -dbgsym):
#   the library's, co-installable for several architectures, as their shared files are the same
#   bytes on each and the rest lies below the triplet's folder.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "/([^/_]+)_[^/]*\\.d?deb$")
    continue()
  endif()
  set(name ${CMAKE_MATCH_1})
  string(REGEX REPLACE "-dbgsym$" "" of ${name})
  set(dbgsym FALSE)
  if(package MATCHES "\\.ddeb$" AND NOT of STREQUAL name)
    set(dbgsym TRUE)
  endif()
  set(multiarch FALSE)
  if(of IN_LIST CPACK_QUORLIN_MULTIARCH_SAME)
    set(multiarch TRUE)
  endif()
  if(NOT dbgsym AND NOT multiarch)
    continue()
  endif()

  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb -R ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  if(dbgsym)
    file(MAKE_DIRECTORY ${tree}/usr/share/doc)
    file(CREATE_LINK ${of} ${tree}/usr/share/doc/${name} SYMBOLIC)
    file(GLOB_RECURSE files RELATIVE ${tree} LIST_DIRECTORIES false ${tree}/usr/lib/*)
    list(SORT files)
    set(sums "")
    foreach(f IN LISTS files)
      file(MD5 ${tree}/${f} md5)
      string(APPEND sums "${md5}  ${f}\n")
    endforeach()
    file(WRITE ${tree}/DEBIAN/md5sums "${sums}")
  endif()
  if(multiarch)
    file(READ ${tree}/DEBIAN/control control)
    string(REGEX REPLACE "\nMulti-Arch: [^\n]*" "" control "${control}")
    string(REPLACE "\nPackage: " "\nMulti-Arch: same\nPackage: " control "${control}")
    file(WRITE ${tree}/DEBIAN/control "${control}")
  endif()
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build ${tree} ${package}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
