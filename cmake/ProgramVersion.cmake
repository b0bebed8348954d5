# salary::version: the program's version from project(VERSION) and the git commit it
# is built from, refreshed at every build.
set(SALARY_VERSION_SOURCE ${CMAKE_BINARY_DIR}/generated/program_version.cpp)
add_custom_target(salary_version_stamp
  COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DOUTPUT=${SALARY_VERSION_SOURCE} -P ${CMAKE_CURRENT_LIST_DIR}/write_program_version.cmake
  BYPRODUCTS ${SALARY_VERSION_SOURCE}
  COMMENT "Stamping the program version"
  VERBATIM)
add_library(salary_version STATIC ${SALARY_VERSION_SOURCE})
add_library(salary::version ALIAS salary_version)
add_dependencies(salary_version salary_version_stamp)
set_target_properties(salary_version PROPERTIES AUTOMOC OFF)
target_include_directories(salary_version PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(salary_version PUBLIC Qt6::Core PRIVATE salary::warnings)
