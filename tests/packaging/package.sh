# shellcheck shell=bash
# Sourced by the package tests: builds the Debian package from an already built tree, without
# building anything, into a folder of the caller.
#   build_package BUILD_DIR OUT_DIR   prints the path of the .deb
build_package() {
  local build=$1 out=$2 log
  log="$out/cpack.log"
  # cpack only runs the install rules and dpkg-deb; a hang is cut off well before ctest's limit.
  if ! timeout 120 cpack --config "$build/CPackConfig.cmake" -B "$out" >"$log" 2>&1; then
    echo "FAIL: cpack could not build the package:" >&2
    cat "$log" >&2
    return 1
  fi
  local debs=("$out"/*.deb)
  if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAIL: cpack made no single .deb in $out" >&2
    ls -l "$out" >&2
    return 1
  fi
  echo "${debs[0]}"
}
