list(APPEND KORVALIN_TEST_SOURCES
    link/DataListenerTest.cpp
    link/ReceivedMsgHandleTest.cpp
    link/SendMsgHanderTest.cpp)
