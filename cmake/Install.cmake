# How the program is installed (GNUInstallDirs) and packaged as a .deb (CPack).
# Everything lies where it lies in the build tree: bin/ for the executable, the
# private library folder (lib/<triplet>/salary) for our shared libraries, and its
# forms/ and vor/ for the plug-ins. Libraries find each other by $ORIGIN RUNPATHs and
# the program finds its plug-ins from its own path, so an unpacked package runs
# where it lies and nothing is looked up in the source or build tree.

file(RELATIVE_PATH salary_plugin_dir_from_bin ${SALARY_BIN_DIR} ${SALARY_LIB_DIR})
target_compile_definitions(host PRIVATE SALARY_PLUGIN_DIR_FROM_BIN="${salary_plugin_dir_from_bin}")
target_compile_definitions(salary PRIVATE SALARY_PLUGIN_DIR_FROM_BIN="${salary_plugin_dir_from_bin}")

# Every target of the program's own folders (not tests/ or bench/).
function(salary_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    salary_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

get_property(salary_top_dirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
foreach(dir IN LISTS salary_top_dirs)
  if(dir MATCHES "/(tests|bench)$")
    continue()
  endif()
  salary_collect_targets(${dir} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(SHARED|MODULE)_LIBRARY$")
      continue()
    endif()
    # A plug-in goes to the folder it is built in, everything else to the private
    # library folder.
    get_target_property(built_in ${target} LIBRARY_OUTPUT_DIRECTORY)
    if(built_in)
      file(RELATIVE_PATH destination ${CMAKE_BINARY_DIR} ${built_in})
    else()
      set(destination ${SALARY_PRIVATE_LIBDIR})
    endif()
    file(RELATIVE_PATH to_private /${destination} /${SALARY_PRIVATE_LIBDIR})
    string(REGEX REPLACE "(.+[^/])/*$" "/\\1" to_private "${to_private}")
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN${to_private}")
    # Shared objects are read, not run: no executable bits.
    install(TARGETS ${target} LIBRARY DESTINATION ${destination}
      PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endforeach()
endforeach()

set_target_properties(salary PROPERTIES INSTALL_RPATH "$ORIGIN/${salary_plugin_dir_from_bin}")
install(TARGETS salary RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(SALARY_SUMMARY "pay grades, salary history and fiscal-year pay of an office's staff")
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${generated})

# The man page is made from the program's --help, so the two never disagree.
option(SALARY_PACKAGE "Building the package: the man page is required" OFF)
if(SALARY_PACKAGE)
  find_program(HELP2MAN help2man REQUIRED)
else()
  find_program(HELP2MAN help2man)
endif()
if(HELP2MAN)
  add_custom_command(OUTPUT ${generated}/salary.1.gz
    COMMAND ${HELP2MAN} --no-info --section=1 --version-string=${PROJECT_VERSION}
            --name=${SALARY_SUMMARY} --include=${packaging}/salary.h2m --output=${generated}/salary.1
            $<TARGET_FILE:salary>
    # help2man knows no "Exit status" heading: the one --help has becomes the section.
    COMMAND sed -i "s/^\\.SS \"Exit status:\"$/.SH \"EXIT STATUS\"/" ${generated}/salary.1
    COMMAND gzip -9nf ${generated}/salary.1
    DEPENDS salary ${packaging}/salary.h2m
    COMMENT "Writing the man page salary(1) from salary --help"
    VERBATIM)
  add_custom_target(salary_man_page ALL DEPENDS ${generated}/salary.1.gz)
  install(FILES ${generated}/salary.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: no man page (scripts/install-deps.sh installs it)")
endif()

# The bash completion is made from --help too: the commands, their options and words.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_custom_command(OUTPUT ${generated}/salary.bash-completion
    COMMAND ${Python3_EXECUTABLE} ${packaging}/make_completion.py $<TARGET_FILE:salary> ${generated}/salary.bash-completion
    DEPENDS salary ${packaging}/make_completion.py
    COMMENT "Writing the bash completion from salary --help"
    VERBATIM)
  add_custom_target(salary_completion ALL DEPENDS ${generated}/salary.bash-completion)
  install(FILES ${generated}/salary.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME salary)
elseif(SALARY_PACKAGE)
  message(FATAL_ERROR "python3 is needed to make the bash completion (scripts/install-deps.sh installs it)")
endif()

# The changelog's newest entry must name the version being built.
file(STRINGS ${packaging}/changelog salary_changelog_top LIMIT_COUNT 1)
if(NOT salary_changelog_top MATCHES "^salary \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog has no entry for version ${PROJECT_VERSION} on top.")
endif()
add_custom_command(OUTPUT ${generated}/changelog.gz
  COMMAND gzip -9nc ${packaging}/changelog > ${generated}/changelog.gz
  DEPENDS ${packaging}/changelog
  VERBATIM)
# The README's sections on setting up an office, for the users of an installed program.
add_custom_command(OUTPUT ${generated}/office-setup.md
  COMMAND ${CMAKE_COMMAND} -DREADME=${PROJECT_SOURCE_DIR}/README.md -DOUTPUT=${generated}/office-setup.md
          -P ${CMAKE_CURRENT_LIST_DIR}/office_setup_doc.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_LIST_DIR}/office_setup_doc.cmake
  VERBATIM)
add_custom_target(salary_docs ALL DEPENDS ${generated}/changelog.gz ${generated}/office-setup.md)
install(FILES ${packaging}/copyright ${generated}/changelog.gz ${generated}/office-setup.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The desktop's menu entry.
install(FILES ${packaging}/salary.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/salary.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# What software centres show of the program.
install(FILES ${packaging}/salary.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  RENAME example.c_seed_0fa64f84.salary.metainfo.xml)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME salary)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${SALARY_SUMMARY})
set(CPACK_PACKAGE_DESCRIPTION [[
Keeps each employee's pay grade, position, personal data and dated salary
history, and computes what a fiscal year (October 1 to September 30, workdays
Monday to Friday) has cost. The viewing form SALARY shows the records; users
granted the update right change them in the maintenance form PAYDESK.
.
The records are kept in an SQLite file or on a PostgreSQL server. Batch
commands recompute every result, import and export Paradox and CSV tables,
and grant the update right. Reports and the tables are also written as
spreadsheet files (.xlsx).]])
set(CPACK_PACKAGE_CONTACT "Seed 0fa64f84 maintainers <maintainers@users.noreply.c-seed-0fa64f84.example>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps adds the libraries the program and its parts link: Qt, pxlib,
# libxlsxwriter (libxlsxwriter4) among them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the SQLite driver for every
# store, the PostgreSQL driver for an office's server, the fonts the forms are drawn in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
