# Pad creation of 999 pages a side through the real pad window against the generator alone (needs the tests'
# program fixture, so it is built with the tests).
if(TARGET otp_test_support)
  add_executable(bench_padcreate_window ${CMAKE_CURRENT_LIST_DIR}/bench_padcreate_window.cpp)
  target_link_libraries(bench_padcreate_window PRIVATE otp_test_support otp_app benchmark::benchmark)
  add_dependencies(bench_padcreate_window otp_generator)
endif()
