# The checks an import runs on an unpacked document before it writes
# anything, over documents whose tables are fuzzed data packets: a damaged
# table gives a message, never a crash.
lantica_fuzz(document_checks_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/document_checks_fuzz.cpp ${PROJECT_SOURCE_DIR}/src/imports/copies/verifica_documento.cpp
  DEPS lantica_platform_data lantica_platform_system)
