# Document archives from outside: opening and unpacking arbitrary bytes must
# never crash nor write outside the target folder.
lantica_fuzz(zip_reader_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip_reader_fuzz.cpp DEPS lantica_platform_archive)
