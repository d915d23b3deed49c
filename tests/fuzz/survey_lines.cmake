# The survey reader over arbitrary text runs: any page text must give rows
# or none, never a crash. The reader is one source on the common routines.
lantica_fuzz(survey_lines_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/survey_lines_fuzz.cpp ${PROJECT_SOURCE_DIR}/src/imports/surveys/righe_visura.cpp
  DEPS lantica_common)
