# `make install`: the executable and the libraries it loads in PREFIX/lib/orrindel (they must sit
# side by side), links to it named orrindel and kelto in PREFIX/bin, a desktop entry and the
# application's icon. The links hold the executable's absolute path, as the application's own
# "Install kelto Command" writes it, so the application recognises the installed link as its own.
set(ORRINDEL_INSTALL_FOLDER lib/orrindel)
install(TARGETS orrindel RUNTIME DESTINATION ${ORRINDEL_INSTALL_FOLDER})
install(TARGETS orrindel_kelto orrindel_kelto_run orrindel_unicode
    LIBRARY DESTINATION ${ORRINDEL_INSTALL_FOLDER})
if(TARGET orrindel_application)
    install(TARGETS orrindel_application LIBRARY DESTINATION ${ORRINDEL_INSTALL_FOLDER})
    install(FILES ${PROJECT_SOURCE_DIR}/app/shell/icons/Orrindel.svg
        DESTINATION share/icons/hicolor/scalable/apps RENAME orrindel.svg)
endif()

install(CODE [[
    # The prefix as the running system sees it (without DESTDIR), with links resolved, as
    # /proc/self/exe names the executable.
    set(prefix "${CMAKE_INSTALL_PREFIX}")
    if(NOT "$ENV{DESTDIR}" AND EXISTS "${prefix}")
        file(REAL_PATH "${prefix}" prefix)
    endif()
    set(staged "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    file(MAKE_DIRECTORY "${staged}/bin")
    foreach(name orrindel kelto)
        message(STATUS "Installing: ${staged}/bin/${name}")
        file(REMOVE "${staged}/bin/${name}")
        file(CREATE_LINK "${prefix}/lib/orrindel/orrindel" "${staged}/bin/${name}" SYMBOLIC)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${staged}/bin/${name}")
    endforeach()
]])
if(TARGET orrindel_application)
    install(CODE "set(ORRINDEL_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/app/desktop/orrindel.desktop.in\")")
    install(CODE [[
        set(prefix "${CMAKE_INSTALL_PREFIX}")
        if(NOT "$ENV{DESTDIR}" AND EXISTS "${prefix}")
            file(REAL_PATH "${prefix}" prefix)
        endif()
        set(ORRINDEL_BIN "${prefix}/bin")
        set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/orrindel.desktop")
        message(STATUS "Installing: ${entry}")
        configure_file("${ORRINDEL_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
    ]])
endif()
