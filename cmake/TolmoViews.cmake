# Windows: Qt 6 Widgets, linked only by the Views targets. A module with views keeps its widgets in its
# Views/ folder and declares, beside its Qt-free library:
#     tolmo_views(TolmoXViews DEPENDS TolmoX TolmoCommonViews)
# Its widget tests are a suite declared with VIEWS (Tests/TolmoXViewTests/CMakeLists.txt):
#     tolmo_test_suite(TolmoXViewTests VIEWS DEPENDS TolmoXViews)
# which runs them offscreen inside a QApplication; its pictures are a file of surfaces in
# Tests/TolmoScreenshots (see Surfaces.h there).
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets Svg DBus Test)

# tolmo_views(NAME [DEPENDS targets...]): a static library of every .cpp under Views/, with moc.
function(tolmo_views name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Views/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/Views/*.h)
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Sources)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} Qt6::Widgets)
endfunction()

# The icons' artwork: the Lucide drawings that the icon and symbol tables name, embedded as the resource
# set "lucide" (":/lucide/NAME.svg"). scripts/setup installs the pinned lucide-static; a drawing the
# tables name but the set lacks stops the build.
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/lucide-static.version TOLMO_LUCIDE_VERSION LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/lucide-static.version)
if(DEFINED ENV{XDG_CACHE_HOME})
  set(tolmo_cache_home $ENV{XDG_CACHE_HOME})
else()
  set(tolmo_cache_home $ENV{HOME}/.cache)
endif()
set(TOLMO_LUCIDE_FOLDER "" CACHE PATH "The icons folder of a lucide-static other than the one scripts/setup installs")
if(TOLMO_LUCIDE_FOLDER)
  set(tolmo_lucide_icons ${TOLMO_LUCIDE_FOLDER})
else()
  set(tolmo_lucide_icons
      ${tolmo_cache_home}/tolmo/lucide-static-${TOLMO_LUCIDE_VERSION}/node_modules/lucide-static/icons)
endif()
if(NOT EXISTS ${tolmo_lucide_icons}/inbox.svg)
  message(FATAL_ERROR "lucide-static ${TOLMO_LUCIDE_VERSION} is not installed in ${tolmo_lucide_icons}: run scripts/setup")
endif()

# tolmo_icon_artwork(TARGET LISTER): LISTER is a program that writes the resource list of the drawings
# it names; its output is compiled by rcc into TARGET.
function(tolmo_icon_artwork target lister)
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/lucide.qrc)
  set(cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_lucide.cpp)
  add_custom_command(OUTPUT ${qrc}
    COMMAND ${lister} ${tolmo_lucide_icons} ${qrc}
    DEPENDS ${lister}
    COMMENT "Listing the icons' artwork")
  add_custom_command(OUTPUT ${cpp}
    COMMAND Qt6::rcc --name lucide --output ${cpp} ${qrc}
    DEPENDS ${qrc}
    COMMENT "Embedding the icons' artwork")
  target_sources(${target} PRIVATE ${cpp})
endfunction()
