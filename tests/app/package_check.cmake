# Builds the Debian package of the build tree BINARY_DIR, unpacks it into a
# scratch root and checks that it holds what the desktop needs to start the
# program and to open its documents with it.
if(NOT BINARY_DIR OR NOT SCRATCH)
  message(FATAL_ERROR "BINARY_DIR and SCRATCH are required")
endif()
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/out ${SCRATCH}/root)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# expect(<what failed> <condition>...)
function(expect text)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${text}")
  endif()
endfunction()

# True when `text` holds the line `line` whole.
function(expect_line text line)
  string(FIND "\n${text}\n" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no line \"${line}\" in:\n${text}")
  endif()
endfunction()

run(cpack -G DEB --config ${BINARY_DIR}/CPackConfig.cmake -B ${SCRATCH}/out)
file(GLOB debs ${SCRATCH}/out/*.deb)
list(LENGTH debs count)
expect("one .deb expected, found: ${debs}" count EQUAL 1)
run(dpkg-deb -f ${debs} Package Depends)
expect("package name: ${run_output}" run_output MATCHES "Package: lantica")
expect("the Qt libraries are dependencies: ${run_output}" run_output MATCHES "libqt6widgets6")
# The browser engine comes with the OMI browser's plugin, not the program.
expect("the browser engine is a dependency: ${run_output}" run_output MATCHES "libqt6webenginewidgets6")
run(dpkg-deb -x ${debs} ${SCRATCH}/root)
set(usr ${SCRATCH}/root/usr)

# The program, reached from bin/, with its guide beside it.
expect("bin/lantica is not a link" IS_SYMLINK ${usr}/bin/lantica)
file(REAL_PATH ${usr}/bin/lantica program)
expect("bin/lantica leads to ${program}" program STREQUAL ${usr}/lib/lantica/lantica)
execute_process(COMMAND test -x ${program} RESULT_VARIABLE not_executable)
expect("the program is not executable" not_executable EQUAL 0)
expect("no OMI browser plugin beside the program"
  EXISTS ${usr}/lib/lantica/plugins/liblantica_omi_browser.so)
file(READ ${usr}/lib/lantica/help.html guide)
expect("the guide is missing" guide MATCHES "Le pagine della pratica")
# The resources the first start copies, where it looks for them.
file(GLOB tables ${usr}/share/lantica/resources/system/*.CDS)
expect("no settings tables under share/lantica/resources/system" tables)
expect("the guide is also among the resources" NOT EXISTS ${usr}/share/lantica/resources/help)

# The menu entry, its icon, and the documents handed to the program.
file(READ ${usr}/share/applications/lantica.desktop entry)
expect_line("${entry}" "Exec=lantica %f")
expect_line("${entry}" "Icon=lantica")
expect_line("${entry}" "MimeType=application/x-lantica-qv1;")
foreach(side 48 256)
  expect("no ${side} icon" EXISTS ${usr}/share/icons/hicolor/${side}x${side}/apps/lantica.png)
endforeach()

# The MIME database built from the package alone tells a practice by its
# extension, whatever its case.
run(update-mime-database ${usr}/share/mime)
file(WRITE ${SCRATCH}/Vendita.QV1 "PK\\003\\004")
file(WRITE ${SCRATCH}/vendita.qv1 "PK\\003\\004")
file(WRITE ${SCRATCH}/Vendita.Qv1 "PK\\003\\004")
foreach(document Vendita.QV1 vendita.qv1 Vendita.Qv1)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_DIRS=${usr}/share XDG_DATA_HOME=${SCRATCH}/home
                  gio info -a standard::content-type ${SCRATCH}/${document}
                  OUTPUT_VARIABLE info RESULT_VARIABLE rc)
  expect("${document}: ${info}" info MATCHES "application/x-lantica-qv1")
endforeach()
# The file manager's choice of program for a practice: the desktop only
# offers entries whose program is on the PATH.
run(desktop-file-validate ${usr}/share/applications/lantica.desktop)
run(update-desktop-database ${usr}/share/applications)
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${usr}/bin:$ENV{PATH}"
                XDG_DATA_DIRS=${usr}/share XDG_DATA_HOME=${SCRATCH}/home
                gio mime application/x-lantica-qv1 OUTPUT_VARIABLE handlers)
expect("no program for the practices: ${handlers}"
       handlers MATCHES "Default application for [^\n]*application/x-lantica-qv1[^\n]*: lantica.desktop")
file(REMOVE_RECURSE ${SCRATCH})
