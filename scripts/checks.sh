# Sourced by run.sh and test.sh before they build. They run as the user who builds and calls sudo for apt-get only:
# a build through sudo would leave root's files in the way of the next build as the user.

# Stops when the script was started through sudo.
refuse_sudo() {
  if [ -n "${SUDO_USER:-}" ]; then
    echo "$1: run it as yourself (bash $1), not through sudo: it calls sudo for apt-get only" >&2
    exit 1
  fi
}

# Stops when the build folder (or, before it exists, the source folder) cannot be written by this user.
check_build_folder() {
  local folder=$1
  if [ ! -e "$folder" ]; then
    if [ ! -w . ]; then
      echo "$(pwd) is not writable for $(id -un): clone the source as yourself" >&2
      exit 1
    fi
    return 0
  fi
  local stuck
  if ! stuck=$(find "$folder" ! -writable -print -quit 2>/dev/null) || [ -n "$stuck" ]; then
    echo "$folder holds files $(id -un) cannot write (left by a run through sudo?):" \
      "remove it with sudo rm -rf $folder and run again as yourself" >&2
    exit 1
  fi
}
