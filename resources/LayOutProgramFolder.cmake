# Copies the help page and the drag cursor; gives a new program folder two empty pad files.
# Pad files already there hold key material and are never touched.
file(MAKE_DIRECTORY "${PROGRAM_DIR}/OTP" "${PROGRAM_DIR}/Help" "${PROGRAM_DIR}/System")
file(COPY_FILE "${HELP_PAGE}" "${PROGRAM_DIR}/Help/OTPhelp.html" ONLY_IF_DIFFERENT)
file(COPY_FILE "${CURSOR}" "${PROGRAM_DIR}/System/Sight.cur" ONLY_IF_DIFFERENT)
foreach(pad sotpfile.txt rotpfile.txt)
  if(NOT EXISTS "${PROGRAM_DIR}/OTP/${pad}")
    file(TOUCH "${PROGRAM_DIR}/OTP/${pad}")
    file(CHMOD "${PROGRAM_DIR}/OTP/${pad}" PERMISSIONS OWNER_READ OWNER_WRITE)
  endif()
endforeach()
