# Project-wide compiler settings: warnings everywhere, optional sanitizers.
add_compile_options(-Wall -Wextra)
if(RAVELDA_WERROR)
    add_compile_options(-Werror)
endif()
# GCC 12 raises false -Wrestrict alarms inside std::string at -O3 (GCC bug 105329), so Release
# builds leave that one warning out.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options($<$<CONFIG:Release>:-Wno-restrict>)
endif()
if(RAVELDA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Precompiled headers: the Qt, standard and GoogleTest headers nearly every source includes are
# parsed once per target instead of once per source. RAVELDA_PCH=OFF builds without them (to
# check that every source includes what it uses).
option(RAVELDA_PCH "Precompile the common Qt, standard and GoogleTest headers" ON)
set(RAVELDA_PCH_STD <algorithm> <functional> <memory> <string> <vector>)
set(RAVELDA_PCH_QT ${RAVELDA_PCH_STD} <QString> <QStringList> <QVariant> <QWidget> <QPainter>
    <QImage>)

# ravelda_precompile(TARGET [QT] [GTEST]): the shared headers of a target's sources.
function(ravelda_precompile target)
    cmake_parse_arguments(ARG "QT;GTEST" "" "" ${ARGN})
    if(NOT RAVELDA_PCH)
        return()
    endif()
    set(headers ${RAVELDA_PCH_STD})
    if(ARG_QT)
        set(headers ${RAVELDA_PCH_QT})
    endif()
    if(ARG_GTEST)
        list(APPEND headers <gtest/gtest.h>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# ravelda_add_library(NAME SOURCES... DEPS ...): the library of one folder.
function(ravelda_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# ravelda_folder_library(NAME [QT] DEPS ...): the library of the current folder, made of every
# .cpp in it, so that adding a file needs no edit here.
function(ravelda_folder_library name)
    cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(sources)
        add_library(${name} STATIC ${sources} ${headers})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
        if(ARG_QT)
            set_target_properties(${name} PROPERTIES AUTOMOC ON)
            ravelda_precompile(${name} QT)
        else()
            ravelda_precompile(${name})
        endif()
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()
