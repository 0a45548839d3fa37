#!/usr/bin/python3
"""`kd-tool drives` over a folder tree that imitates /proc, /sys and /dev of a
machine with a USB stick (labelled, prepared, mount point with a blank), an SD
card, a fixed disk and a laptop battery, compared with the golden JSON.

usage: check_drives.py KD_TOOL GOLDEN
"""
import json
import os
import subprocess
import sys
import tempfile


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def block(root, number, sys_path, removable):
    node = os.path.join(root, "sys/devices", sys_path)
    os.makedirs(node)
    if removable is not None:
        write(os.path.join(node, "removable"), removable + "\n")
    os.makedirs(os.path.join(root, "sys/dev/block"), exist_ok=True)
    os.symlink(os.path.join("../../devices", sys_path), os.path.join(root, "sys/dev/block", number))


def main():
    tool, golden = sys.argv[1:3]
    with tempfile.TemporaryDirectory(prefix="kd-drives-") as root:
        block(root, "8:17", "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/block/sdb/sdb1", "0")
        block(root, "179:1", "pci0000:00/0000:00:1c.0/mmc_host/mmc0/mmc0:0001/block/mmcblk0/mmcblk0p1", None)
        block(root, "8:1", "pci0000:00/0000:00:17.0/ata1/host0/block/sda/sda1", "0")
        stick = os.path.join(root, "media", "KD 700")
        card = os.path.join(root, "media", "card")
        disk = os.path.join(root, "home")
        for folder in (stick, card, disk, os.path.join(stick, "Projects")):
            os.makedirs(folder, exist_ok=True)
        escape = lambda path: path.replace("\\", "\\134").replace(" ", "\\040")
        write(os.path.join(root, "proc/self/mountinfo"), "".join(
            f"{i} 1 {number} {mount_root} {escape(point)} rw shared:{i} - vfat /dev/x rw\n"
            for i, (number, mount_root, point) in enumerate([
                ("8:1", "/", disk), ("8:17", "/", stick), ("179:1", "/", card), ("8:17", "/DCIM", disk)], 20)))
        os.makedirs(os.path.join(root, "dev/disk/by-label"))
        write(os.path.join(root, "dev/sdb1"), "")
        os.symlink("../../sdb1", os.path.join(root, "dev/disk/by-label/KD\\x20700"))
        os.symlink("../../sdz9", os.path.join(root, "dev/disk/by-label/GONE"))
        supplies = os.path.join(root, "sys/class/power_supply")
        for name, values in {"AC": {"type": "Mains", "online": "0"},
                             "BAT0": {"type": "Battery", "present": "1", "status": "Discharging",
                                      "capacity": "42", "capacity_level": "Normal"}}.items():
            for key, value in values.items():
                write(os.path.join(supplies, name, key), value + "\n")

        env = dict(os.environ, KD_PROBE_ROOT=root)
        result = subprocess.run([tool, "drives"], capture_output=True, text=True, env=env)
        if result.returncode != 0:
            sys.exit(f"kd-tool drives failed: {result.stderr}")
        with open(golden) as f:
            expected = json.loads(f.read().replace("@ROOT@", root))
        actual = json.loads(result.stdout)
        if actual != expected:
            sys.exit("kd-tool drives printed\n" + result.stdout + "\nexpected\n" + json.dumps(expected, indent=3))
    print("kd-tool drives matches the golden JSON")


if __name__ == "__main__":
    main()
