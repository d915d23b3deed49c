# The reader of a survey's owners over arbitrary text runs: any page text
# must give people or none, never a crash.
lantica_fuzz(survey_owners_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/survey_owners_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/imports/surveys/righe_soggetti.cpp ${PROJECT_SOURCE_DIR}/src/imports/surveys/righe_visura.cpp
  DEPS lantica_common)
