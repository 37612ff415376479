# The browser build (emcmake cmake -DHR_WEB_PREFIX=...): the same targets the Debian
# packages give the native build, made from the static libraries scripts/bootstrap_web.sh
# builds once into HR_WEB_PREFIX, and from the header-only libraries of the machine.
set(HR_WEB_PREFIX "$ENV{HOME}/.cache/hooprunner-web/prefix" CACHE PATH
    "The third-party libraries built for the browser (scripts/bootstrap_web.sh)")
if(NOT EXISTS ${HR_WEB_PREFIX}/.done)
  message(FATAL_ERROR "No browser libraries in ${HR_WEB_PREFIX}: run scripts/bootstrap_web.sh")
endif()

# -I/usr/include would pull glibc's headers over emscripten's libc: each header-only
# library gets a folder of its own with a link to its headers.
set(hr_web_headers ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${hr_web_headers})
foreach(dir nlohmann glm fmt spdlog)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/bootstrap.sh")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${hr_web_headers}/${dir} SYMBOLIC)
endforeach()
file(MAKE_DIRECTORY ${hr_web_headers}/stb)
foreach(h stb_truetype.h stb_image.h stb_image_write.h stb_rect_pack.h)
  file(CREATE_LINK /usr/include/stb/${h} ${hr_web_headers}/stb/${h} SYMBOLIC)
endforeach()

add_library(hr_web_headers INTERFACE)
target_include_directories(hr_web_headers SYSTEM INTERFACE ${hr_web_headers})

add_library(nlohmann_json::nlohmann_json ALIAS hr_web_headers)
add_library(glm::glm ALIAS hr_web_headers)
add_library(hr_web_fmt INTERFACE)
target_link_libraries(hr_web_fmt INTERFACE hr_web_headers)
target_compile_definitions(hr_web_fmt INTERFACE FMT_HEADER_ONLY SPDLOG_HEADER_ONLY
                                                SPDLOG_FMT_EXTERNAL)
add_library(fmt::fmt ALIAS hr_web_fmt)
add_library(spdlog::spdlog ALIAS hr_web_fmt)

# Debian's libstb carries the implementations; here they are compiled once, in web/.
add_library(hr_web_stb STATIC ${CMAKE_SOURCE_DIR}/web/stb_implementation.c)
target_include_directories(hr_web_stb SYSTEM PUBLIC ${hr_web_headers}/stb)
add_library(PkgConfig::STB ALIAS hr_web_stb)

add_library(hr_web_sdl2 INTERFACE)
target_include_directories(hr_web_sdl2 SYSTEM INTERFACE ${HR_WEB_PREFIX}/include/SDL2
                                                      ${HR_WEB_PREFIX}/include)
target_link_libraries(hr_web_sdl2 INTERFACE ${HR_WEB_PREFIX}/lib/libSDL2.a)
add_library(SDL2::SDL2 ALIAS hr_web_sdl2)

add_library(hr_web_sqlite INTERFACE)
target_include_directories(hr_web_sqlite SYSTEM INTERFACE ${HR_WEB_PREFIX}/include)
target_link_libraries(hr_web_sqlite INTERFACE ${HR_WEB_PREFIX}/lib/libsqlite3.a)
add_library(SQLite::SQLite3 ALIAS hr_web_sqlite)

set(BULLET_INCLUDE_DIRS ${HR_WEB_PREFIX}/include/bullet)
set(BULLET_LIBRARIES ${HR_WEB_PREFIX}/lib/libbullet.a)

# WebGL2 is linked into the program (web/CMakeLists.txt); the renderer needs no library.
add_library(hr_web_gl INTERFACE)
add_library(PkgConfig::EPOXY ALIAS hr_web_gl)

# The engine refuses bad content by catching what the JSON reader and the field codecs
# throw; emscripten would otherwise turn every throw into an abort.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sDISABLE_EXCEPTION_CATCHING=0)

# The C++ library of this emscripten predates <coroutine>: web/include has the shim.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/include)
add_compile_options(-Wno-deprecated-experimental-coroutine)
