# The loudness pages and the bar picture they draw with.
menu_add_test(MeterPictureTest QT LIBS touchdeckpages SOURCES MeterPictureTest.cpp)
foreach(t LoudnessMeterTest LoudnessSettingsTest)
  menu_add_test(${t} QT LIBS touchdeckpages SOURCES ${t}.cpp)
  target_compile_definitions(${t} PRIVATE FP_IMAGE_ROOT="${CMAKE_BINARY_DIR}/fproot")
  add_dependencies(${t} fpimages)
endforeach()
# The page on the real Loudd, fed the main board's raw blocks.
menu_add_test(LoudnessLouddTest QT SANDBOX TIMEOUT 180 LIBS touchdeckpages loudnessfeeder SOURCES LoudnessLouddTest.cpp)
target_compile_definitions(LoudnessLouddTest PRIVATE LOUDD_PROGRAM="$<TARGET_FILE:Loudd>"
                           FP_IMAGE_ROOT="${CMAKE_BINARY_DIR}/fproot")
add_dependencies(LoudnessLouddTest Loudd)
