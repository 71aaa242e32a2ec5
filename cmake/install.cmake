# What ships, and where: the one list that the Debian package and the dist folder both use.
#   programs  the client and the installer with their data files (what dist/ holds)
#   service   the reference service
#   desktop   the menu entry, the AppStream metadata and the icons of the package
set(QOVA_APP_ID org.qova.Qovaa)
set(QOVA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/qova)

install(TARGETS qovaa qovainst RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(TARGETS qova-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT service)

list(TRANSFORM QOVA_DATA_FILES PREPEND ${PROJECT_SOURCE_DIR}/data/ OUTPUT_VARIABLE data_paths)
install(FILES ${data_paths} DESTINATION ${QOVA_INSTALL_DATADIR} COMPONENT programs)

install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/${QOVA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/${QOVA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT desktop)
set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${QOVA_APP_ID}.svg
        DESTINATION ${icons}/scalable/apps COMPONENT desktop)
foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${QOVA_APP_ID}-${size}.png
            DESTINATION ${icons}/${size}x${size}/apps RENAME ${QOVA_APP_ID}.png COMPONENT desktop)
endforeach()

# The client seeds a user's program folder from the shipped data: found beside the
# executable through the install prefix, or where this build installs it.
file(RELATIVE_PATH data_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${QOVA_INSTALL_DATADIR})
target_compile_definitions(qovaa PRIVATE QOVA_DATA_DIR_FROM_BIN="${data_from_bin}"
                           QOVA_INSTALLED_DATA_DIR="${CMAKE_INSTALL_FULL_DATADIR}/qova")
# The installer, installed by the package, reads what it copies from the same place.
target_compile_definitions(qova_installer PRIVATE QOVA_DATA_DIR_FROM_BIN="${data_from_bin}")
