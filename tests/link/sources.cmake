list(APPEND KORVALIN_TEST_SOURCES
    link/LinkTestSupport.cpp
    link/CloseWhileStreamingTest.cpp
    link/ConnectionTest.cpp
    link/DeliveryLockTest.cpp
    link/PacketReceiveTest.cpp
    link/PacketSendTest.cpp
    link/DataListenerTest.cpp
    link/ReceivedMsgHandleTest.cpp
    link/SendMsgHanderTest.cpp
    link/RecordTrafficTest.cpp)
