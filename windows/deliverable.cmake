# The folder a Windows user runs, as `cmake --install` lays it out and as the zip holds it:
#   Tallymere.exe, qt.conf
#   data\app.dll and the DLLs it loads (Qt, the MinGW runtime), data\assets\, data\plugins\,
#   data\translations\qtbase_tr.qm
# The host loads data\app.dll by its full path and Windows finds the module's DLLs in the module's folder; Qt
# finds its plug-ins and its Turkish texts through qt.conf.
set(MINGW_RUNTIME
    /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++-6.dll
    /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc_s_seh-1.dll
    /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll)
set(QT_DLLS Core Gui Widgets Network Svg)
list(TRANSFORM QT_DLLS REPLACE "(.+)" "${TALLYMERE_WINDOWS_SDK}/bin/Qt6\\1.dll")
# The platform, the Windows style, TLS through Schannel, and the image formats beyond Qt's own PNG.
set(QT_PLUGINS
    platforms/qwindows.dll
    styles/qwindowsvistastyle.dll
    tls/qschannelbackend.dll
    imageformats/qico.dll
    imageformats/qsvg.dll
    imageformats/qjpeg.dll
    iconengines/qsvgicon.dll)

install(TARGETS Tallymere RUNTIME DESTINATION .)
install(TARGETS app RUNTIME DESTINATION data)
install(DIRECTORY ${ROOT}/assets/ DESTINATION data/assets)
install(FILES ${QT_DLLS} ${MINGW_RUNTIME} DESTINATION data)
foreach(plugin ${QT_PLUGINS})
    get_filename_component(folder ${plugin} DIRECTORY)
    install(FILES ${TALLYMERE_WINDOWS_SDK}/plugins/${plugin} DESTINATION data/plugins/${folder})
endforeach()
# Debian's Qt 6.4.2 texts, the same version as the SDK's Qt.
install(FILES /usr/share/qt6/translations/qtbase_tr.qm DESTINATION data/translations)
install(FILES qt.conf DESTINATION .)
# The SDK's libraries keep their symbols; the folder ships without them.
install(CODE "
    file(GLOB_RECURSE dlls \"\${CMAKE_INSTALL_PREFIX}/data/*.dll\")
    foreach(dll \${dlls})
        execute_process(COMMAND ${CMAKE_STRIP} --strip-unneeded \${dll} COMMAND_ERROR_IS_FATAL ANY)
    endforeach()")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Tallymere)
set(CPACK_PACKAGE_VERSION ${TALLYMERE_VERSION})
set(CPACK_PACKAGE_FILE_NAME Tallymere-${TALLYMERE_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
