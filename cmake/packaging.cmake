# What `cmake --install` lays out and what `make package` packs: the program
# beside data/, which holds the app library and the assets, as in the build
# tree, so the program finds them from its own path. Linux: one folder under
# lib/ with the program linked from games/, a menu entry for the app's links,
# the icon, the manual page, the software centres' metadata, the copyright
# and changelog; packed as a .deb whose library dependencies dpkg-shlibdeps
# finds.
if(WIN32)
  set(PELVARO_INSTALL_DIR .)
else()
  set(PELVARO_INSTALL_DIR lib/pelvaro)
endif()
install(TARGETS pelvaro RUNTIME DESTINATION ${PELVARO_INSTALL_DIR})
install(TARGETS app LIBRARY DESTINATION ${PELVARO_INSTALL_DIR}/data RUNTIME DESTINATION ${PELVARO_INSTALL_DIR}/data)
# The fonts Debian packages itself (the same files, compared by
# tools/package-check.sh) are links into those packages in the .deb.
set(PELVARO_DEBIAN_FONTS
  NotoSans-Regular.ttf=noto NotoSans-Bold.ttf=noto NotoSans-Italic.ttf=noto NotoSans-BoldItalic.ttf=noto
  NotoColorEmoji.ttf=noto MaterialIcons-Regular.ttf=material-design-icons-iconfont)
set(linked_fonts "")
if(NOT WIN32)
  foreach(entry ${PELVARO_DEBIAN_FONTS})
    string(REGEX REPLACE "=.*" "" font ${entry})
    list(APPEND linked_fonts PATTERN ${font} EXCLUDE)
  endforeach()
endif()
install(DIRECTORY ${PELVARO_ASSETS_DIR}/ DESTINATION ${PELVARO_INSTALL_DIR}/data/assets
  PATTERN README.md EXCLUDE ${linked_fonts})

if(NOT WIN32)
  # The project's web address: the package's home page and where the
  # software centres' screenshots are (the gallery, `make gallery`).
  set(PELVARO_HOMEPAGE "https://pelvaro.app" CACHE STRING "The project's web address")
  set(PELVARO_APPSTREAM_ID app.pelvaro.pelvaro)
  set(linux ${CMAKE_SOURCE_DIR}/packaging/linux)
  set(stage ${CMAKE_BINARY_DIR}/packaging)
  file(MAKE_DIRECTORY ${stage}/fonts)

  # A game: the program's link in /usr/games (Debian policy 11.11).
  file(CREATE_LINK ../lib/pelvaro/pelvaro ${stage}/pelvaro SYMBOLIC)
  install(FILES ${stage}/pelvaro DESTINATION games)
  foreach(entry ${PELVARO_DEBIAN_FONTS})
    string(REGEX REPLACE "=.*" "" font ${entry})
    string(REGEX REPLACE ".*=" "" folder ${entry})
    # From lib/pelvaro/data/assets/fonts up to the prefix.
    file(CREATE_LINK ../../../../../share/fonts/truetype/${folder}/${font} ${stage}/fonts/${font} SYMBOLIC)
    install(FILES ${stage}/fonts/${font} DESTINATION ${PELVARO_INSTALL_DIR}/data/assets/fonts)
  endforeach()

  set(PELVARO_BIN /usr/games/pelvaro)
  configure_file(${linux}/pelvaro.desktop.in ${stage}/pelvaro.desktop @ONLY)
  install(FILES ${stage}/pelvaro.desktop DESTINATION share/applications)
  install(FILES ${linux}/pelvaro.png DESTINATION share/icons/hicolor/256x256/apps)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME pelvaro)
  set(CPACK_PACKAGE_VENDOR Pelvaro)
  set(CPACK_PACKAGE_CONTACT "Pelvaro <support@pelvaro.invalid>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Xiangqi online: play, watch and study Chinese chess")
  file(READ ${linux}/description.txt CPACK_PACKAGE_DESCRIPTION)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}+${PELVARO_BUILD_NUMBER})
  set(CPACK_PACKAGE_INSTALL_DIRECTORY pelvaro)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PELVARO_HOMEPAGE})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_STRIP_FILES ON)
  # Loaded at run time, so dpkg-shlibdeps cannot see them: the X11 platform
  # plugin, the SVG and WebP image plugins (the media backend comes with
  # libqt6multimedia6, which dpkg-shlibdeps finds), and the font packages the
  # links above point into.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, qt6-image-formats-plugins, fonts-noto-core, fonts-noto-color-emoji, fonts-material-design-icons-iconfont")
  # Sign-ins are kept in the desktop's secret service.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, xdg-utils")

  # Dated by SOURCE_DATE_EPOCH when set, so a rebuild gives the same package.
  string(TIMESTAMP PELVARO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(${linux}/changelog.in ${stage}/doc/changelog @ONLY)
  configure_file(${linux}/pelvaro.6 ${stage}/man/pelvaro.6 @ONLY)
  foreach(page doc/changelog man/pelvaro.6)
    execute_process(COMMAND gzip -9nf ${stage}/${page} RESULT_VARIABLE gzipped)
    if(NOT gzipped EQUAL 0)
      message(FATAL_ERROR "gzip failed on ${stage}/${page}")
    endif()
  endforeach()
  install(FILES ${stage}/doc/changelog.gz ${linux}/copyright DESTINATION share/doc/pelvaro)
  install(FILES ${stage}/man/pelvaro.6.gz DESTINATION share/man/man6)
  string(TIMESTAMP PELVARO_RELEASE_DATE "%Y-%m-%d" UTC)
  configure_file(${linux}/metainfo.xml.in ${stage}/${PELVARO_APPSTREAM_ID}.metainfo.xml @ONLY)
  install(FILES ${stage}/${PELVARO_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)

  # The menu entry's link scheme and the icon take effect once the desktop's
  # caches are renewed, on install and on removal.
  file(COPY ${linux}/postinst ${linux}/postrm DESTINATION ${stage}/control
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${stage}/control/postinst;${stage}/control/postrm")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
  set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
  include(CPack)
endif()
