# The succession program's four tables, one of their files damaged, read
# as the archive's tables are. As for the text reader, the pieces of the
# practice library it needs are compiled in.
lantica_fuzz(ruvel_telematico_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ruvel_telematico_fuzz.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ruvel_valore_fuzz.cpp
          ${PROJECT_SOURCE_DIR}/tests/imports/ruvel_fixture.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/successions/ruvel_telematico.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/successions/ruvel_tabelle.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/successions/ruvel_immobili.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/cadastre/tipologia_categoria.cpp
          ${PROJECT_SOURCE_DIR}/src/practice/shares/quote.cpp
          ${PROJECT_SOURCE_DIR}/src/practice/document/cartelle_lavoro.cpp
  DEPS lantica_common lantica_tables_components lantica_platform_archive
       lantica_platform_system)
if(TARGET ruvel_telematico_fuzz)
  target_include_directories(ruvel_telematico_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests/imports
    ${PROJECT_SOURCE_DIR}/tests/tables/cursor)
endif()
