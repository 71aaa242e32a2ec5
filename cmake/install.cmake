# What ships, and where: the one list that the Debian package and the dist folder both use.
#   programs  the client and the installer with their data files (what dist/ holds)
#   service   the reference service
#   desktop   the menu entry, the AppStream metadata and the icons of the package
set(QOVA_APP_ID org.qova.Qovaa)
set(QOVA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/qova)

install(TARGETS qovaa qovainst RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(TARGETS qova-sound RUNTIME DESTINATION ${QOVA_PROGRAM_DIR} COMPONENT programs)
install(TARGETS qova-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT service)

list(TRANSFORM QOVA_DATA_FILES PREPEND ${PROJECT_SOURCE_DIR}/data/ OUTPUT_VARIABLE data_paths)
install(FILES ${data_paths} DESTINATION ${QOVA_INSTALL_DATADIR} COMPONENT programs)

install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/${QOVA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/${QOVA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT desktop)
set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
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
# The sound player likewise: beside the executable through the prefix, or where this build
# installs it.
file(RELATIVE_PATH programs_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${QOVA_PROGRAM_DIR})
target_compile_definitions(qovaa PRIVATE QOVA_PROGRAM_DIR_FROM_BIN="${programs_from_bin}"
                           QOVA_INSTALLED_PROGRAM_DIR="${CMAKE_INSTALL_PREFIX}/${QOVA_PROGRAM_DIR}")
add_dependencies(qovaa qova-sound)
# The installer, installed by the package, reads what it copies from the same places.
target_compile_definitions(qova_installer PRIVATE QOVA_DATA_DIR_FROM_BIN="${data_from_bin}"
                           PUBLIC QOVA_PROGRAM_DIR_FROM_BIN="${programs_from_bin}")

# The package's documentation: the copyright file, the changelog and the manual pages,
# compressed as Debian wants them (gzip -9n: no name or time stamp inside). Lintian
# overrides, should the package ever need one, go to share/lintian/overrides/qova, each
# argued in a comment above it (the package test holds them to that).
set(doc_dir ${CMAKE_BINARY_DIR}/package-doc)
set(doc_gz)
foreach(name changelog qovaa.1 qovainst.1 qova-service.1)
    if(name STREQUAL changelog)
        set(source ${PROJECT_SOURCE_DIR}/data/package/changelog.in)
    else()
        set(source ${PROJECT_SOURCE_DIR}/data/man/${name})
    endif()
    configure_file(${source} ${doc_dir}/${name} @ONLY)
    add_custom_command(OUTPUT ${doc_dir}/${name}.gz
                       COMMAND gzip -9nkf ${doc_dir}/${name}
                       DEPENDS ${doc_dir}/${name} VERBATIM)
    list(APPEND doc_gz ${doc_dir}/${name}.gz)
endforeach()
add_custom_target(qova_package_doc ALL DEPENDS ${doc_gz})
install(FILES ${doc_dir}/changelog.gz ${PROJECT_SOURCE_DIR}/data/package/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT docs)
install(FILES ${doc_dir}/qovaa.1.gz ${doc_dir}/qovainst.1.gz ${doc_dir}/qova-service.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT docs)
