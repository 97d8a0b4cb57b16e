# Pad creation of 999 pages a side through the window-free functions and the built generator.
add_executable(bench_padcreate ${CMAKE_CURRENT_LIST_DIR}/bench_padcreate.cpp)
target_link_libraries(bench_padcreate PRIVATE otp_pad_logic otp_platform_sys benchmark::benchmark)
target_compile_definitions(bench_padcreate PRIVATE OTP_GENERATOR="${OTP_PROGRAM_DIR}/OTP/otp.exe")
add_dependencies(bench_padcreate otp_generator)
