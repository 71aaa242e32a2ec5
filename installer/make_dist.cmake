# Fills DIST_DIR from the built programs and the data files in BIN_DIR. Data files that
# the build does not have yet are left out.
file(MAKE_DIRECTORY ${DIST_DIR})
file(COPY_FILE ${INSTALLER} ${DIST_DIR}/qovainst ONLY_IF_DIFFERENT)
file(COPY_FILE ${CLIENT} ${DIST_DIR}/Qovaa.ex_ ONLY_IF_DIFFERENT)
foreach(f zqlngv.dat zqhlpv.dat Qova2.ico Notify.wav)
    if(EXISTS ${BIN_DIR}/${f})
        file(COPY_FILE ${BIN_DIR}/${f} ${DIST_DIR}/${f} ONLY_IF_DIFFERENT)
    endif()
endforeach()
# The distribution's settings file starts empty: the installer writes the chosen language
# into it and the client starts without host and identification.
file(WRITE ${DIST_DIR}/zqiniv.dat "")
