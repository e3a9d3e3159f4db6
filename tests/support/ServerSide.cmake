# The server's side of the protocol, built alike in the test tree and in the fuzz tree: the
# packets every listener of the tests writes, and the whole run played against a server side read
# from bytes (ServerSide.h), so that what fuzz_server_answers finds replays as an ordinary test.
if(NOT TARGET tarvik_wire_packets)
  add_library(tarvik_wire_packets STATIC ${CMAKE_CURRENT_LIST_DIR}/WirePackets.cpp)
  target_include_directories(tarvik_wire_packets PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(tarvik_wire_packets PUBLIC tarvik_options)

  add_library(tarvik_server_side STATIC ${CMAKE_CURRENT_LIST_DIR}/ServerSide.cpp)
  target_link_libraries(tarvik_server_side PUBLIC tarvik_wire_packets tarvik_run)
endif()
