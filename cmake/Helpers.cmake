# tb_library(<target> DIRS <dir>... [DEPS <lib>...])
# One static library from every .cpp under the given source folders.
# Folders are globbed so that adding a class means adding its two files.
function(tb_library target)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    # A folder with headers only (or not written yet) still makes a library,
    # so that users can link it and add properties to it.
    set(empty "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
    if(NOT EXISTS "${empty}")
      file(WRITE "${empty}" "// headers only\n")
    endif()
    set(sources "${empty}")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/src/platform" at)
  if(at EQUAL 0)
    set_property(GLOBAL APPEND PROPERTY TB_PLATFORM_LIBS ${target})
  endif()
endfunction()

# tb_test(<target> DIR <dir> [DEPS <lib>...])
# One GoogleTest executable from every .cpp directly in <dir>; each test is
# registered with ctest on its own.
function(tb_test target)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    TILLBROOK_ASSET_DIR="${TILLBROOK_ASSET_DIR}"
    TILLBROOK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(props ENVIRONMENT "TILLBROOK_ASSET_DIR=${TILLBROOK_ASSET_DIR}")
  # Suites that open an offscreen GL context.
  if(TILLBROOK_SANITIZE AND ARG_DIR MATCHES "(platform/(render|models|window)|core/layout|ui|effects/picture)$")
    # Mesa's software GL driver leaks a little and is unloaded before the
    # leak report, so its leaks cannot be suppressed by name: these suites
    # run with leak detection off (address and UB checks stay on).
    list(APPEND props ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=set:detect_leaks=0:abort_on_error=1")
  endif()
  include(GoogleTest)
  # Suites named Gallery* draw pictures for people to look at and check
  # little: they carry the label "gallery", which the default test preset
  # leaves out and the "gallery" preset runs.
  set(has_gallery FALSE)
  foreach(src ${sources})
    file(STRINGS "${src}" gallery REGEX "^TEST(_F|_P)?\\(Gallery")
    if(gallery)
      set(has_gallery TRUE)
    endif()
  endforeach()
  if(has_gallery)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "-Gallery*" PROPERTIES ${props})
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "Gallery*" PROPERTIES ${props} LABELS gallery)
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
  endif()
endfunction()
