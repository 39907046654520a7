# The libraries of the Windows SDK (scripts/windows-sdk.sh) under the names the module's build links: Qt and
# QCoro from their CMake packages; simdjson, ICU and OpenSSL's libcrypto as static libraries; zlib is Qt's own.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Svg ZlibPrivate)
find_package(QCoro6 0.8 REQUIRED COMPONENTS Core Network)

function(sdk_library target library include)
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES
        IMPORTED_LOCATION ${TALLYMERE_WINDOWS_SDK}/${library}
        INTERFACE_INCLUDE_DIRECTORIES ${TALLYMERE_WINDOWS_SDK}/${include})
endfunction()

sdk_library(simdjson::simdjson simdjson/lib/libsimdjson.a simdjson/include)
# ICU's data, cut to the app's languages, is linked in: nothing to find at run time.
sdk_library(ICU::data icu/lib/libicudata.a icu/include)
sdk_library(ICU::uc icu/lib/libsicuuc.a icu/include)
sdk_library(ICU::i18n icu/lib/libsicuin.a icu/include)
set_target_properties(ICU::uc PROPERTIES
    INTERFACE_COMPILE_DEFINITIONS U_STATIC_IMPLEMENTATION
    INTERFACE_LINK_LIBRARIES ICU::data)
set_target_properties(ICU::i18n PROPERTIES INTERFACE_LINK_LIBRARIES ICU::uc)
sdk_library(OpenSSL::Crypto openssl/lib/libcrypto.a openssl/include)
set_target_properties(OpenSSL::Crypto PROPERTIES INTERFACE_LINK_LIBRARIES "ws2_32;crypt32;bcrypt;advapi32;user32")
add_library(ZLIB::ZLIB ALIAS Qt6::ZlibPrivate)
