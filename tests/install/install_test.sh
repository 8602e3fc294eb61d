#!/usr/bin/env bash
# cmake --install into a prefix that everyone can read, then the installed
# quaro as an unprivileged user (nobody, whose home does not exist): it
# finds its installation from its own folder, runs the sample without
# --install-dir into a folder of the user's, works under the temporary
# folder and writes nothing into the installation; without a home a change
# to the coefficient sets is refused, with one it goes to the user's copy.
# Run as root (CI is); it drops privileges itself.
set -euo pipefail
build=$1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

root=$(mktemp -d)
holder=
trap '[[ -z $holder ]] || kill "$holder" 2>/dev/null; rm -rf "$root"' EXIT
chmod 755 "$root"
prefix=$root/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/quaro bin/quaro-desktop lib/quaro/libquaro_ext.so share/quaro/etc/isprops.xml \
  share/quaro/help/is_index.html share/quaro/sample/sheds.shp share/quaro/sample/landcov.tif \
  share/man/man1/quaro.1 share/man/man1/quaro-run.1 share/man/man1/quaro-coefficients.1 \
  share/man/man1/quaro-desktop.1 share/bash-completion/completions/quaro \
  share/applications/quaro-desktop.desktop share/icons/hicolor/scalable/apps/quaro-desktop.svg; do
  [[ -e $prefix/$file ]] || fail "cmake --install left out $file"
done
for program in quaro quaro-desktop; do
  readelf -d "$prefix/bin/$program" | grep -q 'R.*PATH.*\$ORIGIN/\.\./lib/quaro' ||
    fail "$program has no RPATH \$ORIGIN/../lib/quaro"
done
# The completion is a script bash can load, and it offers the run's options.
bash -c "source '$prefix/share/bash-completion/completions/quaro'
  COMP_WORDS=(quaro run --ke); COMP_CWORD=2; _quaro; [[ \${COMPREPLY[*]} == --keep-temp ]]" ||
  fail "the completion does not complete 'quaro run --ke' to --keep-temp"

# nobody's folders: the output, the temporary folder, and later a home.
for folder in out tmp home; do
  mkdir "$root/$folder"
  chown 65534:65534 "$root/$folder"
done
sample=$prefix/share/quaro/sample
as_nobody() {
  env -i PATH=/usr/bin:/bin TMPDIR="$root/tmp" ASAN_OPTIONS=detect_leaks=0 "$@"
}
drop=(setpriv --reuid 65534 --regid 65534 --clear-groups)

if ! as_nobody HOME=/nonexistent "${drop[@]}" "$prefix/bin/quaro" run --quiet \
  --analysis "$sample/sheds.shp" --field SHED_ID --landcover "$sample/landcov.tif" \
  --set "NLCD 2001-2019" --coefficient Medium --out "$root/out/sheds_is.shp" >"$root/run.log" 2>&1; then
  cat "$root/run.log" >&2
  fail "the installed quaro run failed for nobody"
fi
units=$(ogrinfo -ro -q -sql "SELECT COUNT(DISTINCT SHED_ID) AS n FROM sheds" "$sample/sheds.shp" |
  sed -n 's/.*n (Integer) = //p')
written=$(ogrinfo -ro -q -sql "SELECT COUNT(*) AS n FROM sheds_is" "$root/out/sheds_is.shp" 2>/dev/null |
  sed -n 's/.*n (Integer) = //p')
[[ -n $units && $written == "$units" ]] || fail "the output holds '$written' units, the sample has '$units'"
for report in sheds_is.prm sheds_is.met; do
  [[ -s $root/out/$report ]] || fail "no $report beside the output"
done
[[ ! -e $prefix/share/quaro/temp && ! -e $prefix/share/quaro/output ]] ||
  fail "the run wrote into the installation"
work=$root/tmp/quaro-65534
[[ -d $work ]] || fail "the run did not work under the temporary folder ($work missing)"
[[ -z $(ls -A "$work" 2>/dev/null) ]] || fail "the run left its work folder behind: $(ls -A "$work")"

# The installed desktop registers and loads the installed extension.
menus=$(as_nobody HOME="$root/home" QT_QPA_PLATFORM=offscreen "${drop[@]}" "$prefix/bin/quaro-desktop" \
  --dump-menus 2>"$root/desktop.log") || fail "quaro-desktop --dump-menus failed: $(cat "$root/desktop.log")"
grep -qx "menu Quarolin Tools" <<<"$menus" || fail "the installed desktop shows no Quarolin Tools menu: $menus"
grep -rqs "$prefix/lib/quaro/libquaro_ext.so" "$root/home/.config" ||
  fail "the desktop did not register the installed extension library"

