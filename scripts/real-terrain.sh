#!/usr/bin/env bash
# Writes the input files of a whole run on a basin carved from real terrain
# into FOLDER: the elevation model of the Jacksboro fault (Tennessee) that
# Debian's python-matplotlib-data ships as sample data (344 x 403 cells of
# about 75 m, whole metres), installed here when missing and never copied
# into the repository. Its cells are resampled bilinearly to ROWS x COLS
# (default 585 x 685, about 400,000 cells of 44 m) and handed to make_basin,
# which carves the drainage network from them (see bench/synthetic_basin.hpp).
#
#   bash scripts/real-terrain.sh FOLDER [ROWS COLS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:?usage: $0 FOLDER [ROWS COLS]}
rows=${2:-585} cols=${3:-685}
dem=/usr/share/matplotlib/mpl-data/sample_data/jacksboro_fault_dem.npz
if [ ! -f "$dem" ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq python-matplotlib-data >/dev/null
fi
dir="$top/build/release"
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAL_BENCH=ON >/dev/null
cmake --build "$dir" --target make_basin >/dev/null
mkdir -p "$folder"
relief="$folder/relief.txt"
# The model's elevations (int16, rows from the north) and its cell size in
# degrees, read from the .npy members of the archive with the standard library.
python3 - "$dem" "$rows" "$cols" "$relief" <<'EOF'
import ast, struct, sys, zipfile
dem, rows, cols, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
member = zipfile.ZipFile(dem).read("elevation.npy")
header_len = struct.unpack("<H", member[8:10])[0]
header = ast.literal_eval(member[10:10 + header_len].decode())
assert header["descr"] == "<i2" and not header["fortran_order"], header
n_rows, n_cols = header["shape"]
z = struct.unpack("<%dh" % (n_rows * n_cols), member[10 + header_len:])
def at(r, c):
    return z[r * n_cols + c]
with open(out, "w") as f:
    f.write("%d %d\n" % (rows, cols))
    for i in range(rows):
        y = i * (n_rows - 1) / (rows - 1)
        r0 = min(int(y), n_rows - 2)
        fy = y - r0
        line = []
        for j in range(cols):
            x = j * (n_cols - 1) / (cols - 1)
            c0 = min(int(x), n_cols - 2)
            fx = x - c0
            v = ((1 - fy) * ((1 - fx) * at(r0, c0) + fx * at(r0, c0 + 1))
                 + fy * ((1 - fx) * at(r0 + 1, c0) + fx * at(r0 + 1, c0 + 1)))
            line.append("%.1f" % v)
        f.write(" ".join(line) + "\n")
EOF
# About 75 m cells (1/1200 degree at 36 degrees north) stretched by the resampling.
cell=$(awk -v c="$cols" 'BEGIN { printf "%.1f", 75.0 * 402 / (c - 1) }')
"$dir/bench/make_basin" "$folder" "$relief" "$cell"
rm -f "$relief"
