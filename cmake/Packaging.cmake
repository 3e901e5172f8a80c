# What `cmake --install` puts where, and the Debian package built from it with CPack
# (`make deb`, or `cpack --config <build>/CPackConfig.cmake`).
include(GNUInstallDirs)

# The FFmpeg module refuses to load from a folder that group or others may write to, so the
# folders are created 0755 whatever the umask of whoever installs or packages.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS tembrola tembrola-play RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tembrola-ffmpeg LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tembrola)

# Desktop integration: the launcher, the AppStream description and the icons of the hicolor
# theme, the bitmap sizes rendered from the SVG at build time.
set(TEMBROLA_RESOURCES ${CMAKE_SOURCE_DIR}/resources)
set(TEMBROLA_GENERATED_RESOURCES ${CMAKE_BINARY_DIR}/resources)
set(TEMBROLA_METAINFO org.tembrola.Tembrola.metainfo.xml)
install(FILES ${TEMBROLA_RESOURCES}/tembrola.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TEMBROLA_RESOURCES}/${TEMBROLA_METAINFO}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TEMBROLA_RESOURCES}/icons/tembrola.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The user manual (HTML and its pictures), where the installed player looks for it.
install(DIRECTORY ${TEMBROLA_RESOURCES}/manual/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/manual
        FILES_MATCHING PATTERN "*.html" PATTERN "*.png")

find_program(TEMBROLA_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(TEMBROLA_GZIP gzip REQUIRED)
set(TEMBROLA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(TEMBROLA_DATA_FILES)
foreach(size ${TEMBROLA_ICON_SIZES})
  set(dir ${TEMBROLA_GENERATED_RESOURCES}/icons/${size}x${size})
  add_custom_command(OUTPUT ${dir}/tembrola.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${TEMBROLA_RSVG_CONVERT} --width=${size} --height=${size} --keep-aspect-ratio
            --output=${dir}/tembrola.png ${TEMBROLA_RESOURCES}/icons/tembrola.svg
    DEPENDS ${TEMBROLA_RESOURCES}/icons/tembrola.svg
    COMMENT "Rendering the ${size}x${size} icon" VERBATIM)
  list(APPEND TEMBROLA_DATA_FILES ${dir}/tembrola.png)
  install(FILES ${dir}/tembrola.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages carry the program's version and are installed compressed, as Debian keeps them.
foreach(page tembrola tembrola-play)
  set(man ${TEMBROLA_GENERATED_RESOURCES}/man)
  configure_file(${TEMBROLA_RESOURCES}/man/${page}.1.in ${man}/source/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${man}/${page}.1.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${man}/source/${page}.1 ${man}/${page}.1
    COMMAND ${TEMBROLA_GZIP} -9 -n -f ${man}/${page}.1
    DEPENDS ${man}/source/${page}.1
    COMMENT "Compressing the manual page ${page}(1)" VERBATIM)
  list(APPEND TEMBROLA_DATA_FILES ${man}/${page}.1.gz)
  install(FILES ${man}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

add_custom_target(tembrola-data ALL DEPENDS ${TEMBROLA_DATA_FILES})
# Building just the player (as `make build` does) is enough for `cmake --install`.
add_dependencies(tembrola tembrola-data)

# The Debian package. Its dependencies come from the shared libraries the programs and the
# module link (dpkg-shlibdeps), plus what is loaded at run time without being linked.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tembrola)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Tembrola developers <tembrola@users.noreply.invalid>"
    CACHE STRING "Maintainer line of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compact Internet radio player")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tembrola plays Shoutcast and Icecast stations (MP3, AAC, Ogg Vorbis, Opus,
FLAC) in one small window with twenty station buttons and a Russian-language
interface: radio and computer volume, pre-buffer, sleep timer, the station name
and the current title, a small spectrum analyser, a tray icon, a history of
titles with favourites, and muting while a title holds one of your silent words.

The package also holds tembrola-play, a command-line player on the same engine.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs Qt's X11 platform plugin, which Qt's libraries only recommend.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Links and files open in the desktop's applications; the window is laid out for Liberation
# Sans; Qt's own translations give standard buttons and dialogs the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-liberation, fonts-urw-base35, qt6-translations-l10n")
include(CPack)
