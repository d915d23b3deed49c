# The succession program's fixed-column text over arbitrary bytes. The
# practice library does not build with the fuzz preset's compiler, so the
# reader's few pieces of it are compiled in.
lantica_fuzz(ruvel_modello4_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ruvel_modello4_fuzz.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ruvel_valore_fuzz.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/successions/ruvel_modello4.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/successions/ruvel_tabelle.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/successions/ruvel_immobili.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/cadastre/superficie_terreno.cpp
          ${PROJECT_SOURCE_DIR}/src/imports/cadastre/tipologia_categoria.cpp
          ${PROJECT_SOURCE_DIR}/src/practice/shares/quote.cpp
  DEPS lantica_common)
