# Tests of the Dolby Programs, audio meters hand-over, Show Video and Meter
# Scales pages and of the meter pictures.
foreach(test DolbyExitTest PageAudioMetersTest MenuVideoPageTest MeterScalesTest)
  menu_add_test(${test} QT LIBS touchdeckpages SOURCES ${test}.cpp BUNDLE touchdeckpages_tests)
endforeach()
