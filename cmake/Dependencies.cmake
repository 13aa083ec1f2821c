# Every library comes from Debian (scripts/setup installs them).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLiteCpp REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(tl-expected REQUIRED)

pkg_check_modules(VORN_PC REQUIRED IMPORTED_TARGET
    minizip zlib libarchive libavformat libavcodec libavutil libswresample libswscale lame
    gstreamer-1.0 gstreamer-audio-1.0 libpulse icu-uc icu-i18n re2 libqrencode cpp-httplib)

# Asio is used standalone, header only.
add_library(vorn_asio INTERFACE)
target_compile_definitions(vorn_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(vorn_asio INTERFACE Threads::Threads)

if(VORN_BUILD_SHELL)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Svg SvgWidgets WebEngineWidgets
        PdfWidgets Multimedia MultimediaWidgets DBus Test)
endif()
if(VORN_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