# --keep-temp names the run's own folder and leaves the tables there.
run_sample() {
  as_nobody HOME=/nonexistent "${drop[@]}" "$prefix/bin/quaro" run \
    --analysis "$sample/sheds.shp" --field SHED_ID --landcover "$sample/landcov.tif" \
    --set "NLCD 2001-2019" --coefficient Medium "$@"
}
run_sample --out "$root/out/kept.shp" --keep-temp >"$root/kept.log" 2>&1 || fail "the --keep-temp run failed"
kept=$(sed -n 's/.*intermediate data are kept in \(.*\) until the next run starts\./\1/p' "$root/kept.log")
[[ $kept == "$work"/run-*/temp && -f $kept/areaTemp.dbf ]] ||
  fail "--keep-temp named '$kept' ($(cat "$root/kept.log"))"

# While a run holds that output's folder, a second run on the output is
# turned away and a run on another output goes on; the held folder stays.
lock=$(dirname "$kept")/.quaro_run.lock
# One process from env to sleep, so that its id ends the holder.
# It waits for the lock, which the probe below holds for moments.
env -i PATH=/usr/bin:/bin "${drop[@]}" flock --no-fork "$lock" sleep 120 &
holder=$!
held=no
for _ in $(seq 200); do
  if ! flock --nonblock "$lock" true 2>/dev/null; then
    held=yes
    break
  fi
  sleep 0.1
done
[[ $held == yes ]] || fail "the stand-in run never took the output's lock"
if run_sample --out "$root/out/kept.shp" --quiet >"$root/same.log" 2>&1; then
  fail "a second run on the same output was not turned away"
fi
grep -q "Another analysis is writing this output" "$root/same.log" || fail "the refusal says: $(cat "$root/same.log")"
run_sample --out "$root/out/other.shp" --quiet >"$root/other.log" 2>&1 ||
  fail "a run on another output did not go on beside it: $(cat "$root/other.log")"
[[ -f $root/out/other.shp ]] || fail "no other.shp"
[[ -d $(dirname "$kept") ]] || fail "a start removed the folder of a live run"
kill "$holder"
wait "$holder" 2>/dev/null || true
holder=
run_sample --out "$root/out/after.shp" --quiet >/dev/null 2>&1 || fail "the run after the holder ended failed"
[[ -z $(ls -A "$work" 2>/dev/null) ]] || fail "the folder of the ended run was not removed: $(ls -A "$work")"

# Without a home, a change to the sets is refused and nothing is written.
as_nobody HOME="$root/home" "${drop[@]}" "$prefix/bin/quaro" coefficients export "NLCD 2001-2019" \
  "$root/home/nlcd.csv" >/dev/null 2>&1 || fail "export by nobody failed"
if as_nobody HOME=/nonexistent "${drop[@]}" "$prefix/bin/quaro" coefficients import "$root/home/nlcd.csv" \
  --name "NLCD local" >"$root/import.log" 2>&1; then
  fail "an import without a home was not refused"
fi
grep -q "there is no home folder" "$root/import.log" || fail "the refusal says: $(cat "$root/import.log")"

# With a home of the user's, the first change copies the read-only default.
cp "$prefix/share/quaro/etc/isprops.xml" "$root/default.xml"
as_nobody HOME="$root/home" "${drop[@]}" "$prefix/bin/quaro" coefficients import "$root/home/nlcd.csv" \
  --name "NLCD local" >"$root/import.log" 2>&1 || fail "the import with a home failed: $(cat "$root/import.log")"
copy=$root/home/.local/share/quaro/isprops.xml
[[ -f $copy ]] || fail "no user copy at $copy"
[[ $(stat -c %u "$copy" 2>/dev/null) == 65534 ]] || fail "the user copy is not nobody's"
grep -q "NLCD local" "$copy" || fail "the user copy lacks the imported set"
grep -q "NLCD 2001-2019" "$copy" || fail "the user copy lost the default sets"
cmp -s "$prefix/share/quaro/etc/isprops.xml" "$root/default.xml" || fail "the installation's store changed"
listed=$(as_nobody HOME="$root/home" "${drop[@]}" "$prefix/bin/quaro" coefficients list | cut -f1)
grep -qx "NLCD local" <<<"$listed" || fail "list does not read the user copy: $listed"
listed=$(as_nobody HOME=/nonexistent "${drop[@]}" "$prefix/bin/quaro" coefficients list | cut -f1)
! grep -qx "NLCD local" <<<"$listed" || fail "a user without a home reads another's copy"

if ((failures > 0)); then
  echo "$failures failed" >&2
  exit 1
fi
echo "install test: all checks passed"
