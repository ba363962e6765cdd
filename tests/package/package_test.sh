#!/usr/bin/env bash
# package_test.sh BUILD_DIR EXPECTED_FILES FILES_TEST VERSION
# Builds the .deb with CPack, unpacks it into a temporary root and checks it as a user's
# machine would see it: the file list, the control fields, the programs, the desktop
# files, the manual pages and, when lintian is installed, the package as a whole.
set -euo pipefail
build=$1 expected=$2 files_test=$3 version=$4

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || fail "$1 is missing (./dev installs it)"; }
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli man; do
  need "$tool"
done

tmp=$(mktemp -d)
program=""
cleanup() {
  if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack did not build the package"; }
deb=$(find "$tmp/out" -maxdepth 1 -name 'harrow800_*.deb')
[ -f "$deb" ] || fail "no .deb in $tmp/out"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# Control fields a Debian archive and a user's package manager rely on.
control=$(dpkg-deb -f "$deb")
for field in Package Version Architecture Maintainer Section Priority Depends Description; do
  grep -q "^$field: ." <<<"$control" || fail "control field $field is missing"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
grep -q "libqt6widgets6" <<<"$(dpkg-deb -f "$deb" Depends)" ||
  fail "Depends was not computed from the binaries"
# The package's only maintainer script reloads udev.
members=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | xargs)
[ "$members" = "control md5sums postinst" ] || fail "control members: $members"

# postinst: with a stand-in udevadm it reloads the rules on configure and does nothing
# on other calls; it triggers only nodes of the mouse and the receiver (none on a test
# machine) and uinput's, so a reload is all it may do here besides those.
dpkg-deb --ctrl-tarfile "$deb" | tar -x -C "$tmp" ./postinst
sh -n "$tmp/postinst" || fail "postinst is not valid sh"
mkdir "$tmp/stub"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$tmp/udevadm.calls" >"$tmp/stub/udevadm"
chmod +x "$tmp/stub/udevadm"
PATH="$tmp/stub:$PATH" sh "$tmp/postinst" abort-upgrade || fail "postinst abort-upgrade"
[ ! -e "$tmp/udevadm.calls" ] || fail "postinst ran udevadm outside configure"
PATH="$tmp/stub:$PATH" sh "$tmp/postinst" configure || fail "postinst configure"
[ "$(head -n1 "$tmp/udevadm.calls")" = "control --reload" ] || fail "postinst did not reload udev"
if grep -v '^control --reload$' "$tmp/udevadm.calls" | grep -v '^trigger --action=change /sys/class/hidraw/hidraw[0-9]*$' |
  grep -qv '^trigger --action=change /sys/devices/virtual/misc/uinput$'; then
  fail "postinst asked udevadm for more than a reload and node triggers: $(cat "$tmp/udevadm.calls")"
fi

# The file list: everything but the skins against the list, the skins against the build.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' |
  grep -v '^/usr/share/harrow800/skins/' | sort >"$tmp/files"
if ! diff -u <(grep -v '^#' "$expected") "$tmp/files"; then
  fail "the package's files differ from $expected"
fi
root=$tmp/root
dpkg-deb -x "$deb" "$root"
diff -r "$build/share/harrow800/skins" "$root/usr/share/harrow800/skins" >/dev/null ||
  fail "the packaged skins differ from the build's"

# Icons: each PNG is square at its folder's size.
for png in "$root"/usr/share/icons/hicolor/*x*/apps/harrow800.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
  w=$(((w0 << 24) | (w1 << 16) | (w2 << 8) | w3)) h=$(((h0 << 24) | (h1 << 16) | (h2 << 8) | h3))
  [ "${w}x${h}" = "$size" ] || fail "$png is ${w}x${h}"
done

# The ids of the rule and of the AppStream file against the program's id table.
HARROW_INSTALL_ROOT=$root "$files_test" >"$tmp/files_test.log" 2>&1 ||
  { cat "$tmp/files_test.log" >&2; fail "installed udev rule or metainfo"; }

desktop-file-validate "$root/usr/share/applications/harrow800.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml ||
  fail "appstreamcli validate"

# The manual pages render without warnings and name every option --help names.
for page in harrow800 harrow800-sim harrow800ctl; do
  help=$("$root/usr/bin/$page" --help)
  rendered=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/$page.1.gz" \
    2>"$tmp/man.err" | col -b)
  [ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err" >&2; fail "man warns about $page(1)"; }
  grep -q "^NAME" <<<"$rendered" || fail "$page(1) has no NAME section"
  for option in $(sed -nE 's/^  (--?[a-z-]+|[A-Z][A-Za-z]+)( .*)?$/\1/p' <<<"$help"); do
    grep -qE -- "(^|[[:space:]])$option([[:space:]]|$)" <<<"$rendered" ||
      fail "$page(1) does not describe $option"
  done
done

# The unpacked program: its version without a display, then a start with the simulated
# mouse that must find its data beside /usr/bin without --data-dir.
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/harrow800" --version)" = "harrow800 $version" ] ||
  fail "harrow800 --version"
mkdir -m 0700 "$tmp/run"
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run" \
  HARROW_DEBUG=1 "$root/usr/bin/harrow800" --simulate >"$tmp/program.log" 2>&1 &
program=$!
for _ in $(seq 1 200); do
  grep -q "ShowMainWindow(1, 1)" "$tmp/program.log" && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
grep -q "ShowMainWindow(1, 1)" "$tmp/program.log" ||
  { cat "$tmp/program.log" >&2; fail "the unpacked program did not show the simulated mouse"; }
! grep -q "cannot load" "$tmp/program.log" ||
  { cat "$tmp/program.log" >&2; fail "the unpacked program did not find its data"; }
kill -TERM "$program"
wait "$program" || fail "the unpacked program did not end cleanly on SIGTERM"
program=""

# The unpacked command line on its own: a fresh folder gives the default profile.
shown=$(env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME="$tmp/ctl-config" \
  XDG_STATE_HOME="$tmp/ctl-state" XDG_RUNTIME_DIR="$tmp/run" \
  "$root/usr/bin/harrow800ctl" --simulate show --json) || fail "harrow800ctl --simulate show"
grep -q '"name": "PROFILE1"' <<<"$shown" || fail "harrow800ctl show: not the default profile"
# Its completion loads and completes an effect name.
completion="$root/usr/share/bash-completion/completions/harrow800ctl"
if [ -f /usr/share/bash-completion/bash_completion ]; then
  got=$(PATH="$root/usr/bin:$PATH" bash -c ". /usr/share/bash-completion/bash_completion; . '$completion'
    COMP_WORDS=(harrow800ctl set light bre); COMP_CWORD=3; COMP_LINE='harrow800ctl set light bre'
    COMP_POINT=\${#COMP_LINE}; _harrow800ctl; echo \"\${COMPREPLY[*]}\"")
  [ "$got" = breathe ] || fail "the completion of 'set light bre' gave '$got'"
else
  bash -n "$completion" || fail "the completion script does not parse"
fi

if command -v lintian >/dev/null; then
  # Errors fail the test; warnings and notes are printed for the reader.
  status=0
  lintian --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 || status=$?
  grep -v 'running with root privileges' "$tmp/lintian.log" || true
  [ "$status" -eq 0 ] || fail "lintian reports errors"
else
  echo "lintian is not installed: the package was not linted"
fi
echo "package checks passed"
