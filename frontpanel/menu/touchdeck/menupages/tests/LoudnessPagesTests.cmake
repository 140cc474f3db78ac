# The loudness pages and the bar picture they draw with.
menu_add_test(MeterPictureTest QT LIBS touchdeckpages SOURCES MeterPictureTest.cpp)
