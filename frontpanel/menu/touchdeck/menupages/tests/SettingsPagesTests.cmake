# Tests of the settings pages: passcode gate and settings, network, analog,
# speakers, unit, HDMI, phase, system details, update, reset and reboot.
menu_add_test(PasscodePagesTest QT LIBS touchdeckpages SOURCES PasscodePagesTest.cpp)
menu_add_test(NetworkAnalogPagesTest QT LIBS touchdeckpages SOURCES NetworkAnalogPagesTest.cpp)
menu_add_test(SpeakerPagesTest QT LIBS touchdeckpages SOURCES SpeakerPagesTest.cpp)
menu_add_test(SystemPagesTest QT LIBS touchdeckpages SOURCES SystemPagesTest.cpp)
menu_add_test(UnitHdmiPagesTest QT LIBS touchdeckpages SOURCES UnitHdmiPagesTest.cpp)
menu_add_test(SystemUpdatePageTest QT LIBS touchdeckpages SOURCES SystemUpdatePageTest.cpp)
menu_add_test(LockedPagesWindowTest QT LIBS touchdeckshell touchdeckpages SOURCES LockedPagesWindowTest.cpp)
