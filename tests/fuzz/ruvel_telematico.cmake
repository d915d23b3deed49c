# The succession program's four tables, one of their files damaged, read
# as the archive's tables are.
lantica_fuzz(ruvel_telematico_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ruvel_telematico_fuzz.cpp
          ${PROJECT_SOURCE_DIR}/tests/imports/ruvel_fixture.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/ruvel_telematico.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/ruvel_tabelle.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/ruvel_immobili.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/tipologia_categoria.cpp
  DEPS lantica_calc lantica_practice lantica_common lantica_tables_components
       lantica_platform_archive)
if(TARGET ruvel_telematico_fuzz)
  target_compile_definitions(ruvel_telematico_fuzz PRIVATE LANTICA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_include_directories(ruvel_telematico_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests/imports
    ${PROJECT_SOURCE_DIR}/tests/tables/cursor)
endif()
