# The Windows side, built with MinGW into build/windows; the host runs under Wine against the stand-in module.
# With the Windows SDK, the build also makes the real deliverable in build/windows-app, and windows_app runs
# it under Wine; without it, windows_app says it is skipped and why.
set(WINDOWS_BUILD ${CMAKE_BINARY_DIR}/windows)
add_test(NAME windows_build COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-windows.sh ${WINDOWS_BUILD} ${TALLYMERE_ICON}
                                    ${PROJECT_VERSION} ${TALLYMERE_BUILD_NUMBER})
# The real module is about 200 compilations when the SDK is there.
set_tests_properties(windows_build PROPERTIES FIXTURES_SETUP windows TIMEOUT 3000)
add_executable(tests_windows_host support/TestMain.cpp
    host/WindowsAppTest.cpp
    host/WindowsHostTest.cpp
    host/WindowsResourcesTest.cpp
    host/WineRun.cpp
    host/WineRun.h)
target_include_directories(tests_windows_host PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tests_windows_host PRIVATE GTest::gtest Qt6::Core Qt6::Gui)
target_compile_definitions(tests_windows_host PRIVATE
    WINDOWS_BUILD_DIR="${WINDOWS_BUILD}" SCREENS_DIR="${CMAKE_BINARY_DIR}/screens"
    SANDBOX_BINARY="$<TARGET_FILE:tallymere-sandbox>" TALLYMERE_VERSION_NUMBER="${PROJECT_VERSION}")
add_dependencies(tests_windows_host tallymere-sandbox)
add_test(NAME windows_resources COMMAND tests_windows_host --gtest_filter=WindowsResources.*)
add_test(NAME windows_host COMMAND tests_windows_host --gtest_filter=HostUnderWine.*)
add_test(NAME windows_app COMMAND tests_windows_host --gtest_filter=AppUnderWine.*:WindowsDeliverable.*)
set_tests_properties(windows_resources windows_host windows_app PROPERTIES FIXTURES_REQUIRED windows)
# Skipped, with the reason printed, where Wine cannot start or, for the real app, where there is no SDK.
set_tests_properties(windows_host PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
set_tests_properties(windows_app PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
