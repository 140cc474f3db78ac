# Tests of the Dolby Programs, audio meters hand-over, Show Video and Meter
# Scales pages and of the meter pictures.
menu_add_test(DolbyExitTest QT LIBS touchdeckpages SOURCES DolbyExitTest.cpp)
menu_add_test(PageAudioMetersTest QT LIBS touchdeckpages SOURCES PageAudioMetersTest.cpp)
menu_add_test(MenuVideoPageTest QT LIBS touchdeckpages SOURCES MenuVideoPageTest.cpp)
target_compile_definitions(MenuVideoPageTest PRIVATE FP_IMAGE_ROOT="${CMAKE_BINARY_DIR}/fproot")
add_dependencies(MenuVideoPageTest fpimages)
menu_add_test(MeterScalesTest QT LIBS touchdeckpages SOURCES MeterScalesTest.cpp)
