# The browser build's libraries, as the targets the desktop build gets from
# pkg-config and find_package: Box2D, SDL2, ImGui and stb built for wasm by
# scripts/install-web-deps into build/web-deps/prefix, which also links the
# header-only libraries from /usr/include one folder at a time.
set(WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "The wasm libraries")
if(NOT EXISTS "${WEB_PREFIX}/lib/libimgui.a")
  message(FATAL_ERROR "No wasm libraries in ${WEB_PREFIX}: run scripts/install-web-deps")
endif()

function(web_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  set(libs "")
  foreach(lib IN LISTS ARG_LIBS)
    list(APPEND libs "${WEB_PREFIX}/lib/${lib}")
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${libs}"
    INTERFACE_COMPILE_OPTIONS "${ARG_OPTIONS}")
endfunction()

web_library(PkgConfig::BOX2D LIBS libbox2d.a INCLUDES "${WEB_PREFIX}/include")
web_library(PkgConfig::SDL2 LIBS libSDL2.a INCLUDES "${WEB_PREFIX}/include/SDL2")
web_library(PkgConfig::IMGUI LIBS libimgui.a libstb.a
            INCLUDES "${WEB_PREFIX}/include/imgui;${WEB_PREFIX}/include/stb")
# WebGL 2 comes with the toolchain.
add_library(OpenGL::GL INTERFACE IMPORTED)
web_library(nlohmann_json::nlohmann_json INCLUDES "${WEB_PREFIX}/include")
web_library(glm::glm INCLUDES "${WEB_PREFIX}/include")

# What libc++ 13 and musl lack (<coroutine>, float from_chars/to_chars,
# renameat2), put in for every source of ours; exceptions are JS-emulated.
set(WEB_COMPAT "${CMAKE_SOURCE_DIR}/src/platform/web/compat")
# Clang 14 finds coroutines under std::experimental only, and says so.
add_compile_options("SHELL:-include ${WEB_COMPAT}/WebCompat.h" -fexceptions
                    -Wno-deprecated-experimental-coroutine)
include_directories(BEFORE SYSTEM "${WEB_COMPAT}")
add_link_options(-fexceptions)
