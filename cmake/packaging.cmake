# What `cmake --install` lays out and what `make package` packs: the program
# beside data/, which holds the app library and the assets, as in the build
# tree, so the program finds them from its own path. Linux: one folder under
# lib/ with the program linked from bin/, a menu entry for the app's links and
# the icon; packed as a .deb whose library dependencies dpkg-shlibdeps finds.
if(WIN32)
  set(PELVARO_INSTALL_DIR .)
else()
  set(PELVARO_INSTALL_DIR lib/pelvaro)
endif()
install(TARGETS pelvaro RUNTIME DESTINATION ${PELVARO_INSTALL_DIR})
install(TARGETS app LIBRARY DESTINATION ${PELVARO_INSTALL_DIR}/data RUNTIME DESTINATION ${PELVARO_INSTALL_DIR}/data)
install(DIRECTORY ${PELVARO_ASSETS_DIR}/ DESTINATION ${PELVARO_INSTALL_DIR}/data/assets
  PATTERN README.md EXCLUDE)

if(NOT WIN32)
  set(stage ${CMAKE_BINARY_DIR}/packaging)
  file(MAKE_DIRECTORY ${stage})
  file(CREATE_LINK ../${PELVARO_INSTALL_DIR}/pelvaro ${stage}/pelvaro SYMBOLIC)
  install(FILES ${stage}/pelvaro DESTINATION bin)
  set(PELVARO_BIN pelvaro)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/pelvaro.desktop.in ${stage}/pelvaro.desktop @ONLY)
  install(FILES ${stage}/pelvaro.desktop DESTINATION share/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/pelvaro.png DESTINATION share/icons/hicolor/256x256/apps)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME pelvaro)
  set(CPACK_PACKAGE_VENDOR Pelvaro)
  set(CPACK_PACKAGE_CONTACT "Pelvaro <support@pelvaro.invalid>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Xiangqi online: play, watch and study Chinese chess")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}+${PELVARO_BUILD_NUMBER})
  set(CPACK_PACKAGE_INSTALL_DIRECTORY pelvaro)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_STRIP_FILES ON)
  # Loaded at run time, so dpkg-shlibdeps cannot see them: the X11 platform
  # plugin, the SVG and WebP image plugins, the media backend.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, qt6-image-formats-plugins, libqt6multimedia6")
  # Sign-ins are kept in the desktop's secret service.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, xdg-utils")
  # The menu entry's link scheme takes effect once the desktop database is renewed.
  file(WRITE ${stage}/postinst "#!/bin/sh\nset -e\nif command -v update-desktop-database >/dev/null; then update-desktop-database -q /usr/share/applications || true; fi\n")
  file(COPY ${stage}/postinst DESTINATION ${stage}/control FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${stage}/control/postinst)
  set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
  include(CPack)
endif()
