# The loudness pages and the bar picture they draw with.
foreach(t MeterPictureTest LoudnessMeterTest LoudnessSettingsTest)
  menu_add_test(${t} QT LIBS touchdeckpages SOURCES ${t}.cpp BUNDLE touchdeckpages_tests)
endforeach()
# The page on the real Loudd, fed the main board's raw blocks.
menu_add_test(LoudnessLouddTest QT SANDBOX LIBS touchdeckpages loudnessfeeder SOURCES LoudnessLouddTest.cpp
              BUNDLE touchdeckpages_tests)
target_compile_definitions(touchdeckpages_tests PRIVATE LOUDD_PROGRAM="$<TARGET_FILE:Loudd>")
add_dependencies(touchdeckpages_tests Loudd)
