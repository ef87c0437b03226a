# The unit tests cross-built for Windows, run through the emulator (wine)
# that the toolchain file names. GoogleTest is built from its sources here,
# since no Windows build of it is packaged. The tests that start the built
# programs through POSIX pipes or fork (and the terminal console's own) are
# left out: the Linux tree runs those against dotmenu.exe instead.
set(DOTMENU_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for the cross-built tests")
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
# GoogleTest's own code is not held to this project's warnings.
add_subdirectory(${DOTMENU_GTEST_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(target gtest gtest_main)
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS -w)
endforeach()

file(GLOB TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
foreach(posix_only e2e_test.cc bad_input_test.cc terminal_test.cc terminal_screen_test.cc check_test.cc docs_test.cc
                   completion_test.cc release_test.cc)
  list(REMOVE_ITEM TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${posix_only})
endforeach()
add_executable(dotmenu_tests ${TEST_SOURCES})
target_link_libraries(dotmenu_tests PRIVATE dotmenu_test_support gtest gtest_main)
target_link_options(dotmenu_tests PRIVATE -static)
target_compile_definitions(dotmenu_tests PRIVATE DOTMENU_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# One wine start for the whole binary: a start per test would cost more
# than all the tests together.
add_test(NAME WindowsUnitTests COMMAND dotmenu_tests)
