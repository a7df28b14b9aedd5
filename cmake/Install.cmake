# Install rules: both programs and the modules they load (--demo, the forum's view), the
# desktop entry, the icon, the AppStream metainfo, the manual page of shuhai-cli, the
# licence and the example site files, under CMAKE_INSTALL_PREFIX.
include(GNUInstallDirs)

set(SHUHAI_APP_ID org.shuhai.shuhai)

install(TARGETS shuhai-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The sample server's HTTP module, where the programs' run path looks for it.
install(TARGETS shuhai_http LIBRARY DESTINATION ${SHUHAI_MODULE_DIR})
if(SHUHAI_BUILD_GUI)
  install(TARGETS shuhai RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS shuhai_webview LIBRARY DESTINATION ${SHUHAI_MODULE_DIR})
  install(FILES data/${SHUHAI_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/icons/shuhai.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${SHUHAI_APP_ID}.svg)
  foreach(size 16 32 48 64 128 256)
    install(FILES data/icons/shuhai-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME ${SHUHAI_APP_ID}.png)
  endforeach()
  configure_file(data/${SHUHAI_APP_ID}.metainfo.xml.in ${SHUHAI_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${SHUHAI_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

configure_file(docs/shuhai-cli.1.in shuhai-cli.1 @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/shuhai-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The example site files of today, to copy into the data folder's sites/.
install(FILES ${EXAMPLE_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
