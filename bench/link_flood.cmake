viewer_benchmark(link_flood
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_flood.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_benchmark_main.cpp
  DEPS viewer_mainwindow Qt6::Test)
