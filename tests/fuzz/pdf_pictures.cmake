lantica_fuzz(pdf_pictures_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pdf_pictures_fuzz.cpp
  DEPS lantica_platform_pdf)
# Built as C++17: qpdf's headers do not compile with clang in C++20 mode.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/pdf_pictures_fuzz.cpp PROPERTIES COMPILE_OPTIONS -std=c++17)
