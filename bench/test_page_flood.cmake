viewer_benchmark(test_page_flood
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_page_flood.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_benchmark_main.cpp
  DEPS viewer_mainwindow Qt6::Test)
