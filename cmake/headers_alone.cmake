# Every header compiles alone: each gets a source file of its own that
# includes it and nothing else, built with the tree, so that a header which
# leans on what its includers happened to include before it fails the build
# where it is written, not in the next file that includes it first.
# Included at the end of the top CMakeLists.txt, once every target is known.
set(DOTMENU_HEADER_FOLDERS dotmenu browser console text check bench fuzz)
set(DOTMENU_HEADER_LIBRARIES dotmenu_browser dotmenu_console dotmenu_text dotmenu_release)
if(TARGET dotmenu_vterm)
  list(APPEND DOTMENU_HEADER_FOLDERS screen html)
  list(APPEND DOTMENU_HEADER_LIBRARIES dotmenu_vterm)
endif()
if(TARGET GTest::gtest)
  list(APPEND DOTMENU_HEADER_FOLDERS tests/support tests/pty)
  list(APPEND DOTMENU_HEADER_LIBRARIES GTest::gtest)
endif()
if(DOTMENU_LSP_BUILT)
  list(APPEND DOTMENU_HEADER_FOLDERS lsp)
  list(APPEND DOTMENU_HEADER_LIBRARIES nlohmann_json::nlohmann_json)
  if(TARGET GTest::gtest)
    list(APPEND DOTMENU_HEADER_FOLDERS tests/lsp)
  endif()
endif()

set(DOTMENU_HEADER_SOURCES "")
foreach(folder ${DOTMENU_HEADER_FOLDERS})
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  foreach(header ${headers})
    string(REGEX REPLACE "^\\./" "" header ${header})
    string(REGEX REPLACE "[/.]" "_" name ${header})
    set(source ${PROJECT_BINARY_DIR}/headers_alone/${name}.cc)
    # Written only when its text changes, so that a new configure rebuilds nothing.
    file(WRITE ${source}.new "#include \"${header}\"\n")
    configure_file(${source}.new ${source} COPYONLY)
    list(APPEND DOTMENU_HEADER_SOURCES ${source})
  endforeach()
endforeach()

add_library(dotmenu_headers_alone OBJECT ${DOTMENU_HEADER_SOURCES})
target_include_directories(dotmenu_headers_alone PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
foreach(library ${DOTMENU_HEADER_LIBRARIES})
  target_include_directories(dotmenu_headers_alone PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
endforeach()
