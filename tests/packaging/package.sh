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

# package_for_tests BUILD_DIR [anew]: the package the tests share, in BUILD_DIR/test-package,
# built anew when asked (the contents test, which runs first) or when it is missing or older
# than a program, the module or the CPack configuration (the start test, which then takes
# the contents test's package). Prints the path of the .deb.
package_for_tests() {
  local build=$1 anew=${2:-} out=$1/test-package debs stale
  debs=("$out"/*.deb)
  if [ -z "$anew" ] && [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ]; then
    stale=$(find "$build/CPackConfig.cmake" "$build/src" "$build/tools" "$build/lib" \
      -maxdepth 2 -type f \( -name CPackConfig.cmake -o -name tembrola -o -name tembrola-play \
      -o -name '*.so' \) -newer "${debs[0]}" -print -quit 2>/dev/null)
    if [ -z "$stale" ]; then
      echo "package: the one built earlier in this tree, $(basename "${debs[0]}")" >&2
      echo "${debs[0]}"
      return 0
    fi
  fi
  rm -rf "$out"
  mkdir -p "$out"
  build_package "$build" "$out"
}
