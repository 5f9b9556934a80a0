# Installs the build into a scratch folder, as a package build would with
# DESTDIR, and checks that everything a desktop install needs is there.
# Arguments: BUILD_DIR, STAGE, VERSION.
file(REMOVE_RECURSE ${STAGE})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
          ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The install failed:\n${output}")
endif()

set(expected
  usr/bin/orvexa-interface
  usr/bin/orvexa-interface-demo
  usr/bin/orvexa-cli
  usr/bin/kaz.bmp
  usr/bin/bckg_pos.jpg
  usr/bin/bckg_tah.jpg
  usr/share/applications/example.orvexa.OrvexaInterface.desktop
  usr/share/icons/hicolor/256x256/apps/example.orvexa.OrvexaInterface.png
  usr/share/metainfo/example.orvexa.OrvexaInterface.metainfo.xml
  usr/share/doc/orvexa-interface/copyright
  usr/lib/udev/rules.d/60-orvexa-interface.rules)
set(missing "")
foreach(path IN LISTS expected)
  if(NOT EXISTS ${STAGE}/${path})
    list(APPEND missing ${path})
  endif()
endforeach()

# The desktop entry names the program and the icon that were installed.
file(READ ${STAGE}/usr/share/applications/example.orvexa.OrvexaInterface.desktop desktop)
if(NOT desktop MATCHES "\nExec=orvexa-interface\n" OR
   NOT desktop MATCHES "\nIcon=example.orvexa.OrvexaInterface\n")
  list(APPEND missing "the desktop entry's Exec or Icon")
endif()

# The metainfo names the licence and describes this release.
file(READ ${STAGE}/usr/share/metainfo/example.orvexa.OrvexaInterface.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<project_license>MIT</project_license>" OR
   NOT metainfo MATCHES "<release version=\"${VERSION}\" date=\"[0-9]+-[0-9]+-[0-9]+\">")
  list(APPEND missing "the metainfo's licence or release")
endif()

file(REMOVE_RECURSE ${STAGE})
if(missing)
  message(FATAL_ERROR "Missing from the install: ${missing}")
endif()
