# Tests of the settings pages: passcode gate and settings, network, analog,
# speakers, unit, HDMI, phase, system details, update, reset and reboot.
foreach(test PasscodePagesTest NetworkAnalogPagesTest SpeakerPagesTest SystemPagesTest UnitHdmiPagesTest
             SystemUpdatePageTest)
  menu_add_test(${test} QT LIBS touchdeckpages SOURCES ${test}.cpp BUNDLE touchdeckpages_tests)
endforeach()
menu_add_test(LockedPagesWindowTest QT LIBS touchdeckshell touchdeckpages SOURCES LockedPagesWindowTest.cpp
              BUNDLE touchdeckpages_tests)
