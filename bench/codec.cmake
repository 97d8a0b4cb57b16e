# Encrypting and decrypting a message of 10000 characters (the most the top window holds) through the pure steps.
add_executable(bench_codec ${CMAKE_CURRENT_LIST_DIR}/bench_codec.cpp)
target_link_libraries(bench_codec PRIVATE otp_main_logic benchmark::benchmark)
target_include_directories(bench_codec PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
