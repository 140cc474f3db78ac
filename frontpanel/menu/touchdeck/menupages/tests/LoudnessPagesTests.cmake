# The loudness pages and the bar picture they draw with.
menu_add_test(MeterPictureTest QT LIBS touchdeckpages SOURCES MeterPictureTest.cpp)
menu_add_test(LoudnessMeterTest QT LIBS touchdeckpages SOURCES LoudnessMeterTest.cpp)
