# The table files (data, index, BLOB) opened and walked after damage.
lantica_fuzz(table_files_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/fuzz/table_files_fuzz.cpp
          ${PROJECT_SOURCE_DIR}/tests/tables/storage/damaged_table_probe.cpp
  DEPS lantica_storage)
if(TARGET table_files_fuzz)
  target_include_directories(table_files_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests/tables/storage)
endif()
