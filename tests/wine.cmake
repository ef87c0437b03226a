# The pipe-driven end-to-end, bad-input and terminal-program tests once
# more, against the Windows build (make windows) run through wine: the same
# cases, the same bytes and status, but for those that only POSIX has. They
# are not CTest tests of this tree, since they need the Windows tree and a
# wine prefix; scripts/check-windows.sh runs them. Only the normal tree builds
# them: under the sanitizers they would check the harness, not the program.
if(DOTMENU_SANITIZE OR DOTMENU_FUZZ)
  return()
endif()
set(DOTMENU_WINDOWS_BUILD ${PROJECT_SOURCE_DIR}/build-windows CACHE PATH "The tree of make windows, whose programs the wine tests run")
find_program(DOTMENU_WINE_PROGRAM NAMES wine64 wine PATHS /usr/lib/wine)
foreach(program dotmenu dotmenu-check dotmenu-api)
  set(DOTMENU_EXE ${DOTMENU_WINDOWS_BUILD}/${program}.exe)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/wine-program.sh.in ${PROJECT_BINARY_DIR}/wine/${program} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
# wine_end.cc is not named *_test.cc: it concerns the Windows build alone,
# and neither tree's unit tests take it in.
# The support sources are built here once more, so that the runs of the
# program start the wine wrapper.
file(GLOB WINE_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cc)
add_executable(dotmenu_wine_tests e2e_test.cc bad_input_test.cc terminal_test.cc wine_end.cc ${WINE_TEST_SUPPORT})
target_include_directories(dotmenu_wine_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(dotmenu_wine_tests PRIVATE dotmenu_browser dotmenu_console dotmenu_release GTest::gtest GTest::gtest_main)
target_compile_definitions(dotmenu_wine_tests PRIVATE
  DOTMENU_BINARY="${PROJECT_BINARY_DIR}/wine/dotmenu"
  DOTMENU_CHECK_BINARY="${PROJECT_BINARY_DIR}/wine/dotmenu-check"
  DOTMENU_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  DOTMENU_WINDOWS_PROGRAM=1)
