# Shared by bench/kill_sweep and bench/full_disk_sweep (sourced, not run):
# the build, the data, and for each output kind the earlier result, the new
# run that replaces it, and a later start on that output.
#
# Output kinds: shapefile, geopackage (a layer beside another one),
# csv (a shapefile with a --class-table CSV), classtable-gpkg (a shapefile
# with its class table in another GeoPackage that holds a table of its
# own), store (`quaro coefficients import` into a store).

sweep_kinds_all="shapefile geopackage csv classtable-gpkg store"

# Builds quaro (Release) unless a build was named; sets $quaro.
sweep_build() {
  local root=$1 build=$2 log=$3
  if [ -z "$build" ]; then
    build=$root/build/engine/release
    echo "building quaro (Release) in $build" >&2
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUARO_SANITIZE=OFF -DQUARO_TESTS=OFF -DQUARO_BENCH=ON \
      "-DCMAKE_CXX_FLAGS=-Wno-stringop-overflow -Wno-restrict -Wno-array-bounds" > "$log" \
      || { cat "$log"; exit 1; }
    cmake --build "$build" -j 4 --target quaro quaro_gen > "$log" || { tail -30 "$log"; exit 1; }
  fi
  build=$(cd "$build" && pwd)
  [ -x "$build/bin/quaro" ] || { echo "no $build/bin/quaro" >&2; exit 1; }
  quaro=$build/bin/quaro
  quaro_gen=$build/bin/quaro_gen
}

# The units and grid the runs read (S's grid, $1 units), made once in
# QUARO_SWEEP_DATA (bench/data/sweep-UNITS by default); sets $data.
sweep_data() {
  local root=$1 units=$2
  data=${QUARO_SWEEP_DATA:-$root/bench/data/sweep-$units}
  if [ ! -f "$data/landcover.tif" ] || [ ! -f "$data/units.shp" ]; then
    [ -x "$quaro_gen" ] || { echo "no $quaro_gen to make the sweep's data" >&2; exit 1; }
    echo "generating $units units in $data" >&2
    mkdir -p "$data"
    "$quaro_gen" S "$data" "$units" >&2
  fi
  # A set large enough that the store's save takes a moment.
  awk 'BEGIN { print "Value,ClassName,High,Medium,Low"; for (i = 1; i <= 2000; i++) printf "%d,Class %d,%d,%d,%d\n", i, i, i % 100, i % 50, i % 10 }' \
    > "$data/set.csv"
}

# The command of a kind's run into OUT, with the coefficient and options
# given, in the array `command`; an installation of its own under
# $sweep_work.
sweep_command() {
  local kind=$1 out=$2 coefficient=$3
  shift 3
  if [ "$kind" = store ]; then
    command=("$quaro" coefficients --store "$out/isprops.xml" import "$data/set.csv" --name "Sweep set")
    return
  fi
  command=("$quaro" run --install-dir "$sweep_work/install" --analysis "$data/units.shp" --field UNIT_ID
    --landcover "$data/landcover.tif" --units Meters --set "NLCD 2001-2019" --coefficient "$coefficient"
    --quiet --yes)
  case $kind in
    shapefile) command+=(--out "$out/r.shp") ;;
    geopackage) command+=(--out "$out/r.gpkg" --layer-name r) ;;
    csv) command+=(--out "$out/r.shp" --class-table "$out/classes.csv") ;;
    classtable-gpkg) command+=(--out "$out/r.shp" --class-table "$out/tables.gpkg:classes") ;;
  esac
  command+=("$@")
}

# The earlier result in OUT (empty), made with the Medium coefficient.
sweep_earlier() {
  local kind=$1 out=$2
  mkdir -p "$sweep_work/install/etc"
  cp "$sweep_root/data/etc/isprops.xml" "$sweep_work/install/etc/"
  case $kind in
    store)
      cp "$sweep_root/data/etc/isprops.xml" "$out/isprops.xml"
      return ;;
    geopackage) ogr2ogr -f GPKG "$out/r.gpkg" "$data/units.shp" -nln other ;;
    classtable-gpkg) ogr2ogr -f GPKG "$out/tables.gpkg" "$data/units.dbf" -nln keep ;;
  esac
  sweep_command "$kind" "$out" Medium
  "${command[@]}" > /dev/null
}

# The run that replaces it (High: every figure changes, and the store
# gains a set); its status.
sweep_new() {
  sweep_command "$1" "$2" High
  "${command[@]}"
}

# A later start on that output that stops by design after it has taken the
# output's staging folder (a scenario class the set lacks): it completes or
# undoes what a killed run left and changes nothing else. Its messages go
# to LOG.
sweep_later_start() {
  local kind=$1 out=$2 log=$3
  : > "$log"
  [ "$kind" = store ] && return 0
  sweep_command "$kind" "$out" High --scenario "$data/units.shp=99"
  "${command[@]}" > /dev/null 2> "$log" || true
}

# The store's lock file stays beside it, and a killed save's temporary file
# until the next save: neither is part of what the store holds.
sweep_check() {
  if [ "${kind:-}" = store ]; then
    /usr/bin/python3 "$sweep_root/bench/sweep_check.py" "$1" "$2" '\.isprops\.xml\.(lock|[A-Za-z0-9]{6})'
  else
    /usr/bin/python3 "$sweep_root/bench/sweep_check.py" "$1" "$2"
  fi
}
sweep_bytes() { sweep_check bytes "$1"; }
sweep_digest() { sweep_check digest "$1"; }
