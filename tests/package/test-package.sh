#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a fresh root and runs the installed programs from
# there: the version, and a download from the virtual controller into a signed data file.
set -euo pipefail
build_dir="$1"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

cd "$build_dir"
cpack -G DEB -B "$root/out" > "$root/cpack.log" 2>&1 || { cat "$root/cpack.log"; exit 1; }
deb=$(ls "$root"/out/orvex2_*_amd64.deb)
echo "package: $(basename "$deb")"
dpkg-deb -I "$deb" | grep -E "Depends:|Recommends:"
# The program works without udev; the package must not pull it (and systemd) in.
if dpkg-deb -f "$deb" Depends | grep -qw udev; then echo "udev must be recommended, not required"; exit 1; fi
dpkg -x "$deb" "$root/fs"

# Debian's own checks of the package: no error and no warning.
if command -v lintian > /dev/null; then
  lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' > "$root/lintian.log" || true
  if grep -E '^[EW]: ' "$root/lintian.log"; then
    echo "lintian found errors or warnings"; exit 1
  fi
  echo "lintian: clean"
else
  echo "lintian not installed; package checks skipped"
fi

for f in usr/bin/orvex2 usr/bin/orvex2-cli usr/libexec/orvex2/orvex2-cli-plot usr/share/applications/orvex2.desktop \
         usr/share/icons/hicolor/scalable/apps/orvex2.svg lib/udev/rules.d/60-orvex2.rules \
         usr/share/man/man1/orvex2.1.gz usr/share/man/man1/orvex2-cli.1.gz \
         usr/share/doc/orvex2/copyright usr/share/doc/orvex2/changelog.gz; do
  [ -e "$root/fs/$f" ] || { echo "missing in package: $f"; exit 1; }
done

cli="$root/fs/usr/bin/orvex2-cli"
"$cli" --version | grep -q '^orvex2-cli '
cd "$root"
HOME="$root/home" "$cli" download --simulate -o "$root/x.ox2"
"$cli" verify "$root/x.ox2" | grep -qx 'signature: valid'
# plot runs the installed drawing program.
"$cli" plot "$root/x.ox2" -o "$root/x.png" | grep -qx "$root/x.png"
[ -s "$root/x.png" ] || { echo "plot wrote no picture"; exit 1; }
echo "installed programs work"
