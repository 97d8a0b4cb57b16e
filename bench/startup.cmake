# Whole-process start-up to the mapped main window, against a minimal Qt Widgets program (run startup.sh).
add_executable(startup_probe ${CMAKE_CURRENT_LIST_DIR}/startup_probe.cpp)
target_link_libraries(startup_probe PRIVATE X11::X11)
target_include_directories(startup_probe PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
add_executable(startup_minimal ${CMAKE_CURRENT_LIST_DIR}/startup_minimal.cpp)
target_link_libraries(startup_minimal PRIVATE Qt6::Widgets)
add_executable(startup_form ${CMAKE_CURRENT_LIST_DIR}/startup_form.cpp)
target_link_libraries(startup_form PRIVATE otp_app)
