# SHA-512 throughput against OpenSSL's, measured in one run.
find_package(OpenSSL REQUIRED)
add_executable(bench_sha512 ${CMAKE_CURRENT_LIST_DIR}/bench_sha512.cpp)
target_link_libraries(bench_sha512 PRIVATE otp_digest OpenSSL::Crypto benchmark::benchmark)
