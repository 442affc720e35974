# Installs the pinned grammar package into the build folder:
#   cmake -DSOURCE=<this folder> -DDEST=<build folder> -DNPM=<npm> -P install_grammar.cmake
# Nothing is fetched when the installed lock file is the one of the source folder, so the check
# runs offline once installed.
foreach(file package.json package-lock.json)
  file(READ ${SOURCE}/${file} wanted)
  set(have "")
  if(EXISTS ${DEST}/${file})
    file(READ ${DEST}/${file} have)
  endif()
  if(NOT have STREQUAL wanted)
    set(stale TRUE)
  endif()
endforeach()
if(NOT stale AND EXISTS ${DEST}/node_modules/antlr4ts-sql/package.json)
  return()
endif()

file(MAKE_DIRECTORY ${DEST})
file(COPY ${SOURCE}/package.json ${SOURCE}/package-lock.json DESTINATION ${DEST})
execute_process(COMMAND ${NPM} ci --prefer-offline --no-audit --no-fund --no-update-notifier
                WORKING_DIRECTORY ${DEST} RESULT_VARIABLE result TIMEOUT 240)
if(NOT result EQUAL 0)
  file(REMOVE ${DEST}/package-lock.json)   # try again next time
  message(FATAL_ERROR "npm ci of the Oracle grammar failed (${result}); the npm registry must be reachable once")
endif()
