#!/usr/bin/env bash
# run_vm_test.sh TEST_BINARY ORVANE_CHORD CACHE_DIR
#
# Boots Debian's generic kernel in qemu (software emulation) with an initramfs
# built here from installed files: busybox, the sequencer modules, the test
# binary, orvane-chord, aplaymidi and the libraries they load. The test runs
# as the VM's init; its exit status comes back over the serial console.
#
# The kernel package is fetched once with apt-get download and only the
# kernel image and the sound modules are unpacked into CACHE_DIR.
set -euo pipefail

test_binary=$(realpath "$1")
chord_tool=$(realpath "$2")
cache=$3
vm_timeout=${ORVANE_VM_TIMEOUT:-110}

say() { echo "alsa-vm: $*" >&2; }

for tool in qemu-system-x86_64 busybox dpkg-deb apt-get ldd; do
  command -v "$tool" >/dev/null || { say "$tool is missing (scripts/install-deps installs it)"; exit 1; }
done
aplaymidi=$(command -v aplaymidi) || { say "aplaymidi is missing (alsa-utils)"; exit 1; }

mkdir -p "$cache"
kernel_dir=$cache/kernel
if [ ! -f "$kernel_dir/ready" ]; then
  rm -rf "$kernel_dir"
  mkdir -p "$kernel_dir/deb" "$kernel_dir/root"
  package=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
  [ -n "$package" ] || { say "cannot tell which kernel linux-image-amd64 depends on"; exit 1; }
  say "fetching $package"
  (cd "$kernel_dir/deb" && apt-get download -q "$package" >/dev/null 2>&1) \
    || { say "apt-get download $package failed"; exit 1; }
  dpkg-deb --fsys-tarfile "$kernel_dir"/deb/*.deb \
    | tar -x -C "$kernel_dir/root" --wildcards './boot/vmlinuz-*' './lib/modules/*/kernel/sound/*'
  rm -rf "$kernel_dir/deb"
  image=$(ls "$kernel_dir"/root/boot/vmlinuz-*)
  # The compressed image carries the kernel as an xz (or zstd, gzip) stream;
  # the ELF kernel inside boots straight into 64-bit mode, skipping the
  # decompressor, which is slow under emulation.
  kernel=$image
  for format in 'xz:\xfd\x37\x7a\x58\x5a\x00' 'zstd:\x28\xb5\x2f\xfd' 'gzip:\x1f\x8b\x08'; do
    name=${format%%:*}
    magic=${format#*:}
    offset=$(LC_ALL=C grep -aobUP "$magic" "$image" | head -n 1 | cut -d: -f1 || true)
    [ -n "$offset" ] && command -v "$name" >/dev/null || continue
    tail -c +$((offset + 1)) "$image" | "$name" -dc > "$kernel_dir/vmlinux" 2>/dev/null || true
    if [ "$(head -c 4 "$kernel_dir/vmlinux" | od -An -tx1 | tr -d ' ')" = 7f454c46 ]; then
      kernel=$kernel_dir/vmlinux
      break
    fi
  done
  echo "$kernel" > "$kernel_dir/kernel-path"
  touch "$kernel_dir/ready"
fi
kernel=$(cat "$kernel_dir/kernel-path")
modules=$(ls -d "$kernel_dir"/root/lib/modules/*/kernel/sound)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root"/{bin,dev,proc,sys,tmp,test,lib/modules,usr/share/alsa}

cp "$(command -v busybox)" "$root/bin/busybox"
ln -s busybox "$root/bin/sh"
# Dependency order: each module after the ones it needs.
module_list="soundcore snd snd-timer snd-seq-device snd-seq snd-seq-dummy snd-rawmidi snd-seq-midi-event
  snd-seq-virmidi snd-virmidi"
for module in $module_list; do
  file=$(find "$modules" -name "$module.ko*" | head -n 1)
  [ -n "$file" ] || { say "the kernel package has no $module"; exit 1; }
  case $file in
    *.ko.xz) xz -dc "$file" > "$root/lib/modules/$module.ko" ;;
    *.ko.zst) zstd -dcq "$file" > "$root/lib/modules/$module.ko" ;;
    *) cp "$file" "$root/lib/modules/$module.ko" ;;
  esac
done

cp "$test_binary" "$root/test/alsa_vm_test"
cp "$chord_tool" "$root/test/orvane-chord"
# orvane-chord starts its listening mode from its helper in lib/orvane/
# beside its bin/, or next to it, as here.
chord_modes="$(dirname "$chord_tool")/../lib/orvane/orvane-chord-modes"
binaries=("$test_binary" "$chord_tool" "$aplaymidi")
if [ -x "$chord_modes" ]; then
  cp "$chord_modes" "$root/test/orvane-chord-modes"
  binaries+=("$chord_modes")
fi
mkdir -p "$root$(dirname "$aplaymidi")"
cp "$aplaymidi" "$root$aplaymidi"
for binary in "${binaries[@]}"; do
  for library in $(ldd "$binary" 2>/dev/null | grep -o '/[^ ]*'); do
    mkdir -p "$root$(dirname "$library")"
    cp -L "$library" "$root$library"
  done
done
cp /usr/share/alsa/alsa.conf "$root/usr/share/alsa/"

cat > "$root/init" <<'INIT'
#!/bin/sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs tmp /tmp
for module in MODULES; do
  insmod /lib/modules/$module.ko || echo "alsa-vm: insmod $module failed"
done
export ORVANE_CHORD=/test/orvane-chord APLAYMIDI=APLAYMIDI_PATH HOME=/tmp
/test/alsa_vm_test --gtest_color=no
echo "ORVANE_VM_STATUS=$?"
poweroff -f
INIT
sed -i -e "s|MODULES|$(echo $module_list)|" -e "s|APLAYMIDI_PATH|$aplaymidi|" "$root/init"
chmod +x "$root/init"

(cd "$root" && find . | busybox cpio -o -H newc 2>/dev/null) > "$work/initrd.cpio"

# The whole root lives in the VM's memory, unpacked beside its archive:
# room for both, and for the test, however large the binaries were built
# (sanitizer builds carry Qt and the chord tables several times over).
initrd_mb=$(( $(stat -c %s "$work/initrd.cpio") / 1048576 ))
memory=${ORVANE_VM_MEMORY:-$(( initrd_mb * 3 + 384 > 512 ? initrd_mb * 3 + 384 : 512 ))}

say "booting $(basename "$kernel")"
log=$work/console.log
status=0
timeout "$vm_timeout" qemu-system-x86_64 -machine q35 -accel tcg,thread=multi -cpu max -smp 2 -m "$memory" \
  -nographic -no-reboot -monitor none -serial stdio -display none \
  -kernel "$kernel" -initrd "$work/initrd.cpio" \
  -append "console=ttyS0 quiet loglevel=3 panic=-1 rdinit=/init" < /dev/null > "$log" 2>&1 || status=$?
# The console has the BIOS's escape sequences and CR line ends.
tr -d '\r' < "$log" | sed -e 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | grep -av '^\(SeaBIOS\|iPXE\|Press Ctrl-B\|Booting from\)' || true
if [ "$status" = 124 ]; then
  say "the VM did not finish within ${vm_timeout}s"
  exit 1
fi
result=$(tr -d '\r' < "$log" | grep -ao 'ORVANE_VM_STATUS=[0-9]*' | tail -n 1 | cut -d= -f2 || true)
if [ -z "$result" ]; then
  say "the test did not report a status (qemu exit $status)"
  exit 1
fi
exit "$result"
