# The browser build's libraries, as the same targets the native build finds, so the engine's
# and the game's CMake files need no second set of names.
#
# SDL2, SDL2_ttf, freetype, libpng and zlib are WebAssembly builds of Debian's sources, made by
# scripts/build_web_deps.sh into NB_WEB_DEPS. GLM, stb and fmt are header-only
# (fmt in its header-only mode): Debian's own headers, reached through a folder that links to them
# alone, so no other header of the machine's C library reaches the WebAssembly compiler.

set(NB_WEB_DEPS "" CACHE PATH "The web libraries' folder (scripts/build_web_deps.sh prints it)")
if(NOT EXISTS "${NB_WEB_DEPS}/.done")
    message(FATAL_ERROR "NB_WEB_DEPS (\"${NB_WEB_DEPS}\") is not a finished folder of "
                        "scripts/build_web_deps.sh; ./play --web and ./test --web set it")
endif()

set(nb_host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${nb_host_headers})
foreach(dir glm fmt stb)
    if(NOT EXISTS /usr/include/${dir})
        message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup.sh")
    endif()
    file(CREATE_LINK /usr/include/${dir} ${nb_host_headers}/${dir} SYMBOLIC)
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm INTERFACE ${nb_host_headers})
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt INTERFACE ${nb_host_headers})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY=1)

# Images are read headless too (engine/image): PNG through libpng, BMP through stb_image; the
# long sound loops are Ogg Vorbis, decoded by stb_vorbis (engine/audio).
set(lib ${NB_WEB_DEPS}/lib)
add_library(PNG::PNG INTERFACE IMPORTED)
target_include_directories(PNG::PNG INTERFACE ${NB_WEB_DEPS}/include)
target_link_libraries(PNG::PNG INTERFACE ${lib}/libpng16.a ${lib}/libz.a)
add_library(nb_web_stb STATIC ${CMAKE_CURRENT_LIST_DIR}/stb_image.cpp
            ${CMAKE_CURRENT_LIST_DIR}/stb_vorbis.cpp)
target_include_directories(nb_web_stb SYSTEM PUBLIC ${nb_host_headers}/stb)
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_link_libraries(PkgConfig::STB INTERFACE nb_web_stb)

if(NB_WINDOW)
    add_library(SDL2::SDL2 INTERFACE IMPORTED)
    target_include_directories(SDL2::SDL2 INTERFACE ${NB_WEB_DEPS}/include/SDL2)
    target_link_libraries(SDL2::SDL2 INTERFACE ${lib}/libSDL2.a)
    add_library(PkgConfig::SDL2_TTF INTERFACE IMPORTED)
    target_link_libraries(PkgConfig::SDL2_TTF INTERFACE ${lib}/libSDL2_ttf.a ${lib}/libfreetype.a
                          ${lib}/libz.a SDL2::SDL2)
    # OpenGL ES 3 is WebGL2, which emscripten's own GL library provides.
    add_library(PkgConfig::GLES INTERFACE IMPORTED)
    target_link_options(PkgConfig::GLES INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
endif()
