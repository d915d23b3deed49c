# The succession program's fixed-column text over arbitrary bytes.
lantica_fuzz(ruvel_modello4_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ruvel_modello4_fuzz.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/ruvel_modello4.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/ruvel_tabelle.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/ruvel_immobili.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/tipologia_categoria.cpp
  DEPS lantica_calc lantica_practice lantica_common)
if(TARGET ruvel_modello4_fuzz)
  target_compile_definitions(ruvel_modello4_fuzz PRIVATE LANTICA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
