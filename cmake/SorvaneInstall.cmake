# What "cmake --install" puts under the prefix: every program and shared library the project
# builds, found by walking the source folders, so targets added later are installed without a
# rule of their own; tests are never installed. Folders that install other files (catalogs,
# manual pages, completion, the desktop item) keep their own install() rules; the service writes
# its systemd unit when it is registered. Included once, at the end of the top-level
# CMakeLists.txt, when every target exists.
include(GNUInstallDirs)

# The project's own libraries are private to its programs: a folder of their own, reached through
# the programs' RPATH (and the libraries' own, for the libraries they load in turn).
set(SORVANE_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/sorvane)
file(RELATIVE_PATH _sorvane_lib_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${SORVANE_INSTALL_LIBDIR})

# The version programs print for --version.
foreach(_program IN ITEMS sorvane SVCmd)
  if(TARGET ${_program})
    target_compile_definitions(${_program} PRIVATE SORVANE_VERSION="${PROJECT_VERSION}")
  endif()
endforeach()

# Every target defined in `dir` and the folders below it, but not in tests/.
function(sorvane_collect_targets dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_sub})
    if(_rel MATCHES "^tests(/|$)")
      continue()
    endif()
    sorvane_collect_targets(${_sub} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

sorvane_collect_targets(${PROJECT_SOURCE_DIR} _sorvane_targets)
foreach(_target IN LISTS _sorvane_targets)
  get_target_property(_type ${_target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    set_target_properties(${_target} PROPERTIES INSTALL_RPATH "$ORIGIN/${_sorvane_lib_from_bin}")
    install(TARGETS ${_target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  elseif(_type STREQUAL "SHARED_LIBRARY" OR _type STREQUAL "MODULE_LIBRARY")
    set_target_properties(${_target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${_target} LIBRARY DESTINATION ${SORVANE_INSTALL_LIBDIR})
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/SorvanePackage.cmake)
