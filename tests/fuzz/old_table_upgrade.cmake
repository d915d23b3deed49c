# A table of an older format version, damaged, then upgraded.
lantica_fuzz(old_table_upgrade_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/fuzz/old_table_upgrade_fuzz.cpp
  DEPS lantica_cursor)
target_include_directories(old_table_upgrade_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests/tables/cursor)
