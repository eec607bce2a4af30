#!/bin/bash
# Boots Debian's kernel in QEMU (pure emulation) with an initramfs holding a
# static busybox, the vivid driver and its dependencies, and the guest test
# program, and reports the guest's verdict.
# Usage: run-vivid-vm.sh GUEST_PROGRAM CACHE_DIR
# Exit: 0 pass, 77 cannot run here (reason printed), anything else failure.
set -euo pipefail

guest=$1
cache=$2
skip() { echo "VM-SKIP: $*"; exit 77; }

command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86_64 is not installed (apt-get install qemu-system-x86)"
busybox=$(command -v busybox || true)
[[ -n "$busybox" ]] || skip "busybox is not installed (apt-get install busybox-static)"
if ldd "$busybox" >/dev/null 2>&1; then
    skip "$busybox is not statically linked (apt-get install busybox-static)"
fi
[[ -x "$guest" ]] || { echo "guest program $guest missing"; exit 1; }

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9

# The kernel image package that linux-image-amd64 stands for, unpacked once.
pkg=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}')
[[ -n "$pkg" ]] || skip "cannot tell which kernel linux-image-amd64 depends on (apt-get update?)"
kroot="$cache/$pkg"
if [[ ! -d "$kroot" ]]; then
    rm -f "$cache"/*.deb
    (cd "$cache" && apt-get download "$pkg" >/dev/null 2>&1) || skip "cannot download $pkg"
    dpkg-deb -x "$cache"/"$pkg"_*.deb "$kroot.tmp"
    mv "$kroot.tmp" "$kroot"
    rm -f "$cache"/*.deb
fi
kver=$(ls "$kroot/lib/modules" | head -n1)
vmlinuz="$kroot/boot/vmlinuz-$kver"
moddir="$kroot/lib/modules/$kver"
[[ -f "$vmlinuz" ]] || skip "no kernel image in $pkg"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
mkdir -p "$root/bin" "$root/modules"
cp "$busybox" "$root/bin/busybox"
cp "$guest" "$root/guest"

# vivid and everything it needs, each after its own dependencies.
order=()
find_module() {
    local alt=${1//-/_}
    find "$moddir" \( -name "$1.ko" -o -name "$alt.ko" -o -name "${1//_/-}.ko" \) -print -quit
}
visit() {
    local file dep
    file=$(find_module "$1")
    [[ -n "$file" ]] || { echo "module $1 not found in $pkg"; exit 1; }
    for dep in $(tr '\0' '\n' < "$file" | sed -n 's/^depends=//p' | tr ',' ' '); do
        visit "$dep"
    done
    local base; base=$(basename "$file")
    [[ " ${order[*]} " == *" $base "* ]] && return
    cp "$file" "$root/modules/$base"
    order+=("$base")
}
visit vivid

{
    echo '#!/bin/busybox sh'
    echo '/bin/busybox --install -s /bin'
    echo 'mkdir -p /proc /sys /dev /tmp'
    echo 'mount -t proc proc /proc; mount -t sysfs sys /sys; mount -t devtmpfs dev /dev'
    for m in "${order[@]}"; do
        if [[ $m == vivid.ko ]]; then
            echo "insmod /modules/$m n_devs=1 node_types=0x1"
        else
            echo "insmod /modules/$m"
        fi
    done
    echo 'timeout 60 /guest; echo "GUEST-EXIT: $?"'
    echo 'poweroff -f'
} > "$root/init"
chmod +x "$root/init"
(cd "$root" && find . | busybox cpio -o -H newc 2>/dev/null | gzip -1) > "$work/initramfs.gz"

log="$work/console.log"
status=0
timeout 90 qemu-system-x86_64 -cpu qemu64 -m 512 -display none -serial stdio -monitor none \
    -no-reboot -nic none -kernel "$vmlinuz" -initrd "$work/initramfs.gz" \
    -append "console=ttyS0 panic=-1 quiet loglevel=3" </dev/null >"$log" 2>&1 || status=$?
grep -a -v '^\s*$' "$log" | grep -a -E 'VIVID-GUEST|GUEST-EXIT|devices:|device 0|format |pictures|stream ended|found again' || true
if grep -aq 'VIVID-GUEST: PASS' "$log"; then
    exit 0
fi
echo "VM run failed (qemu status $status); console tail:"
tail -n 40 "$log"
exit 1
