# Encrypting one page through the real main window with a 999-page send pad against a 10-page one (needs the tests'
# program fixture, so it is built with the tests).
if(TARGET otp_test_support)
  add_executable(bench_encrypt_window ${CMAKE_CURRENT_LIST_DIR}/bench_encrypt_window.cpp)
  target_link_libraries(bench_encrypt_window PRIVATE otp_test_support otp_app benchmark::benchmark)
endif()
