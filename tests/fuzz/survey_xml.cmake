# The XML survey reader over arbitrary bytes: any document must give rows,
# none or a message, never a crash, and never read another file.
find_package(pugixml REQUIRED)
lantica_fuzz(survey_xml_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/survey_xml_fuzz.cpp ${PROJECT_SOURCE_DIR}/src/imports/surveys/visura_xml.cpp
  DEPS lantica_common pugixml::pugixml)
target_include_directories(survey_xml_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/src)
