# The main window's logic, instrumented for coverage and sanitized; a copy of its own, so that other fuzz targets
# linking otp_main_logic are not affected.
add_library(otp_main_logic_fuzz STATIC
  ${PROJECT_SOURCE_DIR}/src/main/IntegerReader.cpp
  ${PROJECT_SOURCE_DIR}/src/main/OTPCodec.cpp
  ${PROJECT_SOURCE_DIR}/src/main/OTPTextChecks.cpp
  ${PROJECT_SOURCE_DIR}/src/main/CipherText.cpp
  ${PROJECT_SOURCE_DIR}/src/main/KeyPages.cpp
)
target_include_directories(otp_main_logic_fuzz PUBLIC ${PROJECT_SOURCE_DIR}/src/main)
target_compile_options(otp_main_logic_fuzz PUBLIC -fsanitize=address,undefined -fno-sanitize-recover=undefined)
target_compile_options(otp_main_logic_fuzz PRIVATE -fsanitize=fuzzer-no-link)
target_link_options(otp_main_logic_fuzz PUBLIC -fsanitize=address,undefined)

otp_add_fuzzer(fuzz_decode SOURCES fuzz_decode.cpp LIBS otp_main_logic_fuzz)
otp_add_fuzzer(fuzz_integer_reader SOURCES fuzz_integer_reader.cpp LIBS otp_main_logic_fuzz)
otp_add_fuzzer(fuzz_cipher_reading SOURCES fuzz_cipher_reading.cpp LIBS otp_main_logic_fuzz)
