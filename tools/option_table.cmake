# quorlin_option_table: a command line as one table of options (vantord's and vantor-cli's);
# included by each folder that needs it, made once.
if(NOT TARGET quorlin_option_table)
  add_library(quorlin_option_table STATIC ${CMAKE_CURRENT_LIST_DIR}/option_table.cpp)
  target_include_directories(quorlin_option_table PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
endif()
