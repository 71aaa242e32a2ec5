# Fills DIST_DIR from what the install rules of the "programs" component ship (see
# cmake/install.cmake): the installer, the client as "Qovaa.ex_", the sound player and the
# data files.
file(REMOVE_RECURSE ${STAGE_DIR})
execute_process(
    COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --config ${CONFIG} --component programs
            --prefix ${STAGE_DIR}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(MAKE_DIRECTORY ${DIST_DIR})
file(COPY_FILE ${STAGE_DIR}/${BINDIR}/qovainst ${DIST_DIR}/qovainst ONLY_IF_DIFFERENT)
file(COPY_FILE ${STAGE_DIR}/${BINDIR}/qovaa ${DIST_DIR}/Qovaa.ex_ ONLY_IF_DIFFERENT)
file(GLOB data_files ${STAGE_DIR}/${DATADIR}/* ${STAGE_DIR}/${PROGRAMDIR}/*)
foreach(f IN LISTS data_files)
    get_filename_component(name ${f} NAME)
    file(COPY_FILE ${f} ${DIST_DIR}/${name} ONLY_IF_DIFFERENT)
endforeach()
# The distribution's settings file starts empty: the installer writes the chosen language
# into it and the client starts without host and identification.
file(WRITE ${DIST_DIR}/zqiniv.dat "")
