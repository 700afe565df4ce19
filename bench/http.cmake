# The HTTP benchmark's two servers; bench/http_bench.sh drives them with wrk. The POCO peer is
# built only where POCO is installed (libpoco-dev, for the measurement only).
add_executable(http_server ${CMAKE_CURRENT_SOURCE_DIR}/http_server.cpp)
target_link_libraries(http_server PRIVATE vok_net)

find_package(Poco QUIET COMPONENTS Net Foundation)
if(Poco_FOUND)
  add_executable(http_poco_server ${CMAKE_CURRENT_SOURCE_DIR}/http_poco_server.cpp)
  target_link_libraries(http_poco_server PRIVATE Poco::Net Poco::Foundation)
else()
  message(STATUS "POCO not found: the HTTP benchmark runs without its peer")
endif()

# A normal client's latency with and without a crowd of idle and trickling clients.
add_executable(http_slow_clients ${CMAKE_CURRENT_SOURCE_DIR}/http_slow_clients.cpp)
target_link_libraries(http_slow_clients PRIVATE vok_net)

# A normal client's latency while 2,000 idle connections crowd a server limited to 1,024 files.
add_executable(http_file_limit ${CMAKE_CURRENT_SOURCE_DIR}/http_file_limit.cpp)
target_link_libraries(http_file_limit PRIVATE vok_net)

# The paced clients of bench/http_bench.sh: latency at one offered rate, ours beside the peer.
add_executable(http_paced_load ${CMAKE_CURRENT_SOURCE_DIR}/http_paced_load.cpp)
